// The error record: the run's error state and, at the same time, the
// script's Err object (Number, Source, Description, Clear, Raise).
#include <cwchar>
#include "error.h"

Error::Error() : m_refc(1), m_hr(E_FAIL), m_an(0) {
    wCode = 0;
    wReserved = 0;
    bstrSource = nullptr;
    bstrDescription = nullptr;
    bstrHelpFile = nullptr;
    dwHelpContext = 0;
    pvReserved = nullptr;
    pfnDeferredFillIn = nullptr;
    scode = 0;
}

Error::~Error() {
    SysFreeString(bstrSource);
    SysFreeString(bstrDescription);
    SysFreeString(bstrHelpFile);
}

void Error::Clear() {
    wCode = 0;
    wReserved = 0;
    SysFreeString(bstrSource);
    SysFreeString(bstrDescription);
    SysFreeString(bstrHelpFile);
    bstrSource = bstrDescription = bstrHelpFile = nullptr;
    dwHelpContext = 0;
    pvReserved = nullptr;
    pfnDeferredFillIn = nullptr;
    scode = 0;
}

HRESULT Error::QueryInterface(REFIID, void**) { return E_NOTIMPL; }
ULONG Error::AddRef() { return ++m_refc; }
ULONG Error::Release() {
    ULONG n = --m_refc;
    if (n == 0) delete this;
    return n;
}
HRESULT Error::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
HRESULT Error::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

namespace {

enum { ID_NUMBER = 1, ID_SOURCE = 2, ID_DESCRIPTION = 3, ID_CLEAR = 10, ID_RAISE = 11 };

const struct { const wchar_t* name; DISPID id; } members[] = {
    {L"number", ID_NUMBER}, {L"source", ID_SOURCE}, {L"description", ID_DESCRIPTION},
    {L"clear", ID_CLEAR},   {L"raise", ID_RAISE},
};

VARIANT* follow(VARIANT* v) { return v->vt == (VT_BYREF | VT_VARIANT) ? v->pvarVal : v; }

// An error number keeps the low 16 bits of the value's integer form.
bool read_number(VARIANT* v, WORD& out) {
    _variant_t n;
    if (VariantChangeType(&n, follow(v), 0, VT_I8) < 0) return false;
    out = static_cast<WORD>(n.llVal & 0xFFFF);
    return true;
}

// Source and description take the text form of any value that has one.
bool read_text(VARIANT* v, BSTR& field) {
    v = follow(v);
    _variant_t s;
    if (v->vt == VT_BSTR) {
        s = v->bstrVal;
    } else if (VariantChangeType(&s, v, 0, VT_BSTR) < 0) {
        return false;
    }
    SysFreeString(field);
    field = s.Detach().bstrVal;
    return true;
}

// An argument written as nothing (f a, , c) counts as not given.
bool given(const DISPPARAMS* dp, UINT i) {
    return i < dp->cArgs && follow(&dp->rgvarg[dp->cArgs - 1 - i])->vt != VT_ERROR;
}
VARIANT* arg(const DISPPARAMS* dp, UINT i) { return &dp->rgvarg[dp->cArgs - 1 - i]; }

}  // namespace

HRESULT Error::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) {
    if (cNames < 1 || !rgszNames || !rgszNames[0]) return DISP_E_MEMBERNOTFOUND;
    for (const auto& m : members) {
        if (wcscasecmp(m.name, rgszNames[0]) == 0) {
            rgDispId[0] = m.id;
            return S_OK;
        }
    }
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT Error::Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                      VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT*) {
    static DISPPARAMS none = {nullptr, nullptr, 0, 0};
    DISPPARAMS* dp = pDispParams ? pDispParams : &none;
    bool put = (wFlags & DISPATCH_PROPERTYPUT) != 0;
    // A put's value is the last argument, the first element of rgvarg.
    VARIANT* value = put && dp->cArgs > 0 ? &dp->rgvarg[0] : nullptr;
    switch (dispIdMember) {
    case ID_NUMBER:
        if (put) return value && read_number(value, wCode) ? S_OK : E_INVALIDARG;
        if (pVarResult) {
            pVarResult->vt = VT_I8;
            pVarResult->llVal = wCode;
        }
        return S_OK;
    case ID_SOURCE:
    case ID_DESCRIPTION: {
        BSTR& field = dispIdMember == ID_SOURCE ? bstrSource : bstrDescription;
        if (put) return value && read_text(value, field) ? S_OK : E_INVALIDARG;
        if (pVarResult) {
            pVarResult->vt = VT_BSTR;
            pVarResult->bstrVal = SysAllocString(BstrText(field));
        }
        return S_OK;
    }
    case ID_CLEAR:
        Clear();
        return S_OK;
    case ID_RAISE:
        // Raise fills the caller's exception record and fails like any
        // failing call; the processor passes this very record.
        if (pExcepInfo && given(dp, 0) && read_number(arg(dp, 0), pExcepInfo->wCode)) {
            if (given(dp, 1)) read_text(arg(dp, 1), pExcepInfo->bstrSource);
            if (given(dp, 2)) read_text(arg(dp, 2), pExcepInfo->bstrDescription);
        }
        return E_FAIL;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

// The error record: the run's error state and, at the same time, the
// script's Err object (Number, Source, Description, Clear, Raise).
#include <cwchar>
#include "error.h"

Error::Error() : m_hr(E_FAIL), m_an(0) {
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

namespace {

enum { ID_NUMBER = 1, ID_SOURCE = 2, ID_DESCRIPTION = 3, ID_CLEAR = 10, ID_RAISE = 11 };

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

const dispatch::Table<Error>& Error::members() {
    static const dispatch::Table<Error> table = {
        dispatch::fail(DISP_E_MEMBERNOTFOUND), DISP_E_MEMBERNOTFOUND, L"",
        {{L"Number", ID_NUMBER, &Error::number, {}},
         {L"Source", ID_SOURCE, &Error::source, {}},
         {L"Description", ID_DESCRIPTION, &Error::description, {}},
         {L"Clear", ID_CLEAR, &Error::clear, {}},
         {L"Raise", ID_RAISE, &Error::raise, {}}}};
    return table;
}

namespace {

// A put's value is the last argument, the first element of rgvarg.
VARIANT* put_value(const dispatch::Call& c) {
    return c.put() && c.count() > 0 ? &c.params->rgvarg[0] : nullptr;
}

}  // namespace

HRESULT Error::number(const dispatch::Call& c) {
    if (c.put()) {
        VARIANT* value = put_value(c);
        return value && read_number(value, wCode) ? S_OK : E_INVALIDARG;
    }
    if (c.result) {
        c.result->vt = VT_I8;
        c.result->llVal = wCode;
    }
    return S_OK;
}

HRESULT Error::source(const dispatch::Call& c) { return text_member(c, bstrSource); }
HRESULT Error::description(const dispatch::Call& c) { return text_member(c, bstrDescription); }

HRESULT Error::text_member(const dispatch::Call& c, BSTR& field) {
    if (c.put()) {
        VARIANT* value = put_value(c);
        return value && read_text(value, field) ? S_OK : E_INVALIDARG;
    }
    if (c.result) {
        c.result->vt = VT_BSTR;
        c.result->bstrVal = SysAllocString(BstrText(field));
    }
    return S_OK;
}

HRESULT Error::clear(const dispatch::Call&) {
    Clear();
    return S_OK;
}

// Raise fills the caller's exception record and fails like any failing
// call; the processor passes this very record.
HRESULT Error::raise(const dispatch::Call& c) {
    static DISPPARAMS none = {nullptr, nullptr, 0, 0};
    const DISPPARAMS* dp = c.params ? c.params : &none;
    if (c.error && given(dp, 0) && read_number(arg(dp, 0), c.error->wCode)) {
        if (given(dp, 1)) read_text(arg(dp, 1), c.error->bstrSource);
        if (given(dp, 2)) read_text(arg(dp, 2), c.error->bstrDescription);
    }
    return E_FAIL;
}

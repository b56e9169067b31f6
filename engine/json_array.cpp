// JSONArray as a late-bound object, and the enumerator over its elements.
#include <wchar.h>

#include "json.h"
#include "json_args.h"

using namespace json_args;

HRESULT JSONArray::QueryInterface(REFIID, void**) { return E_NOTIMPL; }
ULONG JSONArray::AddRef() { return ++m_refc; }
ULONG JSONArray::Release() {
    ULONG r = --m_refc;
    if (r == 0) delete this;
    return r;
}
HRESULT JSONArray::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
HRESULT JSONArray::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT JSONArray::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT, LCID, DISPID* rgDispId) {
    const wchar_t* name = rgszNames[0] ? rgszNames[0] : L"";
    if (wcscasecmp(name, L"length") == 0) {
        rgDispId[0] = DISPID_JSON_LENGTH;
        return S_OK;
    }
    ImplementHere("GetIDsOfNames", "vellum", 385, name);
    return DISP_E_MEMBERNOTFOUND;
}

// Elements are handed out as copies; only the default member's put changes them.
HRESULT JSONArray::Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS* dp,
                          VARIANT* pVarResult, EXCEPINFO*, UINT*) {
    const bool put = wFlags & DISPATCH_PROPERTYPUT;
    const UINT n = count(dp);
    // The element an index argument designates, or null when there is none.
    auto element = [this](const VARIANT& index) -> _variant_t* {
        if (index.vt != VT_I8 || index.llVal < 0 || static_cast<size_t>(index.llVal) >= m_vec.size())
            return nullptr;
        return &m_vec[index.llVal];
    };
    switch (dispIdMember) {
    case DISPID_JSON_LENGTH:
        give(pVarResult, _variant_t(static_cast<long long>(m_vec.size())).Detach());
        return S_OK;

    case DISPID_VALUE:
        if (put && n == 1) {  // a() = text: re-read
            std::wstring s;
            if (!text(arg(dp, 1), s) || !from(s.c_str())) return E_INVALIDARG;
            give(pVarResult, _variant_t(static_cast<IDispatch*>(this)).Detach());
        } else if (put && n == 2) {  // a(index) = value
            _variant_t* e = element(arg(dp, 1));
            if (!e) return E_INVALIDARG;
            *e = arg(dp, 2);
        } else if (!put && n == 1) {  // a(index)
            _variant_t* e = element(arg(dp, 1));
            if (!e) return E_INVALIDARG;
            give(pVarResult, _variant_t(*e).Detach());
        } else if (!put && n == 0) {  // the text form
            // Asked again while writing itself: the array contains itself.
            if (m_writing) return E_FAIL;
            return give_text(pVarResult, *this);
        } else {
            return DISP_E_BADPARAMCOUNT;
        }
        return S_OK;

    case DISPID_NEWENUM:
        give_enumerator(pVarResult, new JSONArrayEnum(m_vec));
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT JSONArrayEnum::QueryInterface(REFIID riid, void** ppvObject) {
    if (riid != IID_IEnumVARIANT) return E_NOINTERFACE;
    AddRef();
    *ppvObject = static_cast<IEnumVARIANT*>(this);
    return S_OK;
}
ULONG JSONArrayEnum::AddRef() { return ++m_refc; }
ULONG JSONArrayEnum::Release() {
    ULONG r = --m_refc;
    if (r == 0) delete this;
    return r;
}

// The position is an index checked on every step, so elements added or
// removed meanwhile never leave it pointing outside the array.
HRESULT JSONArrayEnum::Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) {
    ULONG n = 0;
    for (; n < celt && m_i < m_r.size(); ++n, ++m_i) {
        VariantInit(&rgVar[n]);
        VariantCopy(&rgVar[n], &m_r[m_i]);
    }
    if (pCeltFetched) *pCeltFetched = n;
    return n == celt ? S_OK : S_FALSE;
}

HRESULT JSONArrayEnum::Skip(ULONG) { return E_NOTIMPL; }
HRESULT JSONArrayEnum::Reset() { return E_NOTIMPL; }
HRESULT JSONArrayEnum::Clone(IEnumVARIANT**) { return E_NOTIMPL; }

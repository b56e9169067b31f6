// JSONObject as a late-bound object, and the enumerator over its keys.
#include "json.h"
#include "json_args.h"

using namespace json_args;

namespace {

VARIANT reference_to(VARIANT* target) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_VARIANT;
    v.pvarVal = target;
    return v;
}

}  // namespace

HRESULT JSONObject::QueryInterface(REFIID, void**) { return E_NOTIMPL; }
ULONG JSONObject::AddRef() { return ++m_refc; }
ULONG JSONObject::Release() {
    ULONG r = --m_refc;
    if (r == 0) delete this;
    return r;
}
HRESULT JSONObject::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
HRESULT JSONObject::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

// Every name is a key: found exactly as written, created empty when missing,
// and read at once by the caller through DISPID_UNKNOWN.
HRESULT JSONObject::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT, LCID, DISPID* rgDispId) {
    m_pvLast = &m_map[rgszNames[0] ? rgszNames[0] : L""];
    rgDispId[0] = DISPID_UNKNOWN;
    return S_OK;
}

// Members are handed out by reference, so the script changes them in place.
HRESULT JSONObject::Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS* dp,
                           VARIANT* pVarResult, EXCEPINFO*, UINT*) {
    const bool put = wFlags & DISPATCH_PROPERTYPUT;
    const UINT n = count(dp);
    std::wstring s;
    switch (dispIdMember) {
    case DISPID_UNKNOWN:
        if (!m_pvLast) return DISP_E_MEMBERNOTFOUND;
        if (!put) {
            give(pVarResult, reference_to(m_pvLast));
        } else {
            if (n == 0) return DISP_E_BADPARAMCOUNT;
            *m_pvLast = arg(dp, n);
        }
        return S_OK;

    case DISPID_VALUE:
        if (put && n == 1) {  // o() = text: re-read
            if (!text(arg(dp, 1), s) || !from(s.c_str())) return E_INVALIDARG;
            give(pVarResult, _variant_t(static_cast<IDispatch*>(this)).Detach());
        } else if (put && n == 2) {  // o(key) = value
            if (!text(arg(dp, 1), s)) return E_INVALIDARG;
            m_map[s] = arg(dp, 2);
        } else if (!put && n == 1) {  // o(key)
            if (!text(arg(dp, 1), s)) return E_INVALIDARG;
            give(pVarResult, reference_to(&m_map[s]));
        } else if (!put && n == 0) {  // the text form
            // Asked again while writing itself: the object contains itself.
            if (m_writing) return E_FAIL;
            return give_text(pVarResult, *this);
        } else {
            return DISP_E_BADPARAMCOUNT;
        }
        return S_OK;

    case DISPID_NEWENUM:
        give_enumerator(pVarResult, new JSONObjectEnum(m_map));
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT JSONObjectEnum::QueryInterface(REFIID riid, void** ppvObject) {
    if (riid != IID_IEnumVARIANT) return E_NOINTERFACE;
    AddRef();
    *ppvObject = static_cast<IEnumVARIANT*>(this);
    return S_OK;
}
ULONG JSONObjectEnum::AddRef() { return ++m_refc; }
ULONG JSONObjectEnum::Release() {
    ULONG r = --m_refc;
    if (r == 0) delete this;
    return r;
}

HRESULT JSONObjectEnum::Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) {
    ULONG n = 0;
    auto it = m_started ? m_r.upper_bound(m_i) : m_r.begin();
    for (; n < celt && it != m_r.end(); ++it, ++n) {
        VariantInit(&rgVar[n]);
        rgVar[n].vt = VT_BSTR;
        rgVar[n].bstrVal = SysAllocStringLen(it->first.data(), static_cast<UINT>(it->first.size()));
        m_i = it->first;
        m_started = true;
    }
    if (pCeltFetched) *pCeltFetched = n;
    return n == celt ? S_OK : S_FALSE;
}

HRESULT JSONObjectEnum::Skip(ULONG) { return E_NOTIMPL; }
HRESULT JSONObjectEnum::Reset() { return E_NOTIMPL; }
HRESULT JSONObjectEnum::Clone(IEnumVARIANT**) { return E_NOTIMPL; }

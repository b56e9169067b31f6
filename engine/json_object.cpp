// JSONObject as a late-bound object, and the enumerator over its keys.
#include "json.h"
#include "json_args.h"
#include "json_check.h"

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

const dispatch::Table<JSONObject>& JSONObject::members() {
    static const dispatch::Table<JSONObject> table = {
        dispatch::fail(DISP_E_MEMBERNOTFOUND), DISP_E_MEMBERNOTFOUND, L"",
        {{nullptr, DISPID_UNKNOWN, &JSONObject::key, {}},
         {nullptr, DISPID_VALUE, &JSONObject::value, {}},
         {nullptr, DISPID_NEWENUM, &JSONObject::enumerate, {}}}};
    return table;
}

// Every name is a key: found exactly as written, created empty when missing,
// and read at once by the caller through DISPID_UNKNOWN.
HRESULT JSONObject::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT, LCID, DISPID* rgDispId) {
    m_pvLast = &m_map[rgszNames[0] ? rgszNames[0] : L""];
    rgDispId[0] = DISPID_UNKNOWN;
    return S_OK;
}

// Members are handed out by reference, so the script changes them in place.
HRESULT JSONObject::key(const dispatch::Call& c) {
    if (!m_pvLast) return DISP_E_MEMBERNOTFOUND;
    if (!c.put()) {
        give(c.result, reference_to(m_pvLast));
    } else {
        const UINT n = count(c.params);
        if (n == 0) return DISP_E_BADPARAMCOUNT;
        *m_pvLast = arg(c.params, n);
    }
    return S_OK;
}

HRESULT JSONObject::value(const dispatch::Call& c) {
    DISPPARAMS* dp = c.params;
    const UINT n = count(dp);
    std::wstring s;
    if (c.put() && n == 1) {  // o() = text: re-read
        if (!text(arg(dp, 1), s) || !json_well_formed(s.c_str(), L'{') || !from(s.c_str()))
            return E_INVALIDARG;
        give(c.result, _variant_t(static_cast<IDispatch*>(this)).Detach());
    } else if (c.put() && n == 2) {  // o(key) = value
        if (!text(arg(dp, 1), s)) return E_INVALIDARG;
        m_map[s] = arg(dp, 2);
    } else if (!c.put() && n == 1) {  // o(key)
        if (!text(arg(dp, 1), s)) return E_INVALIDARG;
        give(c.result, reference_to(&m_map[s]));
    } else if (!c.put() && n == 0) {  // the text form
        // Asked again while writing itself: the object contains itself.
        if (m_writing) return E_FAIL;
        return give_text(c.result, *this);
    } else {
        return DISP_E_BADPARAMCOUNT;
    }
    return S_OK;
}

HRESULT JSONObject::enumerate(const dispatch::Call& c) {
    c.give_enumerator(new JSONObjectEnum(m_map));
    return S_OK;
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

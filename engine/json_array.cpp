// JSONArray as a late-bound object, and the enumerator over its elements.
#include "json.h"
#include "json_args.h"
#include "json_check.h"

using namespace json_args;

const dispatch::Table<JSONArray>& JSONArray::members() {
    static const dispatch::Table<JSONArray> table = {
        dispatch::notice("vellum", 385), DISP_E_MEMBERNOTFOUND, L"",
        {{L"length", DISPID_JSON_LENGTH, &JSONArray::length, {}},
         {nullptr, DISPID_VALUE, &JSONArray::value, {}},
         {nullptr, DISPID_NEWENUM, &JSONArray::enumerate, {}}}};
    return table;
}

HRESULT JSONArray::length(const dispatch::Call& c) {
    give(c.result, _variant_t(static_cast<long long>(m_vec.size())).Detach());
    return S_OK;
}

// Elements are handed out as copies; only the default member's put changes them.
HRESULT JSONArray::value(const dispatch::Call& c) {
    DISPPARAMS* dp = c.params;
    const UINT n = count(dp);
    // The element an index argument designates, or null when there is none.
    auto element = [this](const VARIANT& index) -> _variant_t* {
        if (index.vt != VT_I8 || index.llVal < 0 || static_cast<size_t>(index.llVal) >= m_vec.size())
            return nullptr;
        return &m_vec[index.llVal];
    };
    if (c.put() && n == 1) {  // a() = text: re-read
        std::wstring s;
        if (!text(arg(dp, 1), s) || !json_well_formed(s.c_str(), L'[') || !from(s.c_str()))
            return E_INVALIDARG;
        give(c.result, _variant_t(static_cast<IDispatch*>(this)).Detach());
    } else if (c.put() && n == 2) {  // a(index) = value
        _variant_t* e = element(arg(dp, 1));
        if (!e) return E_INVALIDARG;
        *e = arg(dp, 2);
    } else if (!c.put() && n == 1) {  // a(index)
        _variant_t* e = element(arg(dp, 1));
        if (!e) return E_INVALIDARG;
        give(c.result, _variant_t(*e).Detach());
    } else if (!c.put() && n == 0) {  // the text form
        // Asked again while writing itself: the array contains itself.
        if (m_writing) return E_FAIL;
        return give_text(c.result, *this);
    } else {
        return DISP_E_BADPARAMCOUNT;
    }
    return S_OK;
}

HRESULT JSONArray::enumerate(const dispatch::Call& c) {
    c.give_enumerator(new JSONArrayEnum(m_vec));
    return S_OK;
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

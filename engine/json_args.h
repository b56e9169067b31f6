// Argument access shared by the Invoke of the JSON objects.
#pragma once

#include <new>
#include <string>

#include "plinth.h"

namespace json_args {

inline UINT count(const DISPPARAMS* dp) { return dp ? dp->cArgs : 0; }

// The n-th argument (from 1) in the order the script wrote them, following
// one reference to a caller's variable.
inline const VARIANT& arg(const DISPPARAMS* dp, UINT n) {
    const VARIANT& v = dp->rgvarg[dp->cArgs - n];
    return v.vt == (VT_BYREF | VT_VARIANT) ? *v.pvarVal : v;
}

// A VT_BSTR argument as a text of its own: re-reading may free the original
// when it lives inside the object being read into.
inline bool text(const VARIANT& v, std::wstring& out) {
    if (v.vt != VT_BSTR) return false;
    out.assign(BstrText(v.bstrVal), SysStringLen(v.bstrVal));
    return true;
}

// Callers that do not want a result may pass none.
inline void give(VARIANT* result, VARIANT&& v) {
    if (result)
        *result = v;
    else
        VariantClear(&v);
}

inline VARIANT string_value(const std::wstring& s) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
    return v;
}

// The text form of an object or array as a new string. A value whose text
// cannot be written (values nested too deep) fails with E_FAIL; memory that
// runs out is reported as E_OUTOFMEMORY, since the caller may be another
// module's runtime converting the value, which no exception may reach.
template <class T>
HRESULT give_text(VARIANT* result, T& value) {
    try {
        const std::wstring s = value.to();
        if (s.empty()) return E_FAIL;
        give(result, string_value(s));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace json_args

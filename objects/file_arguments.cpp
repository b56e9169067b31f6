// Reading the arguments of the file objects' members.
#include "file_system.h"

namespace files {

namespace {

// A missing argument, or one the script left out between commas.
bool Missing(const VARIANT* v) { return !v || v->vt == VT_ERROR; }

}  // namespace

// A value left out, whether absent or skipped between commas, yields the fallback. Anything else
// is converted to a 64-bit integer; "3" gives 3, and a value that will not convert reports Type
// mismatch (13).
HRESULT Number(const dispatch::Call& c, UINT n, long long fallback, long long* out) {
    const VARIANT* v = c.arg(n);
    if (Missing(v)) return *out = fallback, S_OK;
    _variant_t number;
    if (FAILED(VariantChangeType(&number, v, 0, VT_I8)))
        return dispatch::refuse(c.error, L"FileSystem", DISP_E_TYPEMISMATCH, 13, L"Type mismatch");
    *out = number.llVal;
    return S_OK;
}

// Works like Number, but converts to a Boolean. Any VARIANT_BOOL other than VARIANT_FALSE counts
// as true, so both -1 and 1 give true.
HRESULT Truth(const dispatch::Call& c, UINT n, bool fallback, bool* out) {
    const VARIANT* v = c.arg(n);
    if (Missing(v)) return *out = fallback, S_OK;
    _variant_t truth;
    if (FAILED(VariantChangeType(&truth, v, 0, VT_BOOL)))
        return dispatch::refuse(c.error, L"FileSystem", DISP_E_TYPEMISMATCH, 13, L"Type mismatch");
    *out = truth.boolVal != VARIANT_FALSE;
    return S_OK;
}

// Text has no fallback: an absent argument is DISP_E_BADPARAMCOUNT. A null BSTR from the
// conversion becomes the empty string.
HRESULT Text(const dispatch::Call& c, UINT n, std::wstring* out) {
    const VARIANT* v = c.arg(n);
    if (!v) return DISP_E_BADPARAMCOUNT;
    _variant_t text;
    if (FAILED(VariantChangeType(&text, v, 0, VT_BSTR)))
        return dispatch::refuse(c.error, L"FileSystem", DISP_E_TYPEMISMATCH, 13, L"Type mismatch");
    *out = text.bstrVal ? std::wstring(text.bstrVal, SysStringLen(text.bstrVal)) : L"";
    return S_OK;
}

}  // namespace files

// Values read as numbers (numeric.h).
#include "numeric.h"

#include <cfenv>
#include <cmath>
#include <cwchar>

#include "bstr.h"

namespace numeric {

Kind KindOf(const VARIANT* v) {
    switch (v->vt) {
    case VT_EMPTY: return Kind::Empty;
    case VT_NULL: return Kind::Null;
    case VT_BOOL: return Kind::Bool;
    case VT_I8: case VT_I4: case VT_I2: case VT_UI1: case VT_UI2: case VT_UI8: return Kind::Int;
    case VT_R8: return Kind::Dbl;
    case VT_DATE: return Kind::Date;
    case VT_BSTR: return Kind::Str;
    default: return Kind::Other;
    }
}

LONGLONG IntegerOf(const VARIANT* v) {
    switch (v->vt) {
    case VT_BOOL: return v->boolVal;
    case VT_I2: return v->iVal;
    case VT_UI1: return v->bVal;
    case VT_UI2: return v->uiVal;
    default: return v->llVal;  // VT_I8, VT_UI8 (its bit pattern), VT_I4 (kept 64-bit wide)
    }
}

HRESULT ReadText(const wchar_t* text, double* out) {
    wchar_t* end = nullptr;
    double d = std::wcstod(text, &end);
    if (end == text) return DISP_E_TYPEMISMATCH;
    *out = d;
    return S_OK;
}

HRESULT ReadNumber(const VARIANT* v, Number* out) {
    Number n;
    switch (KindOf(v)) {
    case Kind::Empty: break;
    case Kind::Bool:
    case Kind::Int: n.i = IntegerOf(v); break;
    case Kind::Dbl:
    case Kind::Date:
        n.is_int = false;
        n.d = v->dblVal;
        break;
    case Kind::Str: {
        n.is_int = false;
        HRESULT hr = ReadText(BstrText(v->bstrVal), &n.d);
        if (hr < 0) return hr;
        break;
    }
    case Kind::Null: return CTL_E_INVALIDUSEOFNULL;
    case Kind::Other: return E_NOTIMPL;
    }
    *out = n;
    return S_OK;
}

HRESULT RoundToInteger(double d, LONGLONG lo, LONGLONG hi, LONGLONG* out) {
    // nearbyint rounds by the current mode, which nothing in the system
    // changes from its default, to nearest with halves to even.
    const double r = std::nearbyint(d);
    // hi + 1 as a double is exact for every hi used (2^63 for the 64-bit top).
    if (!(r >= static_cast<double>(lo) && r < static_cast<double>(hi) + 1.0)) return DISP_E_OVERFLOW;
    *out = static_cast<LONGLONG>(r);
    return S_OK;
}

HRESULT ReadInteger(const VARIANT* v, LONGLONG lo, LONGLONG hi, LONGLONG* out) {
    Number n;
    HRESULT hr = ReadNumber(v, &n);
    if (hr < 0) return hr;
    if (!n.is_int) return RoundToInteger(n.d, lo, hi, out);
    if (n.i < lo || n.i > hi) return DISP_E_OVERFLOW;
    *out = n.i;
    return S_OK;
}

void DoubleText(double d, wchar_t* out, size_t outc) { swprintf(out, outc, L"%.15g", d); }

}  // namespace numeric

// Type reports (TypeName, VarDump, VarType, the Is tests) and the C
// conversions. All take exactly one argument.
#include <cfloat>
#include <cmath>
#include <cwchar>
#include <string>

#include "library.h"
#include "numeric.h"

using namespace vbs;

namespace {

// The name of a base type, or null when it has none.
const wchar_t* type_name(VARTYPE base, const VARIANT* v, bool array) {
    // The base arrives with the array bit masked off. Signed and unsigned kinds of one width share
    // a name, so VT_I1 reports "Byte".
    switch (base) {
        case VT_EMPTY: return L"Empty";
        case VT_NULL: return L"Null";
        case VT_I1: case VT_UI1: return L"Byte";
        case VT_I2: case VT_UI2: return L"Integer";
        case VT_I4: case VT_UI4: return L"Long";
        case VT_I8: case VT_UI8: return L"Longlong";
        case VT_R4: return L"Single";
        case VT_R8: return L"Double";
        case VT_CY: return L"Currency";
        case VT_DATE: return L"Date";
        case VT_BSTR: return L"String";
        // For an array the value slot holds the array descriptor rather than an object pointer, so
        // an object array is always "Object"; a plain null pointer is "Nothing".
        case VT_DISPATCH: return array || v->pdispVal ? L"Object" : L"Nothing";
        case VT_UNKNOWN: return L"Unknown";
        case VT_BOOL: return L"Boolean";
        case VT_DECIMAL: return L"Decimal";
        case VT_ERROR: return L"Error";
        case VT_VARIANT: return L"Variant";
        // TypeName turns this null into E_FAIL.
        default: return nullptr;
    }
}

// The one-line description of a plain (non-array) value.
std::wstring dump(const VARIANT* v) {
    wchar_t buf[256];
    switch (v->vt) {
        case VT_EMPTY: return L"Empty";
        case VT_NULL: return L"Null";
        case VT_UI1: swprintf(buf, 256, L"Byte(%u)", static_cast<unsigned>(v->bVal)); return buf;
        case VT_UI2: swprintf(buf, 256, L"Integer(%hu)", v->uiVal); return buf;
        case VT_I4: swprintf(buf, 256, L"Long(%d)", static_cast<int>(v->llVal)); return buf;
        case VT_I8: case VT_UI8: swprintf(buf, 256, L"Longlong(%lld)", v->llVal); return buf;
        case VT_I2: swprintf(buf, 256, L"Integer(%d)", static_cast<int>(v->iVal)); return buf;
        case VT_R8: {
            wchar_t digits[64];
            numeric::DoubleText(v->dblVal, digits, 64);
            return std::wstring(L"Double(") + digits + L")";
        }
        case VT_BSTR:
            // The text is copied by its length, not up to a zero, so embedded zero characters
            // reach the result; quotes inside it are not escaped.
            swprintf(buf, 256, L"String(%u) \"", SysStringLen(v->bstrVal));
            return buf + std::wstring(text(v), len(v)) + L"\"";
        case VT_DISPATCH: return v->pdispVal ? L"Object" : L"Nothing";
        case VT_BOOL: return v->boolVal == VARIANT_TRUE ? L"Boolean(true)" : L"Boolean(false)";
        case VT_VARIANT: return L"Variant";
        default: return L"[Unknown]";
    }
}

// The converted value is discarded; only whether the conversion succeeds matters.
bool converts(const VARIANT* v, VARTYPE vt) {
    _variant_t tmp;
    return VariantChangeType(&tmp, v, 0, vt) >= 0;
}

// only_arg gives null unless there is exactly one argument. On success VariantChangeType writes
// the result itself; on failure its code is the call's error.
HRESULT convert(const DISPPARAMS* dp, VARIANT* result, VARTYPE vt) {
    const VARIANT* v = only_arg(dp);
    if (!v) return E_INVALIDARG;
    return VariantChangeType(result, v, 0, vt);
}

}  // namespace

VBS_HANDLER(TypeName) {
    const VARIANT* v = only_arg(dp);
    if (!v) return E_INVALIDARG;
    // The array bit is kept apart and shown as a suffix: an array of variants gives "Variant()".
    bool array = (v->vt & VT_ARRAY) != 0;
    const wchar_t* name = type_name(v->vt & VT_TYPEMASK, v, array);
    if (!name) return E_FAIL;
    std::wstring s = name;
    if (array) s += L"()";
    put_bstr(result, s.c_str(), s.size());
    return S_OK;
}

VBS_HANDLER(VarDump) {
    const VARIANT* v = only_arg(dp);
    if (!v) return E_INVALIDARG;
    std::wstring s;
    if (v->vt & VT_ARRAY) {
        // Only arrays of values exist; the value slot holds the descriptor.
        s = (v->vt & VT_TYPEMASK) == VT_VARIANT ? L"Variant" : L"[Unknown]";
        wchar_t buf[64];
        // Only the first dimension's element count is shown, and 0 when there is no descriptor;
        // three elements give "Variant Array(3)".
        swprintf(buf, 64, L" Array(%u)", v->parray ? v->parray->rgsabound[0].cElements : 0u);
        s += buf;
    } else {
        s = dump(v);
    }
    put_bstr(result, s.c_str(), s.size());
    return S_OK;
}

VBS_HANDLER(VarType) {
    const VARIANT* v = only_arg(dp);
    if (!v) return E_INVALIDARG;
    // The whole tag, array bit included, is returned as an unsigned number: VT_ARRAY | VT_VARIANT
    // gives 0x200C, which is 8204.
    result->vt = VT_UI8;
    result->ullVal = v->vt;
    return S_OK;
}

#define TAG_TEST(name, test)                \
    VBS_HANDLER(name) {                     \
        const VARIANT* v = only_arg(dp);    \
        if (!v) return E_INVALIDARG;        \
        put_bool(result, test);             \
        return S_OK;                        \
    }
// IsObject tests only the tag, so a null object (Nothing) also counts. IsNumeric accepts whatever
// converts to either a 64-bit integer or a double.
TAG_TEST(IsArray, (v->vt & VT_ARRAY) != 0)
TAG_TEST(IsObject, v->vt == VT_DISPATCH)
TAG_TEST(IsEmpty, v->vt == VT_EMPTY)
TAG_TEST(IsNull, v->vt == VT_NULL)
TAG_TEST(IsDate, converts(v, VT_DATE))
TAG_TEST(IsNumeric, converts(v, VT_I8) || converts(v, VT_R8))
#undef TAG_TEST

VBS_HANDLER(CBool) { return convert(dp, result, VT_BOOL); }
VBS_HANDLER(CByte) { return convert(dp, result, VT_UI1); }
// The runtime has no currency or single-precision kind: CCur gives a double
// rounded to four decimals (halves to even), CSng the double itself; both
// refuse what their kind could not hold. A value already of the kind (from
// a module) is copied.
VBS_HANDLER(CCur) {
    const VARIANT* v = only_arg(dp);
    if (v && v->vt == VT_CY) return VariantCopy(result, v);
    _variant_t d;
    HRESULT hr = convert(dp, &d, VT_R8);
    if (hr < 0) return hr;
    constexpr double kMaxCurrency = 922337203685477.5807;
    // The test is written as a negation so that NaN is refused as well, since every comparison
    // with NaN is false. Both infinities fail it too.
    if (!(std::fabs(d.dblVal) <= kMaxCurrency)) return DISP_E_OVERFLOW;
    // nearbyint uses the current rounding mode, which by default sends halves to even. Dividing by
    // 10000 gives the nearest double, not an exact four-digit decimal.
    put_r8(result, std::nearbyint(d.dblVal * 10000.0) / 10000.0);
    return S_OK;
}
VBS_HANDLER(CDate) { return convert(dp, result, VT_DATE); }
VBS_HANDLER(CDbl) { return convert(dp, result, VT_R8); }
VBS_HANDLER(CInt) { return convert(dp, result, VT_I2); }
VBS_HANDLER(CLng) { return convert(dp, result, VT_I4); }
VBS_HANDLER(CLnglng) { return convert(dp, result, VT_I8); }
VBS_HANDLER(CSng) {
    const VARIANT* v = only_arg(dp);
    // A float from a module is copied as is and never widened to a double.
    if (v && v->vt == VT_R4) return VariantCopy(result, v);
    _variant_t d;
    HRESULT hr = convert(dp, &d, VT_R8);
    if (hr < 0) return hr;
    if (std::fabs(d.dblVal) > FLT_MAX) return DISP_E_OVERFLOW;  // infinities too; NaN passes
    put_r8(result, d.dblVal);
    return S_OK;
}
VBS_HANDLER(CStr) { return convert(dp, result, VT_BSTR); }

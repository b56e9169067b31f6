// VariantChangeType: conversion between value types. The pairs that are not
// listed here print the unimplemented notice and fail with E_INVALIDARG.
#include "conversion.h"

#include <cstdio>
#include <cwchar>

#include "bstr.h"
#include "notice.h"

namespace {

// Objects turn into text through their default member, which may return
// another object; this bounds the chain so an object whose default member
// returns itself fails instead of exhausting the stack.
constexpr int kMaxDefaultMemberDepth = 64;

HRESULT change_type(VARIANT* dest, const VARIANT* src, USHORT wFlags, VARTYPE vt, int depth);

HRESULT not_implemented(VARTYPE from, VARTYPE to) {
    IMPLEMENT_HERE("VariantChangeType", from, to);
    return E_INVALIDARG;
}

void set_text(VARIANT* dest, const wchar_t* text) {
    dest->vt = VT_BSTR;
    dest->bstrVal = SysAllocString(text);
}

// "YYYY/MM/DD", "YYYY/MM/DD hh:mm:ss", or "hh:mm:ss" for a pure time (0 <= d < 1).
void date_text(wchar_t* out, size_t outc, DATE d) {
    struct tm t = double_tm(d);
    if (d >= 0 && d < 1)
        swprintf(out, outc, L"%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    else if (t.tm_hour == 0 && t.tm_min == 0 && t.tm_sec == 0)
        swprintf(out, outc, L"%04d/%02d/%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    else
        swprintf(out, outc, L"%04d/%02d/%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                 t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

HRESULT to_text(VARIANT* dest, const VARIANT* src, USHORT wFlags, int depth) {
    wchar_t buf[64];
    switch (src->vt) {
    case VT_EMPTY:
        buf[0] = 0;
        break;
    case VT_I8:
    case VT_I4:  // read as its 64-bit value
        swprintf(buf, 64, L"%lld", static_cast<long long>(src->llVal));
        break;
    case VT_UI8:
        swprintf(buf, 64, L"%llu", static_cast<unsigned long long>(src->ullVal));
        break;
    case VT_UI1:
        swprintf(buf, 64, L"%lld", static_cast<long long>(src->bVal));
        break;
    case VT_BOOL:  // True reads -1
        swprintf(buf, 64, L"%lld", static_cast<long long>(src->boolVal));
        break;
    case VT_R8:
        swprintf(buf, 64, L"%g", src->dblVal);
        break;
    case VT_DATE:
        date_text(buf, 64, src->date);
        break;
    case VT_DISPATCH: {
        // Nothing has no default member to ask.
        if (!src->pdispVal || depth >= kMaxDefaultMemberDepth) return E_INVALIDARG;
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        _variant_t value;
        HRESULT hr = src->pdispVal->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, &none, &value,
                                           nullptr, nullptr);
        if (hr < 0) return hr;
        return change_type(dest, &value, wFlags, VT_BSTR, depth + 1);
    }
    default:
        return not_implemented(src->vt, VT_BSTR);
    }
    set_text(dest, buf);
    return S_OK;
}

// Compares a counted string with a lower-case ASCII word, folding only A-Z,
// so that the answer does not depend on the process locale.
bool equals_word(BSTR s, const wchar_t* word) {
    UINT n = SysStringLen(s);
    if (n != std::wcslen(word)) return false;
    for (UINT i = 0; i < n; i++) {
        wchar_t c = s[i];
        if (c >= L'A' && c <= L'Z') c = c - L'A' + L'a';
        if (c != word[i]) return false;
    }
    return true;
}

void set_bool(VARIANT* dest, bool b) {
    dest->vt = VT_BOOL;
    dest->llVal = 0;
    dest->boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
}

HRESULT to_bool(VARIANT* dest, const VARIANT* src) {
    switch (src->vt) {
    case VT_EMPTY:
        set_bool(dest, false);
        return S_OK;
    case VT_I8:
        set_bool(dest, src->llVal != 0);
        return S_OK;
    case VT_BSTR:
        if (equals_word(src->bstrVal, L"true")) {
            set_bool(dest, true);
            return S_OK;
        }
        if (equals_word(src->bstrVal, L"false")) {
            set_bool(dest, false);
            return S_OK;
        }
        return E_INVALIDARG;
    default:
        return not_implemented(src->vt, VT_BOOL);
    }
}

void set_double(VARIANT* dest, VARTYPE vt, double d) {
    dest->vt = vt;
    dest->dblVal = d;
}

HRESULT to_double(VARIANT* dest, const VARIANT* src) {
    switch (src->vt) {
    case VT_EMPTY:
        set_double(dest, VT_R8, 0.0);
        return S_OK;
    case VT_I8:
        set_double(dest, VT_R8, static_cast<double>(src->llVal));
        return S_OK;
    case VT_BSTR: {
        // The longest prefix the C library reads; the rest is ignored.
        const wchar_t* text = BstrText(src->bstrVal);
        wchar_t* end = nullptr;
        double d = std::wcstod(text, &end);
        if (end == text) return E_INVALIDARG;
        set_double(dest, VT_R8, d);
        return S_OK;
    }
    default:
        return not_implemented(src->vt, VT_R8);
    }
}

void set_integer(VARIANT* dest, VARTYPE vt, LONGLONG x) {
    dest->vt = vt;
    dest->llVal = x;
}

// Truncates toward zero; NaN and values beyond the 64-bit range give the
// most negative integer rather than the undefined result of a plain cast.
LONGLONG truncate(double d) {
    constexpr double kTwo63 = 9223372036854775808.0;
    if (!(d >= -kTwo63 && d < kTwo63)) return INT64_MIN;
    return static_cast<LONGLONG>(d);
}

HRESULT to_integer(VARIANT* dest, const VARIANT* src) {
    switch (src->vt) {
    case VT_EMPTY:
        set_integer(dest, VT_I8, 0);
        return S_OK;
    case VT_BSTR: {
        // Base 10 only: "0x10" reads 0, "3.9" reads 3; overflow clamps.
        const wchar_t* text = BstrText(src->bstrVal);
        wchar_t* end = nullptr;
        long long x = std::wcstoll(text, &end, 10);
        if (end == text) return E_INVALIDARG;
        set_integer(dest, VT_I8, x);
        return S_OK;
    }
    case VT_I4:
        set_integer(dest, VT_I8, src->llVal);
        return S_OK;
    case VT_UI1:
        set_integer(dest, VT_I8, src->bVal);
        return S_OK;
    case VT_R8:
        set_integer(dest, VT_I8, truncate(src->dblVal));
        return S_OK;
    default:
        return not_implemented(src->vt, VT_I8);
    }
}

HRESULT to_i4(VARIANT* dest, const VARIANT* src) {
    switch (src->vt) {
    case VT_EMPTY:
        set_integer(dest, VT_I4, 0);
        return S_OK;
    case VT_I8:  // kept whole: no range test
        set_integer(dest, VT_I4, src->llVal);
        return S_OK;
    default:
        return not_implemented(src->vt, VT_I4);
    }
}

HRESULT to_byte(VARIANT* dest, const VARIANT* src) {
    switch (src->vt) {
    case VT_EMPTY:
        set_integer(dest, VT_UI1, 0);
        return S_OK;
    case VT_I8:
        set_integer(dest, VT_UI1, src->llVal & 0xFF);
        return S_OK;
    default:
        return not_implemented(src->vt, VT_UI1);
    }
}

HRESULT to_date(VARIANT* dest, const VARIANT* src) {
    switch (src->vt) {
    case VT_EMPTY:
        set_double(dest, VT_DATE, 0.0);
        return S_OK;
    case VT_I8:  // a day count
        set_double(dest, VT_DATE, static_cast<double>(src->llVal));
        return S_OK;
    case VT_BSTR: {
        DATE d;
        HRESULT hr = VarDateFromStr(BstrText(src->bstrVal), 0, 0, &d);
        if (hr < 0) return hr;
        set_double(dest, VT_DATE, d);
        return S_OK;
    }
    default:
        return not_implemented(src->vt, VT_DATE);
    }
}

HRESULT change_type(VARIANT* dest, const VARIANT* src, USHORT wFlags, VARTYPE vt, int depth) {
    if (src->vt == (VT_BYREF | VT_VARIANT) && src->pvarVal) src = src->pvarVal;
    if (src->vt == vt) return VariantCopy(dest, src);
    switch (vt) {
    case VT_BSTR:
        return to_text(dest, src, wFlags, depth);
    case VT_BOOL:
        return to_bool(dest, src);
    case VT_R8:
        return to_double(dest, src);
    case VT_I8:
        return to_integer(dest, src);
    case VT_I4:
        return to_i4(dest, src);
    case VT_UI1:
        return to_byte(dest, src);
    case VT_DATE:
        return to_date(dest, src);
    default:
        return not_implemented(src->vt, vt);
    }
}

}  // namespace

HRESULT VariantChangeType(VARIANT* pvargDest, const VARIANT* pvarSrc, USHORT wFlags, VARTYPE vt) {
    return change_type(pvargDest, pvarSrc, wFlags, vt, 0);
}

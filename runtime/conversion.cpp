// VariantChangeType: conversion between value types. Every numeric target
// reads its source by the one table of numeric.h; Null converts to nothing
// (CTL_E_INVALIDUSEOFNULL), text that holds no number is DISP_E_TYPEMISMATCH,
// a number outside a narrow target's range DISP_E_OVERFLOW. Sources outside
// the table (objects, except into text, arrays, error values) and targets
// not listed print the unimplemented notice and fail with E_INVALIDARG.
#include "conversion.h"

#include <cstdio>
#include <cwchar>
#include <utility>

#include "bstr.h"
#include "notice.h"
#include "numeric.h"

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

// Decimal digits of a whole number, as "%lld" or "%llu" writes them, into
// buf (room for 21 characters and the terminator). Written by hand: numbers
// become text on every Write and "&", and the formatted print costs about
// ten times as much.
void integer_text(wchar_t* buf, unsigned long long magnitude, bool negative) {
    wchar_t digits[24];
    wchar_t* p = digits + 24;
    do {
        *--p = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (negative) *--p = L'-';
    while (p < digits + 24) *buf++ = *p++;
    *buf = 0;
}

void signed_text(wchar_t* buf, long long v) {
    // The magnitude is taken in unsigned arithmetic, where the most negative
    // number has one too.
    unsigned long long magnitude = v < 0 ? 0 - static_cast<unsigned long long>(v)
                                         : static_cast<unsigned long long>(v);
    integer_text(buf, magnitude, v < 0);
}

// The default member of an object, read without arguments; Nothing has none
// to ask.
HRESULT default_value(const VARIANT* src, VARIANT* out, int depth) {
    if (!src->pdispVal || depth >= kMaxDefaultMemberDepth) return E_INVALIDARG;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    return src->pdispVal->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, &none, out, nullptr, nullptr);
}

HRESULT to_text(VARIANT* dest, const VARIANT* src, USHORT wFlags, int depth) {
    wchar_t buf[64];
    switch (src->vt) {
    case VT_EMPTY:
        buf[0] = 0;
        break;
    case VT_I8:
    case VT_I4:  // read as its 64-bit value
        signed_text(buf, static_cast<long long>(src->llVal));
        break;
    case VT_UI8:
        integer_text(buf, static_cast<unsigned long long>(src->ullVal), false);
        break;
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:  // True reads -1
        signed_text(buf, static_cast<long long>(numeric::IntegerOf(src)));
        break;
    case VT_R8:
        numeric::DoubleText(src->dblVal, buf, 64);
        break;
    case VT_DATE:
        date_text(buf, 64, src->date);
        break;
    case VT_NULL:
        return CTL_E_INVALIDUSEOFNULL;
    case VT_DISPATCH: {
        _variant_t value;
        HRESULT hr = default_value(src, &value, depth);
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

// The numeric targets share one reading of the source (numeric.h); a source
// outside its table prints the notice.
HRESULT read_number(const VARIANT* src, VARTYPE vt, numeric::Number* n) {
    HRESULT hr = numeric::ReadNumber(src, n);
    return hr == E_NOTIMPL ? not_implemented(src->vt, vt) : hr;
}

// The words true and false (any case, nothing around them), else any number
// as nonzero or zero.
HRESULT to_bool(VARIANT* dest, const VARIANT* src) {
    if (src->vt == VT_BSTR && equals_word(src->bstrVal, L"true")) {
        set_bool(dest, true);
        return S_OK;
    }
    if (src->vt == VT_BSTR && equals_word(src->bstrVal, L"false")) {
        set_bool(dest, false);
        return S_OK;
    }
    numeric::Number n;
    HRESULT hr = read_number(src, VT_BOOL, &n);
    if (hr < 0) return hr;
    set_bool(dest, n.is_int ? n.i != 0 : n.d != 0);
    return S_OK;
}

void set_double(VARIANT* dest, VARTYPE vt, double d) {
    dest->vt = vt;
    dest->dblVal = d;
}

HRESULT to_double(VARIANT* dest, const VARIANT* src, VARTYPE vt) {
    numeric::Number n;
    HRESULT hr = read_number(src, vt, &n);
    if (hr < 0) return hr;
    set_double(dest, vt, n.value());
    return S_OK;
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

// The 64-bit integer truncates: text reads its base-10 integer prefix ("3.9"
// reads 3, "0x10" reads 0; overflow clamps), doubles and dates are cut
// toward zero.
HRESULT to_integer(VARIANT* dest, const VARIANT* src) {
    if (src->vt == VT_BSTR) {
        const wchar_t* text = BstrText(src->bstrVal);
        wchar_t* end = nullptr;
        long long x = std::wcstoll(text, &end, 10);
        if (end == text) return DISP_E_TYPEMISMATCH;
        set_integer(dest, VT_I8, x);
        return S_OK;
    }
    numeric::Number n;
    HRESULT hr = read_number(src, VT_I8, &n);
    if (hr < 0) return hr;
    set_integer(dest, VT_I8, n.is_int ? n.i : truncate(n.d));
    return S_OK;
}

// The narrower integers round halves to even and refuse what does not fit.
// A 64-bit integer keeps what it always gave: whole as a 32-bit value (no
// range test), its low 8 bits as a byte.
HRESULT to_narrow(VARIANT* dest, const VARIANT* src, VARTYPE vt, LONGLONG lo, LONGLONG hi) {
    if (src->vt == VT_I8 && vt == VT_I4) {
        set_integer(dest, vt, src->llVal);
        return S_OK;
    }
    if (src->vt == VT_I8 && vt == VT_UI1) {
        set_integer(dest, vt, src->llVal & 0xFF);
        return S_OK;
    }
    if (numeric::KindOf(src) == numeric::Kind::Other) return not_implemented(src->vt, vt);
    LONGLONG x = 0;
    HRESULT hr = numeric::ReadInteger(src, lo, hi, &x);
    if (hr < 0) return hr;
    set_integer(dest, vt, x);
    return S_OK;
}

// Text reads as a date (VarDateFromStr); every number is a day count.
HRESULT to_date(VARIANT* dest, const VARIANT* src) {
    if (src->vt == VT_BSTR) {
        DATE d;
        if (VarDateFromStr(BstrText(src->bstrVal), 0, 0, &d) < 0) return DISP_E_TYPEMISMATCH;
        set_double(dest, VT_DATE, d);
        return S_OK;
    }
    return to_double(dest, src, VT_DATE);
}

HRESULT change_type(VARIANT* dest, const VARIANT* src, USHORT wFlags, VARTYPE vt, int depth) {
    if (src->vt == (VT_BYREF | VT_VARIANT) && src->pvarVal) src = src->pvarVal;
    if (src->vt == vt) return VariantCopy(dest, src);
    // An object converts to a number, a date or a Boolean through its default
    // member; one without it stays outside the table (the notice).
    if (src->vt == VT_DISPATCH && vt != VT_BSTR && vt != VT_DISPATCH) {
        _variant_t value;
        if (default_value(src, &value, depth) >= 0)
            return change_type(dest, &value, wFlags, vt, depth + 1);
    }
    switch (vt) {
    case VT_BSTR:
        return to_text(dest, src, wFlags, depth);
    case VT_BOOL:
        return to_bool(dest, src);
    case VT_R8:
        return to_double(dest, src, VT_R8);
    case VT_I8:
        return to_integer(dest, src);
    case VT_I4:
        return to_narrow(dest, src, VT_I4, INT32_MIN, INT32_MAX);
    case VT_I2:
        return to_narrow(dest, src, VT_I2, INT16_MIN, INT16_MAX);
    case VT_UI1:
        return to_narrow(dest, src, VT_UI1, 0, 255);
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

HRESULT DefaultValue(const VARIANT* object, VARIANT* out) {
    if (object->vt == (VT_BYREF | VT_VARIANT) && object->pvarVal) object = object->pvarVal;
    if (object->vt != VT_DISPATCH) return E_INVALIDARG;
    _variant_t value;
    HRESULT hr = default_value(object, &value, 0);
    for (int depth = 1; hr >= 0 && value.vt == VT_DISPATCH; depth++) {
        _variant_t next;
        hr = default_value(&value, &next, depth);
        value = std::move(next);
    }
    if (hr < 0) return hr;
    *out = value.Detach();
    return S_OK;
}

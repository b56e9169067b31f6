// String functions. Each reads its arguments by a table of kinds (VBS_ARGS):
// numbers, Booleans, dates and Empty where text is wanted become their
// text, and Null text gives Null; doubles and numeric text where a count or
// position is wanted become integers. Lengths count UTF-32 characters;
// script positions count from 1. No function reads outside its text,
// whatever the positions.
#include <climits>
#include <cwchar>
#include <string>

#include "library.h"

using namespace vbs;

namespace {

bool is_str(const VARIANT* v) { return v->vt == VT_BSTR; }
bool is_i8(const VARIANT* v) { return v->vt == VT_I8; }

// The characters [start, start + count) of a string argument as the result.
HRESULT put_part(VARIANT* result, const VARIANT* s, size_t start, size_t count) {
    put_bstr(result, text(s) + start, count);
    return S_OK;
}

// A string of n copies of c, made in place. Negative counts, and counts
// that do not fit a string's 32-bit length, are refused; a count past the
// block cap runs out of memory.
HRESULT put_repeat(VARIANT* result, long long n, wchar_t c) {
    if (n < 0 || n > static_cast<long long>(UINT_MAX)) return E_INVALIDARG;
    result->bstrVal = new_string(static_cast<size_t>(n));
    result->vt = VT_BSTR;
    wmemset(result->bstrVal, c, static_cast<size_t>(n));
    return S_OK;
}

}  // namespace

VBS_HANDLER(Len) {
    VBS_ARGS("s");
    const VARIANT* s = arg(dp, 1);
    if (!is_str(s)) return E_INVALIDARG;
    put_i8(result, static_cast<long long>(len(s)));
    return S_OK;
}

// Positions and counts of Left, Right and Mid are unsigned 32-bit numbers,
// so negative values wrap to huge ones and clamp to the string.
VBS_HANDLER(Left) {
    VBS_ARGS("sn");
    const VARIANT *s = arg(dp, 1), *n = arg(dp, 2);
    if (!is_str(s) || !is_i8(n)) return E_INVALIDARG;
    uint32_t l = static_cast<uint32_t>(len(s)), count = static_cast<uint32_t>(n->llVal);
    return put_part(result, s, 0, count < l ? count : l);
}

VBS_HANDLER(Right) {
    VBS_ARGS("sn");
    const VARIANT *s = arg(dp, 1), *n = arg(dp, 2);
    if (!is_str(s) || !is_i8(n)) return E_INVALIDARG;
    uint32_t l = static_cast<uint32_t>(len(s)), count = static_cast<uint32_t>(n->llVal);
    uint32_t start = l - count;
    if (start > l) start = 0;
    return put_part(result, s, start, count < l - start ? count : l - start);
}

VBS_HANDLER(Mid) {
    VBS_ARGS("snn");
    const VARIANT *s = arg(dp, 1), *p = arg(dp, 2);
    long long n;
    if (!is_str(s) || !is_i8(p) || !opt_i8(arg(dp, 3), -1, &n)) return E_INVALIDARG;
    uint32_t l = static_cast<uint32_t>(len(s)), count = static_cast<uint32_t>(n);
    uint32_t start = static_cast<uint32_t>(p->llVal) - 1;
    if (start > l) start = l;
    return put_part(result, s, start, count < l - start ? count : l - start);
}

// Only ASCII letters change case.
#define CASE_MAP(name, from, to)                                                \
    VBS_HANDLER(name) {                                                         \
        VBS_ARGS("s");                                                           \
        const VARIANT* s = arg(dp, 1);                                          \
        if (!is_str(s)) return E_INVALIDARG;                                    \
        std::wstring t(text(s), len(s));                                        \
        for (wchar_t& c : t)                                                    \
            if (c >= from && c <= from + 25) c = static_cast<wchar_t>(c - from + to); \
        put_bstr(result, t.data(), t.size());                                   \
        return S_OK;                                                            \
    }
CASE_MAP(LCase, L'A', L'a')
CASE_MAP(UCase, L'a', L'A')
#undef CASE_MAP

// Only the space character is trimmed.
#define TRIM(name, left, right)                                                  \
    VBS_HANDLER(name) {                                                          \
        VBS_ARGS("s");                                                           \
        const VARIANT* s = arg(dp, 1);                                           \
        if (!is_str(s)) return E_INVALIDARG;                                     \
        const wchar_t* t = text(s);                                              \
        size_t b = 0, e = len(s);                                                \
        while (left && b < e && t[b] == L' ') b++;                               \
        while (right && e > b && t[e - 1] == L' ') e--;                          \
        return put_part(result, s, b, e - b);                                    \
    }
TRIM(LTrim, true, false)
TRIM(RTrim, false, true)
TRIM(Trim, true, true)
#undef TRIM

VBS_HANDLER(StrReverse) {
    VBS_ARGS("s");
    const VARIANT* s = arg(dp, 1);
    if (!is_str(s)) return E_INVALIDARG;
    std::wstring t(text(s), len(s));
    std::wstring r(t.rbegin(), t.rend());
    put_bstr(result, r.data(), r.size());
    return S_OK;
}

// InStr(text, sought) or InStr(start, text, sought[, compare]). A start
// below 1 is refused; a start past the end plus one finds nothing.
VBS_HANDLER(InStr) {
    bool with_start = argc(dp) >= 3;
    VBS_ARGS(with_start ? "nssn" : "ss");
    const VARIANT* s = arg(dp, with_start ? 2 : 1);
    const VARIANT* f = arg(dp, with_start ? 3 : 2);
    long long start = 1, compare = 0;
    if (with_start) {
        const VARIANT* p = arg(dp, 1);
        if (!is_i8(p) || !opt_i8(arg(dp, 4), 0, &compare)) return E_INVALIDARG;
        start = p->llVal;
    }
    if (!is_str(s) || !is_str(f) || start < 1) return E_INVALIDARG;
    long long t = static_cast<long long>(len(s)), l = static_cast<long long>(len(f));
    long long found = 0;
    if (start - 1 <= t) {
        for (long long i = start - 1; i <= t - l; i++) {
            if (equal_n(text(s) + i, text(f), static_cast<size_t>(l), compare)) {
                found = i + 1;
                break;
            }
        }
    }
    put_i8(result, found);
    return S_OK;
}

// InStrRev(text, sought[, start[, compare]]): searches down from start - 1,
// or from len + start when start is 0 or negative. A start past the end
// finds nothing; a match must lie wholly inside the text.
VBS_HANDLER(InStrRev) {
    VBS_ARGS("ssnn");
    const VARIANT *s = arg(dp, 1), *f = arg(dp, 2);
    long long start, compare;
    if (!is_str(s) || !is_str(f) || !opt_i8(arg(dp, 3), -1, &start) ||
        !opt_i8(arg(dp, 4), 0, &compare))
        return E_INVALIDARG;
    long long t = static_cast<long long>(len(s)), l = static_cast<long long>(len(f));
    long long found = 0;
    if (start <= t) {
        long long i = start > 0 ? start - 1 : t + start;
        if (i > t - l) i = t - l;
        for (; i >= 0; i--) {
            if (equal_n(text(s) + i, text(f), static_cast<size_t>(l), compare)) {
                found = i + 1;
                break;
            }
        }
    }
    put_i8(result, found);
    return S_OK;
}

VBS_HANDLER(StrComp) {
    VBS_ARGS("ssn");
    const VARIANT *a = arg(dp, 1), *b = arg(dp, 2);
    long long compare;
    if (!is_str(a) || !is_str(b) || !opt_i8(arg(dp, 3), 0, &compare)) return E_INVALIDARG;
    int c = compare == 0 ? wcscmp(text(a), text(b)) : wcscasecmp(text(a), text(b));
    put_i8(result, c < 0 ? -1 : c > 0 ? 1 : 0);
    return S_OK;
}

// Replace(text, find, replacement[, start[, count[, compare]]]): the result
// starts at start (earlier characters are dropped); a negative count never
// runs out. A start below 1 is refused, one past the end gives "". The
// result's length is known before it is made, so a result past the block
// cap runs out of memory at once.
VBS_HANDLER(Replace) {
    VBS_ARGS("sssnnn");
    const VARIANT *s = arg(dp, 1), *f = arg(dp, 2), *r = arg(dp, 3);
    long long start, count, compare;
    if (!is_str(s) || !is_str(f) || !is_str(r) || !opt_i8(arg(dp, 4), 1, &start) ||
        !opt_i8(arg(dp, 5), -1, &count) || !opt_i8(arg(dp, 6), 0, &compare) || start < 1)
        return E_INVALIDARG;
    const wchar_t* t = text(s);
    const long long n = static_cast<long long>(len(s)), l = static_cast<long long>(len(f));
    // Calls `copy(from, count)` for each stretch of the text kept and
    // `replace()` for each match replaced, in order.
    auto walk = [&](auto copy, auto replace) {
        long long i = start - 1, left = count, kept = i;
        if (i >= n) return;
        while (i < n && i <= n - l) {
            if (left != 0 && l > 0 && equal_n(t + i, text(f), static_cast<size_t>(l), compare)) {
                copy(kept, i - kept);
                replace();
                i += l;
                kept = i;
                if (left > 0) left--;
            } else {
                i++;
            }
        }
        copy(kept, n - kept);
    };
    size_t size = 0;
    walk([&](long long, long long k) { size += static_cast<size_t>(k); },
         [&] { size += len(r); });
    BSTR out = new_string(size);
    size_t at = 0;
    walk(
        [&](long long from, long long k) {
            wmemcpy(out + at, t + from, static_cast<size_t>(k));
            at += static_cast<size_t>(k);
        },
        [&] {
            wmemcpy(out + at, text(r), len(r));
            at += len(r);
        });
    result->vt = VT_BSTR;
    result->bstrVal = out;
    return S_OK;
}

VBS_HANDLER(String) {
    VBS_ARGS(arg(dp, 2)->vt == VT_BSTR ? "ns" : "nn");
    const VARIANT *n = arg(dp, 1), *c = arg(dp, 2);
    if (!is_i8(n)) return E_INVALIDARG;
    wchar_t ch;
    if (is_str(c))
        ch = text(c)[0];  // character 0 for the empty string
    else if (is_i8(c))
        ch = static_cast<wchar_t>(static_cast<uint32_t>(c->llVal));
    else
        return E_INVALIDARG;
    return put_repeat(result, n->llVal, ch);
}

VBS_HANDLER(Space) {
    VBS_ARGS("n");
    const VARIANT* n = arg(dp, 1);
    if (!is_i8(n)) return E_INVALIDARG;
    return put_repeat(result, n->llVal, L' ');
}

VBS_HANDLER(ChrW) {
    VBS_ARGS("n");
    const VARIANT* n = arg(dp, 1);
    if (!is_i8(n)) return E_INVALIDARG;
    wchar_t c = static_cast<wchar_t>(static_cast<uint32_t>(n->llVal));
    put_bstr(result, &c, 1);
    return S_OK;
}

VBS_HANDLER(AscW) {
    VBS_ARGS("s");
    const VARIANT* s = arg(dp, 1);
    if (!is_str(s)) return E_INVALIDARG;
    put_i8(result, static_cast<uint32_t>(text(s)[0]));
    return S_OK;
}

// Both print the 64-bit two's complement pattern.
#define RADIX(name, format)                                                        \
    VBS_HANDLER(name) {                                                            \
        VBS_ARGS("n");                                                           \
        const VARIANT* n = arg(dp, 1);                                             \
        if (!is_i8(n)) return E_INVALIDARG;                                        \
        wchar_t buf[32];                                                           \
        int k = swprintf(buf, 32, format, static_cast<unsigned long long>(n->llVal)); \
        put_bstr(result, buf, static_cast<size_t>(k));                             \
        return S_OK;                                                               \
    }
RADIX(Oct, L"%llo")
RADIX(Hex, L"%llX")
#undef RADIX

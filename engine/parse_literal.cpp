// Literal tokens: decimal, hexadecimal and binary numbers, strings with
// doubled quotes, and dates. The main mode, Const and parameter defaults all
// read them the same way; only what they do with a sign differs.
#include <clocale>
#include <cwchar>
#include <locale.h>
#include <string>

#include "program.h"

namespace {

bool is_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Converts a copy of the digits only, so that nothing past the literal (a
// "0x" or an exponent) can take part; out-of-range values saturate.
_variant_t integer_value(const wchar_t* t, size_t n, int base) {
    const std::wstring digits(t, n);
    return _variant_t(static_cast<long long>(wcstoll(digits.c_str(), nullptr, base)));
}

// Script numbers always use a point, whatever the process locale says.
_variant_t decimal_value(const wchar_t* t, size_t n) {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const std::wstring text(t, n);
    const locale_t previous = c_locale ? uselocale(c_locale) : static_cast<locale_t>(0);
    const double d = wcstod(text.c_str(), nullptr);
    if (c_locale) uselocale(previous);
    return _variant_t(d);
}

// Moves over a fraction's digits.
const wchar_t* skip_digits(const wchar_t* p) {
    while (is_digit(*p)) ++p;
    return p;
}

}  // namespace

bool CProgram::read_literal(const wchar_t* t, size_t n, literal_t& out) {
    out.end = t + n;
    out.decimal = false;
    if (is_digit(*t)) {
        // t[n] is the character after the token, at worst the terminator.
        out.end = t[n] == L'.' ? skip_digits(t + n + 1) : t + n;
        const size_t len = out.end - t;
        out.s.assign(t, len);
        out.v = t[n] == L'.' ? decimal_value(t, len) : integer_value(t, n, 10);
        out.decimal = true;
        return true;
    }
    if (n == 1 && *t == L'.' && is_digit(t[1])) {
        out.end = skip_digits(t + 1);
        out.s.assign(t, out.end - t);
        out.v = decimal_value(t, out.end - t);
        out.decimal = true;
        return true;
    }
    if (n >= 2 && *t == L'&' && (t[1] == L'H' || t[1] == L'h' || t[1] == L'B' || t[1] == L'b')) {
        out.s.assign(t, n);
        out.v = integer_value(t + 2, n - 2, t[1] == L'H' || t[1] == L'h' ? 16 : 2);
        return true;
    }
    if (n >= 2 && *t == L'"' && t[n - 1] == L'"') {
        // Up to the first quote that is not doubled; never past the token.
        // A carriage return inside the quotes is dropped: only a line feed
        // breaks the line of a text.
        std::wstring text;
        for (size_t i = 1; i < n; ++i) {
            if (t[i] == L'"') {
                if (i + 1 < n && t[i + 1] == L'"') ++i;
                else break;
            }
            if (t[i] != L'\r') text += t[i];
        }
        out.s.assign(text.data(), text.size());
        out.v = _variant_t(text.c_str());
        return true;
    }
    if (n >= 2 && *t == L'#' && t[n - 1] == L'#') {
        std::wstring text;
        for (size_t i = 1; i + 1 < n; ++i)
            if (t[i] != L'\r') text += t[i];  // dropped, as in a string literal
        DATE d = 0;
        if (VarDateFromStr(text.c_str(), 0, 0, &d) < 0) d = 0;
        out.s.assign(text.data(), text.size());
        out.v = _variant_t();
        out.v.vt = VT_DATE;
        out.v.date = d;
        return true;
    }
    return false;
}

void CProgram::apply_sign(literal_t& literal, bool positive) {
    if (positive || !literal.decimal) return;
    // Decimal literals are never negative before this (at most LLONG_MAX).
    if (literal.v.vt == VT_I8) literal.v.llVal = -literal.v.llVal;
    else if (literal.v.vt == VT_R8) literal.v.dblVal = -literal.v.dblVal;
}

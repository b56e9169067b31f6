// Case-insensitive wide strings: every name a script uses is compared
// without regard to letter case, so maps keyed by istring fold case too.
#pragma once
#include <cwchar>
#include <cwctype>
#include <string>

struct ichar_traits : std::char_traits<wchar_t> {
    // As wcsncasecmp compares, with letters of the ASCII range folded here:
    // names are nearly always ASCII, and the library's towlower is a table
    // lookup through the locale for every character.
    static wint_t fold(wchar_t c) {
        if (c >= L'A' && c <= L'Z') return static_cast<wint_t>(c + (L'a' - L'A'));
        if (c >= 0 && c < 0x80) return static_cast<wint_t>(c);
        return towlower(static_cast<wint_t>(c));
    }
    static int compare(const wchar_t* a, const wchar_t* b, std::size_t n) {
        for (std::size_t i = 0; i < n; i++) {
            if (a[i] == b[i]) {
                if (a[i] == 0) return 0;
                continue;
            }
            wint_t x = fold(a[i]), y = fold(b[i]);
            if (x != y) return static_cast<int>(x) - static_cast<int>(y);
        }
        return 0;
    }
};

typedef std::basic_string<wchar_t, ichar_traits> istring;

// Case-insensitive wide strings: every name a script uses is compared
// without regard to letter case, so maps keyed by istring fold case too.
#pragma once
#include <cwchar>
#include <string>

struct ichar_traits : std::char_traits<wchar_t> {
    static int compare(const wchar_t* a, const wchar_t* b, std::size_t n) {
        return wcsncasecmp(a, b, n);
    }
};

typedef std::basic_string<wchar_t, ichar_traits> istring;

// Case-insensitive wide strings: every name a script uses is compared
// without regard to letter case, so maps keyed by istring fold case too.
#pragma once
#include <cwchar>
#include <string>

struct ichar_traits : std::char_traits<wchar_t> {
    // Equal code units fold alike: only from the first difference on does
    // the locale's case folding have to be asked.
    static int compare(const wchar_t* a, const wchar_t* b, std::size_t n) {
        std::size_t i = 0;
        for (; i < n && a[i] == b[i]; i++)
            if (a[i] == 0) return 0;
        return i == n ? 0 : wcsncasecmp(a + i, b + i, n - i);
    }
};

typedef std::basic_string<wchar_t, ichar_traits> istring;

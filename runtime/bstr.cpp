// Runtime strings: [count (64-bit)][characters][0][mark]; the BSTR points at
// the characters. The mark after the terminator is private to this file: 1
// when the characters are known to hold no zero (set only by
// SysAppendAsCopy, which has looked), 0 otherwise. Every new string starts
// at 0, so code that fills a string after allocating it never meets a
// stale mark.
#include "bstr.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <new>

namespace {

typedef int64_t count_t;

count_t* header(BSTR s) { return reinterpret_cast<count_t*>(s) - 1; }

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    // A string that cannot be had ends the script run: callers take a string
    // for granted, so failure leaves as std::bad_alloc, which the processor
    // turns into an "Out of memory" error (and the library into a failed call).
    void* block = std::malloc(sizeof(count_t) + (static_cast<size_t>(ui) + 2) * sizeof(OLECHAR));
    if (!block) throw std::bad_alloc();
    *static_cast<count_t*>(block) = ui;
    BSTR s = reinterpret_cast<BSTR>(static_cast<count_t*>(block) + 1);
    if (strIn) std::memcpy(s, strIn, ui * sizeof(OLECHAR));
    s[ui] = 0;
    s[ui + 1] = 0;  // not known to be free of zeros
    return s;
}

BSTR SysAllocString(const OLECHAR* psz) {
    if (!psz) return nullptr;
    return SysAllocStringLen(psz, static_cast<UINT>(std::wcslen(psz)));
}

UINT SysStringLen(BSTR pbstr) { return pbstr ? static_cast<UINT>(*header(pbstr)) : 0; }

void SysFreeString(BSTR bstrString) {
    if (bstrString) std::free(header(bstrString));
}

void SysAppendAsCopy(BSTR* ps, const OLECHAR* text, UINT n) {
    BSTR s = *ps;
    UINT len = SysStringLen(s);
    if (s[len + 1] != 1) {
        // First append to this string: a copy would end at its first zero.
        UINT clean = static_cast<UINT>(wcsnlen(s, len));
        *header(s) = clean;
        s[clean] = 0;
        s[clean + 1] = 1;
        if (clean < len) return;  // the appended text lies past the cut
    }
    UINT add = text ? static_cast<UINT>(wcsnlen(text, n)) : 0;
    if (add == 0) return;
    if (add > std::numeric_limits<UINT>::max() - len) throw std::bad_alloc();  // the count would wrap
    size_t need = sizeof(count_t) + (static_cast<size_t>(len) + add + 2) * sizeof(OLECHAR);
    void* block = header(s);
    if (malloc_usable_size(block) < need) {
        // Grow by half again, so that a string built piece by piece is
        // copied a bounded number of times in all.
        size_t grown = need + need / 2;
        void* bigger = std::realloc(block, grown);
        if (!bigger) bigger = std::realloc(block, grown = need);
        if (!bigger) throw std::bad_alloc();
        s = reinterpret_cast<BSTR>(static_cast<count_t*>(bigger) + 1);
        *ps = s;
    }
    std::memcpy(s + len, text, add * sizeof(OLECHAR));
    *header(s) = len + add;
    s[len + add] = 0;
    s[len + add + 1] = 1;
}

// Runtime strings: [count (64-bit)][characters][0][mark]; the BSTR points at
// the characters. The mark after the terminator is private to this file: 1
// when the characters are known to hold no zero (set only by
// SysAppendAsCopy, which has looked), 0 otherwise. Every new string starts
// at 0, so code that fills a string after allocating it never meets a
// stale mark.
#include "bstr.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <new>

#include "blocks.h"

namespace {

typedef int64_t count_t;

count_t* header(BSTR s) { return reinterpret_cast<count_t*>(s) - 1; }

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    // A string that cannot be had ends the script run: callers take a string
    // for granted, so failure leaves as std::bad_alloc, which the processor
    // turns into an "Out of memory" error (and the library into a failed call).
    // A string past the cap fails the same way before any memory is asked for.
    if (ui > MaxStringLen()) throw std::bad_alloc();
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

namespace {

// Room in the block of *ps for `chars` characters, the terminator and the
// mark. A block that must grow grows by half again, so that a string built
// piece by piece is copied a bounded number of times in all.
void make_room(BSTR* ps, size_t chars) {
    const size_t need = sizeof(count_t) + (chars + 2) * sizeof(OLECHAR);
    void* block = header(*ps);
    if (malloc_usable_size(block) >= need) return;
    // The thread's cap is read only when the block must grow; the room
    // grown below never reaches past it.
    const size_t most = MaxStringLen();
    if (chars > most) throw std::bad_alloc();
    const size_t largest = sizeof(count_t) + (most + 2) * sizeof(OLECHAR);
    size_t grown = std::min(need + need / 2, largest);
    void* bigger = std::realloc(block, grown);
    if (!bigger) bigger = std::realloc(block, grown = need);
    if (!bigger) throw std::bad_alloc();
    *ps = reinterpret_cast<BSTR>(static_cast<count_t*>(bigger) + 1);
}

}  // namespace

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
    // Every string is within the runtime-wide cap, so this cannot wrap.
    if (add > kMaxStringLen - len) throw std::bad_alloc();
    make_room(ps, static_cast<size_t>(len) + add);
    s = *ps;
    std::memcpy(s + len, text, add * sizeof(OLECHAR));
    *header(s) = len + add;
    s[len + add] = 0;
    s[len + add + 1] = 1;
}

void SysAppendLen(BSTR* ps, const OLECHAR* text, UINT n) {
    BSTR s = *ps;
    const UINT len = SysStringLen(s);
    // The same limits as a new string of the whole length.
    if (n > std::numeric_limits<UINT>::max() - len || static_cast<size_t>(len) + n > MaxStringLen())
        throw std::bad_alloc();
    if (n == 0) return;
    make_room(ps, static_cast<size_t>(len) + n);
    s = *ps;
    std::memcpy(s + len, text, n * sizeof(OLECHAR));
    *header(s) = len + n;
    s[len + n] = 0;
    s[len + n + 1] = 0;  // the text may hold a zero
}

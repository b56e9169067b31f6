// Runtime strings: [count (64-bit)][characters][0]; the BSTR points at the characters.
#include "bstr.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

typedef int64_t count_t;

count_t* header(BSTR s) { return reinterpret_cast<count_t*>(s) - 1; }

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    // A string that cannot be had ends the script run: callers take a string
    // for granted, so failure leaves as std::bad_alloc, which the processor
    // turns into an "Out of memory" error (and the library into a failed call).
    void* block = std::malloc(sizeof(count_t) + (static_cast<size_t>(ui) + 1) * sizeof(OLECHAR));
    if (!block) throw std::bad_alloc();
    *static_cast<count_t*>(block) = ui;
    BSTR s = reinterpret_cast<BSTR>(static_cast<count_t*>(block) + 1);
    if (strIn) std::memcpy(s, strIn, ui * sizeof(OLECHAR));
    s[ui] = 0;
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

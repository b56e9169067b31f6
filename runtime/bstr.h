// Runtime strings. A BSTR points at the first character of a heap block that
// holds a signed 64-bit character count, the characters and a terminating
// zero, so it doubles as a zero-terminated wide string. A null BSTR is a
// valid empty string everywhere. A string that cannot be had, because it is
// past the block cap (blocks.h) or beyond memory, throws std::bad_alloc.
#pragma once

#include "types.h"

BSTR SysAllocString(const OLECHAR* psz);
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui);
UINT SysStringLen(BSTR pbstr);
void SysFreeString(BSTR bstrString);

// Gives *ps (not null) the value that copying the concatenation of *ps and
// the n characters of text would give: both end at their first zero
// character, as a copy does. The block grows in place with room to spare,
// so appending to a string in a loop costs time in proportion to what is
// appended. text must not point into *ps.
void SysAppendAsCopy(BSTR* ps, const OLECHAR* text, UINT n);

// Appends the n characters of text (zeros included) to *ps (not null), as a
// new string of both would hold them, with the same limits; the block grows
// in place as SysAppendAsCopy's does. text must not point into *ps.
void SysAppendLen(BSTR* ps, const OLECHAR* text, UINT n);

// The text of a string for printing or comparing: never null.
inline const wchar_t* BstrText(BSTR b) { return b ? b : L""; }

// Owns one string. Copying is not supported; moving is.
class _bstr_t {
public:
    BSTR m_s = nullptr;

    _bstr_t() = default;
    _bstr_t(const wchar_t* s) : m_s(SysAllocString(s)) {}
    _bstr_t(_bstr_t&& o) noexcept : m_s(o.m_s) { o.m_s = nullptr; }
    _bstr_t(const _bstr_t&) = delete;
    _bstr_t& operator=(const _bstr_t&) = delete;
    ~_bstr_t() {
        if (m_s) SysFreeString(m_s);
    }

    // A null string reads as the empty text.
    operator const wchar_t*() const { return BstrText(m_s); }
};

// Wisp.RegExp's parts: a compiled pattern (regexp_pattern.cpp), the object
// a script holds (regexp.cpp) and the collections Execute hands out
// (regexp_matches.cpp).
//
// Text is wide, one character per wchar_t, so every position and length is
// counted in the characters Len, Mid and InStr count.
#pragma once

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "wispobjects.h"

namespace regexp {

const wchar_t kSource[] = L"RegExp";

// Script errors of regular expressions, numbered as users of the language
// know them.
enum : WORD {
    kSyntax = 5017,           // "Syntax error in regular expression"
    kQuantifier = 5018,       // "Unexpected quantifier"
    kBracket = 5019,          // "Expected ']' in regular expression"
    kParenthesis = 5020,      // "Expected ')' in regular expression"
    kRange = 5021,            // "Invalid range in character set"
    kTooComplex = 5022,       // a match that runs past the limits
};

// Where a pattern matched: the whole match and each group, as [begin, end)
// in characters; a group that took no part has begin == kUnset.
struct Found {
    static constexpr size_t kUnset = static_cast<size_t>(-1);
    size_t begin = 0, end = 0;
    std::vector<std::pair<size_t, size_t>> groups;  // group 1 first
};

// A pattern compiled with its options. Read-only once made; an operation
// in progress keeps the one it started with, whatever the script changes.
class Pattern {
public:
    ~Pattern();

    // Compiles; on failure null, with the error's number and text.
    static std::shared_ptr<Pattern> compile(const std::wstring& text, bool ignore_case,
                                            bool multiline, WORD* code, const wchar_t** message);

    enum Outcome { MATCHED, NO_MATCH, TOO_COMPLEX };
    // The first match starting at or after `from` in subject.
    Outcome find(const std::wstring& subject, size_t from, Found* out) const;
    size_t groups() const { return m_groups; }

private:
    Pattern() = default;
    struct Parts;
    Parts* m_parts = nullptr;
    size_t m_groups = 0;
};

// Walks the matches of a pattern over a text as Execute, Replace and Test
// do: one match unless global; an empty match moves the next search one
// character on, so that every position is tried once.
class Walk {
public:
    Walk(const Pattern& pattern, const std::wstring& subject, bool global)
        : m_pattern(pattern), m_subject(subject), m_global(global) {}
    // The next match; NO_MATCH when there is none left.
    Pattern::Outcome next(Found* out);

private:
    const Pattern& m_pattern;
    const std::wstring& m_subject;
    bool m_global;
    size_t m_from = 0;
    bool m_done = false;
};

// A text as a value, whole (a copy through a C string would end at a zero
// character).
inline _variant_t Text(const std::wstring& s) {
    _variant_t v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
    if (!v.bstrVal) throw std::bad_alloc();
    return v;
}

// The failure of a call whose match ran past the limits.
HRESULT TooComplex(const dispatch::Call& c);

// A Matches collection over what Execute found (the object takes a copy).
IDispatch* NewMatches(const std::wstring& subject, const std::vector<Found>& found);

}  // namespace regexp

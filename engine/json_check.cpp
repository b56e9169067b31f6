// A strict check of JSON text, apart from the reader: the reader keeps
// whatever it can make of a text (a literal's text is the script's own), while
// a text assigned at run time must be JSON or the assignment fails.
//
// The check walks the text once with its own stack of open brackets, so a
// text nested however deep costs no C++ stack; how deep a value may nest is
// the reader's rule.
#include "json_check.h"

#include <cwchar>
#include <cwctype>
#include <vector>

namespace {

class Checker {
public:
    explicit Checker(const wchar_t* text) : p(text) {}

    // One value, then the end of the text.
    bool whole() {
        if (!value()) return false;
        blanks();
        return *p == 0;
    }

    // The contents of an object or an array up to the end of the text.
    bool contents(wchar_t open) {
        blanks();
        if (*p == 0) return true;
        m_open.push_back(open);
        if (!(open == L'{' ? member() : value())) return false;
        for (;;) {
            blanks();
            if (m_open.size() == 1) {  // between the top-level members or elements
                if (*p == 0) return true;
                if (*p != L',') return false;
            }
            if (!next_in_container()) return false;
        }
    }

private:
    const wchar_t* p;
    std::vector<wchar_t> m_open;  // brackets opened and not yet closed

    void blanks() {
        while (*p == L' ' || *p == L'\t' || *p == L'\n' || *p == L'\r') ++p;
    }

    bool literal(const wchar_t* word) {
        size_t n = wcslen(word);
        if (wcsncmp(p, word, n) != 0) return false;
        p += n;
        return true;
    }

    static bool digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

    bool number() {
        if (*p == L'-') ++p;
        if (*p == L'0') {
            ++p;
        } else if (digit(*p)) {
            while (digit(*p)) ++p;
        } else {
            return false;
        }
        if (*p == L'.') {
            ++p;
            if (!digit(*p)) return false;
            while (digit(*p)) ++p;
        }
        if (*p == L'e' || *p == L'E') {
            ++p;
            if (*p == L'+' || *p == L'-') ++p;
            if (!digit(*p)) return false;
            while (digit(*p)) ++p;
        }
        return true;
    }

    bool string() {
        if (*p != L'"') return false;
        for (++p; *p != L'"'; ++p) {
            if (*p == 0 || static_cast<unsigned>(*p) < 0x20) return false;
            if (*p != L'\\') continue;
            ++p;
            if (*p == L'u') {
                for (int i = 0; i < 4; i++)
                    if (!iswxdigit(*++p)) return false;
            } else if (!*p || !wcschr(L"\"\\/bfnrt", *p)) {
                return false;
            }
        }
        ++p;
        return true;
    }

    bool member() {
        blanks();
        if (!string()) return false;
        blanks();
        if (*p != L':') return false;
        ++p;
        return value();
    }

    // A value; an object or array opened here is finished by the loop,
    // which reads its members or elements until its bracket closes.
    bool value() {
        const size_t depth = m_open.size();
        if (!scalar_or_open()) return false;
        while (m_open.size() > depth) {
            blanks();
            if (!next_in_container()) return false;
        }
        return true;
    }

    // One scalar, or an opening bracket (with its first member or element
    // when it is not empty).
    bool scalar_or_open() {
        blanks();
        switch (*p) {
        case L'{':
            ++p;
            blanks();
            if (*p == L'}') return ++p, true;
            m_open.push_back(L'{');
            return member_start();
        case L'[':
            ++p;
            blanks();
            if (*p == L']') return ++p, true;
            m_open.push_back(L'[');
            return scalar_or_open();
        case L'"':
            return string();
        case L't':
            return literal(L"true");
        case L'f':
            return literal(L"false");
        case L'n':
            return literal(L"null");
        default:
            return number();
        }
    }

    // The key and ":" of a member, then the start of its value.
    bool member_start() {
        blanks();
        if (!string()) return false;
        blanks();
        if (*p != L':') return false;
        ++p;
        return scalar_or_open();
    }

    // After a member or element: "," and the start of the next one, or the
    // closing bracket of the innermost open container.
    bool next_in_container() {
        const wchar_t open = m_open.back();
        if (*p == L',') {
            ++p;
            return open == L'{' ? member_start() : scalar_or_open();
        }
        if (*p != (open == L'{' ? L'}' : L']')) return false;
        ++p;
        m_open.pop_back();
        return true;
    }
};

}  // namespace

bool json_well_formed(const wchar_t* text, wchar_t open) {
    const wchar_t* p = text;
    while (*p == L' ' || *p == L'\t' || *p == L'\n' || *p == L'\r') ++p;
    if (*p == open) return Checker(text).whole();
    return Checker(text).contents(open);
}

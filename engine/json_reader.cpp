// The forgiving JSON reader. It walks the text once, picks out strings,
// numbers, the words true, false and null, and nested objects and arrays, and
// steps over every other character, so stray text between values is ignored.
// Where each nested object or array ends is found beforehand, in one pass
// over the whole text.
#include <locale.h>

#include <algorithm>
#include <cwchar>
#include <utility>
#include <vector>

#include "json.h"

namespace {

int hex_digit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

enum class Found {
    nothing,  // no value starts at the cursor
    value,    // a value was read
    cut,      // the text ended inside a string, or the value nests too deep; nothing was read
};

// Reads the string whose opening quote is at the cursor and moves past its
// closing quote. False when the text ends first (the cursor is then at the end).
bool read_string(const wchar_t*& p, const wchar_t* end, std::wstring& out) {
    for (++p; p != end && *p != L'"'; ++p) {
        if (*p != L'\\') {
            out += *p;
            continue;
        }
        if (++p == end) return false;
        switch (*p) {
        case L'b': out += L'\b'; break;
        case L'f': out += L'\f'; break;
        case L'n': out += L'\n'; break;
        case L'r': out += L'\r'; break;
        case L't': out += L'\t'; break;
        case L'u': {
            // Up to four hexadecimal digits; the escape ends early at anything
            // else (the character at `end` is a bracket or the terminator).
            wchar_t code = 0;
            for (int i = 0, d; i < 4 && (d = hex_digit(p[1])) >= 0; i++, p++) code = code * 16 + d;
            // Text inside the system is UTF-32: a surrogate pair written as
            // two escapes becomes the one character it encodes.
            if (!out.empty() && code >= 0xDC00 && code <= 0xDFFF && out.back() >= 0xD800 &&
                out.back() <= 0xDBFF)
                out.back() = 0x10000 + ((out.back() - 0xD800) << 10) + (code - 0xDC00);
            else
                out += code;
            break;
        }
        default: out += *p; break;  // a quote, a backslash, "/" or any other stands for itself
        }
    }
    if (p == end) return false;
    ++p;
    return true;
}

// wcstod reads the decimal point of the process locale, while JSON numbers
// always use "."; the C locale is installed for this thread around the call.
double read_double(const wchar_t* p, wchar_t** end) {
    static const locale_t c_numeric = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    locale_t previous = uselocale(c_numeric);
    double d = wcstod(p, end);
    uselocale(previous);
    return d;
}

// A number: the integer part as a signed decimal; when a fraction or an
// exponent follows, the whole number again as a double. A sign without digits
// is no number.
Found read_number(const wchar_t*& p, VARIANT& out) {
    wchar_t* end;
    long long n = wcstoll(p, &end, 10);
    if (end == p) return Found::nothing;
    if (*end == L'.' || *end == L'e' || *end == L'E') {
        out.vt = VT_R8;
        out.dblVal = read_double(p, &end);
    } else {
        out.vt = VT_I8;
        out.llVal = n;
    }
    p = end;
    return Found::value;
}

Found read_keyword(const wchar_t*& p, VARIANT& out) {
    if (wcsncmp(p, L"true", 4) == 0 || wcsncmp(p, L"false", 5) == 0) {
        out.vt = VT_BOOL;
        out.boolVal = *p == L't' ? VARIANT_TRUE : VARIANT_FALSE;
        p += *p == L't' ? 4 : 5;
        return Found::value;
    }
    if (wcsncmp(p, L"null", 4) == 0) {
        out.vt = VT_NULL;
        p += 4;
        return Found::value;
    }
    return Found::nothing;
}

// Where each object and array of a text closes. One pass over the whole text
// pairs every opening bracket outside strings with its closing one, counting
// only its own kind (a "]" never closes a "{"); one that never closes is
// paired with the end of the text. Strings are skipped whole (escapes
// included): a key or text holding a bracket would otherwise end the nested
// value early, and what the writer wrote would not read back.
//
// The reader meets strings exactly where this pass does, so every bracket it
// reaches outside a string has its pair here, and a nested value's content is
// read in place up to its close instead of as a copy of the rest of the text.
class Closes {
public:
    Closes(const wchar_t* text, const wchar_t* end) {
        std::vector<size_t> braces, brackets;  // the pairs still open, innermost last
        for (const wchar_t* p = text; p < end; p++) {
            const wchar_t c = *p;
            if (c == L'"') {
                for (p++; p < end && *p != L'"'; p++)
                    if (*p == L'\\' && p + 1 < end) p++;
                if (p == end) break;
            } else if (c == L'{' || c == L'[') {
                (c == L'{' ? braces : brackets).push_back(m_pairs.size());
                m_pairs.emplace_back(p, end);
            } else if (c == L'}' || c == L']') {
                std::vector<size_t>& open = c == L'}' ? braces : brackets;
                if (open.empty()) continue;
                m_pairs[open.back()].second = p;
                open.pop_back();
            }
        }
    }

    // The close of the bracket at `open` as seen from inside a value that
    // ends at `end`: a close beyond it does not count.
    const wchar_t* of(const wchar_t* open, const wchar_t* end) const {
        auto it = std::lower_bound(m_pairs.begin(), m_pairs.end(), open,
                                   [](const pair_t& pair, const wchar_t* p) { return pair.first < p; });
        if (it == m_pairs.end() || it->first != open) return end;
        return it->second < end ? it->second : end;
    }

private:
    typedef std::pair<const wchar_t*, const wchar_t*> pair_t;
    std::vector<pair_t> m_pairs;  // opening bracket and its close, in text order
};

// Reads one text into an object or array and the values nested in it. Each
// nested object or array is read by a call of its own, so nesting deeper
// than kJsonMaxDepth levels (the outer object or array being level 1) stops
// the read there: what was read before stays, as when the text is cut off.
class Reader {
public:
    Reader(const wchar_t* text, const wchar_t* end) : m_closes(text, end) {}

    bool content(JSONObject& object, const wchar_t* p, const wchar_t* end);
    bool content(JSONArray& array, const wchar_t* p, const wchar_t* end);

private:
    Found value(const wchar_t*& p, const wchar_t* end, VARIANT& out, bool& complete);
    template <class T>
    Found nested(const wchar_t*& p, const wchar_t* end, VARIANT& out, bool& complete);

    Closes m_closes;
    int m_depth = 1;          // the level of the content being read
    bool m_too_deep = false;  // a value nested too deep stopped the read
};

// A nested object or array, read up to its close. One that never closes is
// read up to the end of the text and kept as far as it goes; `complete` then
// turns false, as it does when the nested text itself was cut off.
template <class T>
Found Reader::nested(const wchar_t*& p, const wchar_t* end, VARIANT& out, bool& complete) {
    if (m_depth >= kJsonMaxDepth) {
        m_too_deep = true;
        return Found::cut;
    }
    const wchar_t* close = m_closes.of(p, end);
    T* made = new T(L"");
    out.vt = VT_DISPATCH;
    out.pdispVal = made;
    ++m_depth;
    if (!content(*made, p + 1, close) || close == end) complete = false;
    --m_depth;
    if (m_too_deep) return Found::cut;
    p = close == end ? close : close + 1;
    return Found::value;
}

// Any value starting at the cursor, read into `out` (empty on entry).
Found Reader::value(const wchar_t*& p, const wchar_t* end, VARIANT& out, bool& complete) {
    switch (*p) {
    case L'"': {
        std::wstring s;
        if (!read_string(p, end, s)) return Found::cut;
        out.vt = VT_BSTR;
        out.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
        return Found::value;
    }
    case L'{': return nested<JSONObject>(p, end, out, complete);
    case L'[': return nested<JSONArray>(p, end, out, complete);
    case L'+':
    case L'-':
    case L'0': case L'1': case L'2': case L'3': case L'4':
    case L'5': case L'6': case L'7': case L'8': case L'9':
        return read_number(p, out);
    default: return read_keyword(p, out);
    }
}

// Reads members up to the closing brace or the end. A key waits for its
// value in `pv`; a repeated key reuses its entry, so the last value wins.
bool Reader::content(JSONObject& object, const wchar_t* p, const wchar_t* end) {
    bool complete = true;
    _variant_t* pv = nullptr;
    while (p != end && *p != L'}') {
        if (*p == L'"' && !pv) {
            std::wstring key;
            if (!read_string(p, end, key)) return false;
            pv = &object.m_map[key];
            continue;
        }
        if (pv && *p != L':' && *p != L',') {
            _variant_t v;
            Found f = value(p, end, v, complete);
            if (f == Found::cut) return false;
            if (f == Found::value) {
                pv->Attach(v);
                pv = nullptr;
                continue;
            }
        }
        ++p;
    }
    return complete;
}

bool Reader::content(JSONArray& array, const wchar_t* p, const wchar_t* end) {
    bool complete = true;
    while (p != end && *p != L']') {
        _variant_t v;
        Found f = value(p, end, v, complete);
        if (f == Found::cut) return false;
        if (f == Found::value) array.m_vec.push_back(std::move(v));
        else ++p;
    }
    return complete;
}

// White space before an outer bracket; the bracket itself decides whether the
// text replaces the content or adds to it.
const wchar_t* skip_blanks(const wchar_t* p) {
    while (*p == L' ' || *p == L'\t' || *p == L'\n') p++;
    return p;
}

}  // namespace

JSONObject::JSONObject(const wchar_t* json) { read_content(json); }

bool JSONObject::from(const wchar_t* json) {
    const wchar_t* p = skip_blanks(json ? json : L"");
    if (*p == L'{') {
        m_map.clear();
        m_pvLast = nullptr;
        ++p;
    }
    return read_content(p);
}

bool JSONObject::read_content(const wchar_t* text) {
    if (!text) return true;
    const wchar_t* end = text + wcslen(text);
    return Reader(text, end).content(*this, text, end);
}

JSONArray::JSONArray(const wchar_t* json) { read_content(json); }

bool JSONArray::from(const wchar_t* json) {
    const wchar_t* p = skip_blanks(json ? json : L"");
    if (*p == L'[') {
        m_vec.clear();
        ++p;
    }
    return read_content(p);
}

bool JSONArray::read_content(const wchar_t* text) {
    if (!text) return true;
    const wchar_t* end = text + wcslen(text);
    return Reader(text, end).content(*this, text, end);
}

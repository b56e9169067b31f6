// The forgiving JSON reader. It walks the text once, picks out strings,
// numbers, the words true, false and null, and nested objects and arrays, and
// steps over every other character, so stray text between values is ignored.
#include <locale.h>
#include <cwchar>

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
    cut,      // the text ended inside a string; nothing was read
};

// Reads the string whose opening quote is at the cursor and moves past its
// closing quote. False when the text ends first (the cursor is then at the end).
bool read_string(const wchar_t*& p, std::wstring& out) {
    ++p;
    while (*p != L'"') {
        if (*p == 0) return false;
        if (*p != L'\\') {
            out += *p++;
            continue;
        }
        ++p;
        switch (*p) {
        case 0: return false;
        case L'b': out += L'\b'; break;
        case L'f': out += L'\f'; break;
        case L'n': out += L'\n'; break;
        case L'r': out += L'\r'; break;
        case L't': out += L'\t'; break;
        case L'u': {
            // Up to four hexadecimal digits; the escape ends early at anything else.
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
        ++p;
    }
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

// The closing character that matches the opening one at the cursor, counting
// only that pair; the end of the text when it never comes. Strings are
// skipped whole (escapes included): a key or text holding a bracket would
// otherwise end the nested value early, and what the writer wrote would not
// read back.
const wchar_t* find_close(const wchar_t* p) {
    wchar_t open = *p, close = open == L'{' ? L'}' : L']';
    int depth = 0;
    for (; *p; p++) {
        if (*p == L'"') {
            for (p++; *p && *p != L'"'; p++)
                if (*p == L'\\' && p[1]) p++;
            if (!*p) break;
        } else if (*p == open) {
            depth++;
        } else if (*p == close && --depth == 0) {
            break;
        }
    }
    return p;
}

// A nested object or array. One that never closes is read from the text up
// to the end and kept as far as it goes; `complete` then turns false, as it
// does when the nested text itself was cut off.
template <class T>
Found read_nested(const wchar_t*& p, VARIANT& out, bool& complete) {
    const wchar_t* close = find_close(p);
    std::wstring inner(p + 1, close);
    T* nested = new T(L"");
    if (!nested->read_content(inner.c_str()) || *close == 0) complete = false;
    out.vt = VT_DISPATCH;
    out.pdispVal = nested;
    p = *close ? close + 1 : close;
    return Found::value;
}

// Any value starting at the cursor, read into `out` (empty on entry).
Found read_value(const wchar_t*& p, VARIANT& out, bool& complete) {
    switch (*p) {
    case L'"': {
        std::wstring s;
        if (!read_string(p, s)) return Found::cut;
        out.vt = VT_BSTR;
        out.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
        return Found::value;
    }
    case L'{': return read_nested<JSONObject>(p, out, complete);
    case L'[': return read_nested<JSONArray>(p, out, complete);
    case L'+':
    case L'-':
    case L'0': case L'1': case L'2': case L'3': case L'4':
    case L'5': case L'6': case L'7': case L'8': case L'9':
        return read_number(p, out);
    default: return read_keyword(p, out);
    }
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

// Reads members up to the closing brace or the end of the text. A key waits
// for its value in `pv`; a repeated key reuses its entry, so the last value wins.
bool JSONObject::read_content(const wchar_t* p) {
    if (!p) return true;
    bool complete = true;
    _variant_t* pv = nullptr;
    while (*p && *p != L'}') {
        if (*p == L'"' && !pv) {
            std::wstring key;
            if (!read_string(p, key)) return false;
            pv = &m_map[key];
            continue;
        }
        if (pv && *p != L':' && *p != L',') {
            _variant_t v;
            Found f = read_value(p, v, complete);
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

JSONArray::JSONArray(const wchar_t* json) { read_content(json); }

bool JSONArray::from(const wchar_t* json) {
    const wchar_t* p = skip_blanks(json ? json : L"");
    if (*p == L'[') {
        m_vec.clear();
        ++p;
    }
    return read_content(p);
}

bool JSONArray::read_content(const wchar_t* p) {
    if (!p) return true;
    bool complete = true;
    while (*p && *p != L']') {
        _variant_t v;
        Found f = read_value(p, v, complete);
        if (f == Found::cut) return false;
        if (f == Found::value) m_vec.push_back(std::move(v));
        else ++p;
    }
    return complete;
}

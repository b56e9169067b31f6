// The JSON writer: the text form of objects and arrays, which is also their
// default value.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cwchar>
#include <new>
#include <string_view>

#include "json.h"

namespace {

// The text becomes one string, so it may not grow past the cap on one
// string (blocks.h): `add` more characters are refused before they are
// written, the way the string itself would be.
void make_room(const std::wstring& out, size_t add) {
    const size_t most = MaxStringLen();
    if (out.size() > most || add > most - out.size()) throw std::bad_alloc();
}

// The escape JSON requires for `c`, or null when `c` stands for itself.
const wchar_t* escape(wchar_t c, wchar_t (&code)[8]) {
    switch (c) {
    case L'"': return L"\\\"";
    case L'\\': return L"\\\\";
    case L'\b': return L"\\b";
    case L'\f': return L"\\f";
    case L'\n': return L"\\n";
    case L'\r': return L"\\r";
    case L'\t': return L"\\t";
    default:
        if (static_cast<unsigned>(c) >= 32) return nullptr;
        swprintf(code, 8, L"\\u%04x", static_cast<unsigned>(c));
        return code;
    }
}

// Appends `text` as it is.
void write_bare(std::wstring& out, std::wstring_view text) {
    make_room(out, text.size());
    out += text;
}

// Appends `text` between double quotes, escaped as JSON requires.
void write_quoted(std::wstring& out, std::wstring_view text) {
    wchar_t code[8];
    // Escaping at most sextuples the text; only a text that might not fit
    // is measured exactly.
    if (out.size() + 6 * text.size() + 2 > MaxStringLen()) {
        size_t n = 2;
        for (wchar_t c : text) {
            const wchar_t* e = escape(c, code);
            n += e ? wcslen(e) : 1;
        }
        make_room(out, n);
    }
    out += L'"';
    for (wchar_t c : text) {
        const wchar_t* e = escape(c, code);
        if (e)
            out += e;
        else
            out += c;
    }
    out += L'"';
}

// Doubles are written in the shortest form that reads back as the same
// number (1000.0 as 1000, 0.1 as 0.1), independent of the process locale;
// written again after reading back, the text stays the same.
// JSON has no infinity or NaN; they are written as null.
void write_double(std::wstring& out, double d) {
    if (!std::isfinite(d)) {
        out += L"null";
        return;
    }
    // Negative zero keeps its fraction: "-0" would read back as the integer 0.
    if (d == 0 && std::signbit(d)) {
        out += L"-0.0";
        return;
    }
    char text[32];
    char* end = std::to_chars(text, text + sizeof text, d).ptr;
    // Digits alone read back as an integer; beyond the integers' range that
    // would clamp, so such a number keeps an exponent.
    if (std::fabs(d) >= 9223372036854775808.0 && std::find_if(text, end, [](char c) {
            return c == '.' || c == 'e';
        }) == end)
        end = std::to_chars(text, text + sizeof text, d, std::chars_format::scientific).ptr;
    out.append(text, end);
}

// Tracks how deep the writer is on this thread. A nested object or array is
// written by its own to(), reached through its default member, so the
// levels count the calls in progress; a level past kJsonMaxDepth refuses,
// and every level above it then fails too instead of writing the nested
// value as unknown.
thread_local int t_depth = 0;
thread_local bool t_too_deep = false;

// Marks an object as being written for as long as the writer is inside it,
// and counts the level.
class Writing {
public:
    explicit Writing(bool& flag) : m_flag(flag) {
        m_flag = true;
        if (++t_depth > kJsonMaxDepth) t_too_deep = true;
    }
    ~Writing() {
        m_flag = false;
        if (--t_depth == 0) t_too_deep = false;
    }
    bool too_deep() const { return t_too_deep; }

private:
    bool& m_flag;
};

// One value. Numbers and objects (a nested JSON value converts to its own
// text through its default member) are written bare, everything else that
// converts to a string in quotes. False when a value nested inside it is
// too deep to write.
bool write_value(std::wstring& out, const VARIANT& v) {
    switch (v.vt) {
    case VT_BOOL: out += v.boolVal == VARIANT_TRUE ? L"true" : L"false"; return true;
    case VT_NULL: out += L"null"; return true;
    case VT_R8: write_double(out, v.dblVal); return true;
    // Written from the value itself: a copy would end at an embedded zero.
    case VT_BSTR: write_quoted(out, {BstrText(v.bstrVal), SysStringLen(v.bstrVal)}); return true;
    default: break;
    }
    _variant_t text;
    HRESULT hr = VariantChangeType(&text, &v, 0, VT_BSTR);
    if (t_too_deep) return false;
    // Memory that ran out below ends the whole text, not just this value.
    if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
    if (hr < 0) {
        write_quoted(out, L"[Unknown Value]");
        return true;
    }
    std::wstring_view s(BstrText(text.bstrVal), SysStringLen(text.bstrVal));
    if (v.vt == VT_I8 || v.vt == VT_DISPATCH)
        write_bare(out, s);
    else
        write_quoted(out, s);
    return true;
}

}  // namespace

std::wstring JSONObject::to() {
    Writing writing(m_writing);
    if (writing.too_deep()) return std::wstring();
    std::wstring out = L"{";
    for (const auto& entry : m_map) {
        if (out.size() > 1) out += L',';
        write_quoted(out, entry.first);
        out += L':';
        if (!write_value(out, entry.second)) return std::wstring();
    }
    return out + L"}";
}

std::wstring JSONArray::to() {
    Writing writing(m_writing);
    if (writing.too_deep()) return std::wstring();
    std::wstring out = L"[";
    for (const auto& element : m_vec) {
        if (out.size() > 1) out += L',';
        if (!write_value(out, element)) return std::wstring();
    }
    return out + L"]";
}

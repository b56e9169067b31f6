// The JSON writer: the text form of objects and arrays, which is also their
// default value.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cwchar>
#include <string_view>

#include "json.h"

namespace {

// Appends `s` between double quotes, escaped as JSON requires.
void write_quoted(std::wstring& out, std::wstring_view text) {
    out += L'"';
    for (wchar_t c : text) {
        switch (c) {
        case L'"': out += L"\\\""; break;
        case L'\\': out += L"\\\\"; break;
        case L'\b': out += L"\\b"; break;
        case L'\f': out += L"\\f"; break;
        case L'\n': out += L"\\n"; break;
        case L'\r': out += L"\\r"; break;
        case L'\t': out += L"\\t"; break;
        default:
            if (static_cast<unsigned>(c) < 32) {
                wchar_t code[8];
                swprintf(code, 8, L"\\u%04x", static_cast<unsigned>(c));
                out += code;
            } else {
                out += c;
            }
        }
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

// One value. Numbers and objects (a nested JSON value converts to its own
// text through its default member) are written bare, everything else that
// converts to a string in quotes.
void write_value(std::wstring& out, const VARIANT& v) {
    switch (v.vt) {
    case VT_BOOL: out += v.boolVal == VARIANT_TRUE ? L"true" : L"false"; return;
    case VT_NULL: out += L"null"; return;
    case VT_R8: write_double(out, v.dblVal); return;
    // Written from the value itself: a copy would end at an embedded zero.
    case VT_BSTR: write_quoted(out, {BstrText(v.bstrVal), SysStringLen(v.bstrVal)}); return;
    default: break;
    }
    _variant_t text;
    if (VariantChangeType(&text, &v, 0, VT_BSTR) < 0) {
        write_quoted(out, L"[Unknown Value]");
        return;
    }
    std::wstring_view s(BstrText(text.bstrVal), SysStringLen(text.bstrVal));
    if (v.vt == VT_I8 || v.vt == VT_DISPATCH)
        out += s;
    else
        write_quoted(out, s);
}

// Marks an object as being written for as long as the writer is inside it.
class Writing {
public:
    explicit Writing(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Writing() { m_flag = false; }

private:
    bool& m_flag;
};

}  // namespace

std::wstring JSONObject::to() {
    Writing writing(m_writing);
    std::wstring out = L"{";
    for (const auto& entry : m_map) {
        if (out.size() > 1) out += L',';
        write_quoted(out, entry.first);
        out += L':';
        write_value(out, entry.second);
    }
    return out + L"}";
}

std::wstring JSONArray::to() {
    Writing writing(m_writing);
    std::wstring out = L"[";
    for (const auto& element : m_vec) {
        if (out.size() > 1) out += L',';
        write_value(out, element);
    }
    return out + L"]";
}

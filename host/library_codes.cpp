// Character codes and the %-escaped form of text: Chr, Asc, Escape,
// Unescape.
#include <cwchar>
#include <string>

#include "library.h"

using namespace vbs;

// Chr(n): the one character of code n, for codes 0-255 (the same code
// points as ChrW gives them).
VBS_HANDLER(Chr) {
    VBS_ARGS("n");
    const VARIANT* n = arg(dp, 1);
    if (n->vt != VT_I8 || n->llVal < 0 || n->llVal > 255) return E_INVALIDARG;
    wchar_t c = static_cast<wchar_t>(n->llVal);
    put_bstr(result, &c, 1);
    return S_OK;
}

// Asc(s): the code of the first character; the empty text has none.
VBS_HANDLER(Asc) {
    VBS_ARGS("s");
    const VARIANT* s = arg(dp, 1);
    if (s->vt != VT_BSTR || len(s) == 0) return E_INVALIDARG;
    put_i8(result, static_cast<uint32_t>(text(s)[0]));
    return S_OK;
}

namespace {

// Letters, digits and @*_+-./ stand for themselves in escaped text.
bool plain(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
           (c != 0 && wcschr(L"@*_+-./", c));
}

int hex_digit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return -1;
}

// The value of n hex digits at p, or -1 when they are not all hex digits
// (the text ends at its terminator, so a short tail is caught too).
long hex_value(const wchar_t* p, int n) {
    long v = 0;
    for (int i = 0; i < n; i++) {
        int d = hex_digit(p[i]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

}  // namespace

// Escape(s): every other character as %XX (codes below 256) or %uXXXX
// (codes up to FFFF); codes beyond that as %u of each half of their UTF-16
// pair.
VBS_HANDLER(Escape) {
    VBS_ARGS("s");
    const VARIANT* s = arg(dp, 1);
    if (s->vt != VT_BSTR) return E_INVALIDARG;
    std::wstring out;
    wchar_t buf[16];
    for (size_t i = 0; i < len(s); i++) {
        uint32_t c = static_cast<uint32_t>(text(s)[i]);
        if (plain(static_cast<wchar_t>(c))) {
            out += static_cast<wchar_t>(c);
        } else if (c < 256) {
            swprintf(buf, 16, L"%%%02X", c);
            out += buf;
        } else if (c < 0x10000) {
            swprintf(buf, 16, L"%%u%04X", c);
            out += buf;
        } else {
            c -= 0x10000;
            swprintf(buf, 16, L"%%u%04X%%u%04X", 0xD800 + (c >> 10), 0xDC00 + (c & 0x3FF));
            out += buf;
        }
    }
    put_bstr(result, out.data(), out.size());
    return S_OK;
}

// Unescape(s): %XX and %uXXXX become their characters (a UTF-16 pair one
// character); a % not followed by such digits stays as it is.
VBS_HANDLER(Unescape) {
    VBS_ARGS("s");
    const VARIANT* s = arg(dp, 1);
    if (s->vt != VT_BSTR) return E_INVALIDARG;
    const wchar_t* t = text(s);
    const size_t n = len(s);
    std::wstring out;
    for (size_t i = 0; i < n; i++) {
        long v = -1;
        size_t used = 0;
        if (t[i] == L'%' && i + 5 < n && (t[i + 1] == L'u' || t[i + 1] == L'U') &&
            (v = hex_value(t + i + 2, 4)) >= 0) {
            used = 6;
        } else if (t[i] == L'%' && i + 2 < n && (v = hex_value(t + i + 1, 2)) >= 0) {
            used = 3;
        }
        if (!used) {
            out += t[i];
            continue;
        }
        out += static_cast<wchar_t>(v);
        i += used - 1;
        // A high half followed by a low half is one character.
        const size_t k = out.size();
        if (k >= 2 && out[k - 2] >= 0xD800 && out[k - 2] < 0xDC00 && out[k - 1] >= 0xDC00 &&
            out[k - 1] < 0xE000) {
            wchar_t c = static_cast<wchar_t>(0x10000 + ((out[k - 2] - 0xD800) << 10) + (out[k - 1] - 0xDC00));
            out.resize(k - 2);
            out += c;
        }
    }
    put_bstr(result, out.data(), out.size());
    return S_OK;
}

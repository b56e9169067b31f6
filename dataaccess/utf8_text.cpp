// UTF-8 for data: every character kept, malformed bytes replaced.
#include "values.h"

// Each wchar_t is taken as one whole code point, so the two halves of a surrogate pair each become
// U+FFFD. U+00E9 gives 0xC0|0xE9>>6 = 0xC3, then 0x80|0x29 = 0xA9.
std::string Utf8Of(const wchar_t* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        unsigned long ch = static_cast<unsigned long>(text[i]);
        // A surrogate or a value past U+10FFFF has no UTF-8 form.
        if ((ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) ch = 0xFFFD;
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else if (ch < 0x800) {
            out += static_cast<char>(0xC0 | ch >> 6);
            out += static_cast<char>(0x80 | (ch & 0x3F));
        } else if (ch < 0x10000) {
            out += static_cast<char>(0xE0 | ch >> 12);
            out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | ch >> 18);
            out += static_cast<char>(0x80 | (ch >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return out;
}

std::string Utf8Of(const std::wstring& text) { return Utf8Of(text.data(), text.size()); }

std::wstring WideOf(const char* bytes, size_t length) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes);
    std::wstring out;
    out.reserve(length);
    size_t i = 0;
    while (i < length) {
        unsigned char b = s[i];
        // Bytes 0x80–0xC1 (continuation bytes or overlong two-byte leads) and 0xF5–0xFF cannot
        // start a sequence.
        size_t len = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3
                   : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        if (len == 0) {
            out += L'\xFFFD';
            ++i;
            continue;
        }
        // 0x7F >> len keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four.
        unsigned long ch = len == 1 ? b : b & (0x7F >> len);
        size_t k = 1;
        for (; k < len && i + k < length && (s[i + k] & 0xC0) == 0x80; ++k) ch = ch << 6 | (s[i + k] & 0x3F);
        // Rejects a cut-short sequence, an overlong form, a surrogate, or a value past U+10FFFF.
        // F4 90 80 80 decodes to 0x110000 and is rejected.
        const bool whole = k == len && !(len == 3 && (ch < 0x800 || (ch >= 0xD800 && ch <= 0xDFFF))) &&
                           !(len == 4 && (ch < 0x10000 || ch > 0x10FFFF));
        out += whole ? static_cast<wchar_t>(ch) : L'\xFFFD';
        // On failure only the bytes read so far are skipped. E2 82 41 gives one U+FFFD followed by
        // 'A'.
        i += whole ? len : k;
    }
    return out;
}

_variant_t TextValue(const char* bytes, size_t length) {
    // A string past the thread's cap, or beyond memory, throws
    // std::bad_alloc; the object's call turns it into a failure.
    const std::wstring text = WideOf(bytes, length);
    _variant_t v;
    // The length is passed, so NULs inside the text stay.
    v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    v.vt = VT_BSTR;
    return v;
}

// UTF-8 <-> UTF-32. The decoder accepts only well-formed UTF-8: each
// character in its shortest form, no surrogates (U+D800 to U+DFFF, which
// stand for nothing on their own in UTF-32) and nothing above U+10FFFF.
#include "utf8.h"

size_t utf8_wchar(wchar_t* out, size_t outc, const char* in, CarriageReturns cr) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(in);
    size_t n = 0;
    while (*p && (outc == 0 || n < outc - 1)) {
        unsigned c = *p++;
        // CR LF becomes LF; a lone CR disappears or stays, as asked.
        if (c == '\r' && (cr == CarriageReturns::dropped || *p == '\n')) continue;
        int more;
        unsigned least;  // the smallest character that needs this many bytes
        if (c < 0x80) {
            more = 0, least = 0;
        } else if ((c & 0xE0) == 0xC0) {
            c &= 0x1F, more = 1, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            c &= 0x0F, more = 2, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            c &= 0x07, more = 3, least = 0x10000;
        } else {
            return 0;
        }
        for (; more > 0; more--) {
            if ((*p & 0xC0) != 0x80) return 0;  // also catches the end of the text
            c = c << 6 | (*p++ & 0x3F);
        }
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
        if (outc) out[n] = static_cast<wchar_t>(c);
        n++;
    }
    if (outc) out[n] = 0;
    return n + 1;
}

size_t wchar_utf8(char* out, size_t outc, const wchar_t* in) {
    size_t written = 0, needed = 0;
    bool cut = false;
    for (; *in; in++) {
        unsigned long c = static_cast<unsigned long>(*in);
        unsigned char b[4];
        size_t len;
        if (c < 0x80) {
            b[0] = static_cast<unsigned char>(c), len = 1;
        } else if (c < 0x800) {
            b[0] = static_cast<unsigned char>(0xC0 | c >> 6);
            b[1] = static_cast<unsigned char>(0x80 | (c & 0x3F)), len = 2;
        } else if (c < 0x10000) {
            b[0] = static_cast<unsigned char>(0xE0 | c >> 12);
            b[1] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
            b[2] = static_cast<unsigned char>(0x80 | (c & 0x3F)), len = 3;
        } else {
            b[0] = static_cast<unsigned char>(0xF0 | c >> 18);
            b[1] = static_cast<unsigned char>(0x80 | (c >> 12 & 0x3F));
            b[2] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
            b[3] = static_cast<unsigned char>(0x80 | (c & 0x3F)), len = 4;
        }
        if (outc && !cut) {
            if (written + len > outc - 1) {  // keep room for the terminator
                cut = true;
            } else {
                for (size_t i = 0; i < len; i++) out[written + i] = static_cast<char>(b[i]);
                written += len;
            }
        }
        needed += len;
    }
    if (outc) out[written] = 0;
    // A cut text reports the size it needs, which is more than outc.
    return needed + 1;
}

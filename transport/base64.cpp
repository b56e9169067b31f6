// Base64 with '=' padding, used for WebSocket keys and accept values.
#include "transport.h"

// Encodes len bytes into out as padded base64, NUL-terminates it and returns the length without
// the NUL. Each group of up to three bytes gives four characters, with '=' standing for missing
// bytes: 16 bytes give 24 characters, so out needs 25.
size_t base64_encode(const void* data, size_t len, char* out)
{
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t o = 0;
    for (size_t i = 0; i < len; i += 3) {
        uint32_t v = uint32_t(p[i]) << 16;
        if (i + 1 < len) v |= uint32_t(p[i + 1]) << 8;
        if (i + 2 < len) v |= p[i + 2];
        out[o++] = alphabet[v >> 18 & 63];
        out[o++] = alphabet[v >> 12 & 63];
        out[o++] = i + 1 < len ? alphabet[v >> 6 & 63] : '=';
        out[o++] = i + 2 < len ? alphabet[v & 63] : '=';
    }
    out[o] = 0;
    return o;
}

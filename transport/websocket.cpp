// WebSocket version 13: the opening handshake (both sides), what makes an
// upgrade request well-formed, frame headers, writing frames and the client's
// single-frame reader. The server's reader is in frames.cpp.
#include "internal.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/socket.h>

namespace {

const char k_guid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// Sec-WebSocket-Accept for a key: Base64 of the SHA-1 of key + GUID. The
// joined text is cut at 60 characters, the length a 16-byte key produces.
void accept_value(const char* key, char out[29])
{
    char joined[61];
    snprintf(joined, sizeof joined, "%s%s", key, k_guid);
    uint8_t digest[20];
    sha1_digest(joined, strlen(joined), digest);
    base64_encode(digest, sizeof digest, out);
}

// The key every client handshake of this module sends (16 bytes).
const uint8_t k_client_key[16] = {'a', 'r', 'b', 'o', 'r', ' ', 'c', 'l',
                                  'i', 'e', 'n', 't', ' ', 'k', 'e', 'y'};

const char k_bad_version[] =
    "HTTP/1.0 400 Bad Request\r\nSec-WebSocket-Version: 13\r\ncontent-length: 0\r\n\r\n";

// A header value that is `word` ignoring ASCII case; spaces and tabs may
// follow (the parser already dropped those before it).
bool value_is(const char* value, const char* word)
{
    size_t n = strlen(word);
    if (strncasecmp(value, word, n) != 0)
        return false;
    for (value += n; *value == ' ' || *value == '\t'; ++value) {
    }
    return *value == 0;
}

bool base64_digit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '+' || c == '/';
}

// Base64 of exactly 16 bytes: 22 digits, then the padding "==".
bool valid_key(const char* key)
{
    if (strlen(key) != 24 || strcmp(key + 22, "==") != 0)
        return false;
    for (int i = 0; i < 22; ++i)
        if (!base64_digit(key[i]))
            return false;
    return true;
}

} // namespace

namespace transport {

const char bad_request[] = "HTTP/1.0 400 Bad Request\r\ncontent-length: 0\r\n\r\n";

const char* upgrade_refusal(const http* h)
{
    bool websocket = value_is(http_header(h, "Upgrade"), "websocket");
    bool v13 = value_is(http_header(h, "Sec-WebSocket-Version"), "13");
    if (!websocket && !v13)
        return nullptr;  // an ordinary request, whatever other version it names
    if (!websocket || strcmp(h->m_pMethod, "GET") != 0)
        return bad_request;
    if (!v13)
        return k_bad_version;  // tells the client the version we speak
    if (!valid_key(http_header(h, "Sec-WebSocket-Key")))
        return bad_request;
    return "";
}

size_t frame_header_size(const uint8_t* head)
{
    uint8_t marker = head[1] & 0x7F;
    return 2 + (marker == 127 ? 8 : marker == 126 ? 2 : 0) + (head[1] & 0x80 ? 4 : 0);
}

uint64_t frame_payload_length(const uint8_t* head)
{
    uint8_t marker = head[1] & 0x7F;
    if (marker < 126)
        return marker;
    uint64_t len = 0;
    for (int k = 0, n = marker == 126 ? 2 : 8; k < n; ++k)
        len = len << 8 | head[2 + k];
    return len;
}

} // namespace transport

int ws_handshake(int sock, const http* hdr)
{
    char accept[29];
    accept_value(http_header(hdr, "Sec-WebSocket-Key"), accept);
    char reply[1024];
    int n = snprintf(reply, sizeof reply,
                     "HTTP/1.1 101 Switching Protocols\r\n"
                     "Connection: Upgrade\r\n"
                     "Upgrade: websocket\r\n"
                     "Sec-WebSocket-Accept: %s\r\n\r\n", accept);
    return ccs_send(sock, reply, size_t(n), 0);
}

int ws_send(int sock, const void* data, uint64_t len, int send_flags,
            const uint8_t* mask, uint8_t opcode)
{
    uint8_t head[14];
    size_t h = 0;
    head[h++] = uint8_t(0x80 | (opcode & 0x0F));
    uint8_t masked = mask ? 0x80 : 0;
    if (len > 65535) {
        head[h++] = masked | 127;
        for (int k = 7; k >= 0; --k)
            head[h++] = uint8_t(len >> (8 * k));
    } else if (len >= 126) {
        head[h++] = masked | 126;
        head[h++] = uint8_t(len >> 8);
        head[h++] = uint8_t(len);
    } else {
        head[h++] = uint8_t(masked | len);
    }
    if (mask) {
        memcpy(head + h, mask, 4);
        h += 4;
    }
    // The header is held back until the payload follows, so that the two
    // sends leave as one segment instead of the payload waiting for the
    // peer's delayed acknowledgement of the header.
    int r = ccs_send(sock, head, h, send_flags | (len ? MSG_MORE : 0));
    if (r <= 0 || len == 0)
        return r <= 0 ? r : 0;
    if (!mask)
        return ccs_send(sock, data, size_t(len), send_flags);

    uint8_t* copy = static_cast<uint8_t*>(malloc(len ? size_t(len) : 1));
    if (!copy) {
        errno = ENOMEM;
        return -1;
    }
    const uint8_t* src = static_cast<const uint8_t*>(data);
    for (uint64_t i = 0; i < len; ++i)
        copy[i] = src[i] ^ mask[i % 4];
    r = ccs_send(sock, copy, size_t(len), send_flags);
    free(copy);
    return r;
}

int ws_recv(int sock, char* buf, size_t cap, int /*unused*/, uint8_t* opcode)
{
    if (opcode)
        *opcode = 0;
    uint8_t head[14];
    int r = transport::recv_all(sock, head, 2);
    if (r <= 0)
        return r;
    if (!(head[0] & 0x80))
        return WS_REFUSED;  // FIN clear: the rest of the frame stays unread
    size_t size = transport::frame_header_size(head);
    if (size > 2 && (r = transport::recv_all(sock, head + 2, size - 2)) <= 0)
        return r;
    uint64_t len = transport::frame_payload_length(head);
    const uint8_t* key = head[1] & 0x80 ? head + size - 4 : nullptr;

    if (len > cap || len > INT_MAX)
        return WS_REFUSED;  // the payload stays unread
    if (len && (r = transport::recv_all(sock, buf, size_t(len))) <= 0)
        return r;
    buf[len] = 0;
    if (key)
        for (uint64_t i = 0; i < len; ++i)
            buf[i] = char(buf[i] ^ key[i % 4]);

    uint8_t op = head[0] & 0x0F;
    if (opcode)
        *opcode = op;
    if (op == WS_OP_CLOSE)
        ws_send(sock, nullptr, 0, 0, nullptr, WS_OP_CLOSE);
    else if (op == WS_OP_PING)
        ws_send(sock, nullptr, 0, 0, nullptr, WS_OP_PONG);  // the payload is not echoed
    return int(len);
}

int ws_upgrade(int sock, const char* path, const char* host, const char* extra,
               http* hdr)
{
    char key[25];
    base64_encode(k_client_key, sizeof k_client_key, key);
    char request[1024];
    int n = snprintf(request, sizeof request,
                     "GET %s HTTP/1.1\r\n"
                     "Host: %s\r\n"
                     "Upgrade: websocket\r\n"
                     "Connection: Upgrade\r\n"
                     "Sec-WebSocket-Key: %s\r\n"
                     "Sec-WebSocket-Version: %d\r\n"
                     "%s\r\n", path, host, key, 13, extra ? extra : "");
    if (n < 0 || size_t(n) >= sizeof request)
        return -1;  // a cut request would be malformed
    if (ccs_send(sock, request, size_t(n), 0) <= 0)
        return -1;

    http_reset(hdr);
    int r = http_recv(sock, hdr);
    if (r <= 0)
        return r;
    if (http_parse(hdr, r) <= 0 || atoi(hdr->m_pCode) != 101)
        return -1;
    char expected[29];
    accept_value(key, expected);
    return strncmp(http_header(hdr, "Sec-WebSocket-Accept"), expected, 28) == 0 ? 1 : -1;
}

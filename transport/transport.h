// HTTP/WebSocket transport: the network front end of the page server.
//
// Plain procedural code with C linkage. It reads request heads, speaks the
// server side of WebSocket version 13 (plus a small client handshake), and
// runs a pool of worker threads that each wait (epoll) on their own table
// of connections. What a request means is decided by five callbacks that the
// embedding module defines (see "Callbacks" below); this library only
// declares them.
//
// Thread-safety: ccs_start and ccs_stop are called from one controlling
// thread. Every other function here works on one socket and one record and
// is called by the thread that owns that connection; nothing is shared.
#ifndef TRANSPORT_TRANSPORT_H
#define TRANSPORT_TRANSPORT_H

#include <netinet/in.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- Request head ---------------------------------------------------------

enum {
    HTTP_HEAD_MAX = 4096,   // a head longer than this is refused
    HTTP_HEADERS_MAX = 31,  // header lines accepted; a 32nd fails the head
};

// One request (or response) head, parsed in place: every token is ended by a
// NUL written over its delimiter, and all pointers point into m_aBuf. They stay
// valid until the next read into the same record. After a failed parse the
// start-line pointers are null and m_nHeaders is 0.
typedef struct http {
    char m_a_[4];               // guard bytes before the buffer, always zero
    char m_aBuf[HTTP_HEAD_MAX]; // the head as received
    char m_a__[2];              // guard bytes after the buffer, zeroed
    union { char* m_pMethod;  char* m_pResVer; };  // request: method;  response: version
    union { char* m_pURI;     char* m_pCode;   };  // request: target;  response: status code
    union { char* m_pVersion; char* m_pReason; };  // request: version; response: reason
    char* m_aHeaderN[HTTP_HEADERS_MAX + 1];       // header names in order of arrival
    char* m_aHeaderV[HTTP_HEADERS_MAX + 1];       // header values, same index
    int m_nHeaders;
} http;

// Zeroes the guard bytes, the start-line pointers and the header count (not
// the buffer). Returns h.
http* http_reset(http* h);

// Reads one head from a blocking socket one byte at a time, so that no byte
// after the head is taken from the socket. Stops after the CR LF CR LF that
// ends the head (the final LF is stored but not counted), at end of stream,
// on error, or when the buffer is full. Returns the number of bytes to give to
// http_parse; when the very first receive fails, returns that receive's result
// (0 or negative).
int http_recv(int sock, http* h);

// Parses the first n bytes of h->m_aBuf. Returns the length of the head
// through the CR LF of its empty line, or 0 or less on failure (the negated
// offset where parsing stopped).
int http_parse(http* h, int n);

// Copies a record, pointing the copy's tokens into the copy's own buffer.
// Returns dst.
http* http_copy(http* dst, const http* src);

// Value of the first header whose name equals `name` ignoring ASCII case, or
// "" (never null) when there is none.
const char* http_header(const http* h, const char* name);

// ---- Digests used by the WebSocket handshake ------------------------------

// SHA-1 of len bytes into 20 bytes.
void sha1_digest(const void* data, size_t len, uint8_t digest[20]);

// Base64 with '=' padding into out, which needs 4 * ((len + 2) / 3) + 1
// bytes; NUL-terminated. Returns the number of characters written.
size_t base64_encode(const void* data, size_t len, char* out);

// ---- WebSocket (version 13) -----------------------------------------------

enum {
    WS_OP_CONTINUATION = 0,
    WS_OP_TEXT = 1,
    WS_OP_BINARY = 2,
    WS_OP_CLOSE = 8,
    WS_OP_PING = 9,
    WS_OP_PONG = 10,
    WS_REFUSED = -2,        // ws_recv: fragmented frame, or payload over capacity
};

// Sends the 101 reply for the upgrade request in hdr. Returns the send result
// (bytes sent, or negative).
int ws_handshake(int sock, const http* hdr);

// Writes one final frame with the given opcode; mask is a 4-byte masking key
// or null. send_flags goes to every send. Returns the payload send's result,
// or the header send's result when that was 0 or negative.
int ws_send(int sock, const void* data, uint64_t len, int send_flags,
            const uint8_t* mask, uint8_t opcode);

// Reads one frame into buf (room for cap + 1 bytes; the payload is
// NUL-terminated) and stores its opcode in *opcode (0 unless a frame was read).
// Answers a close with an empty close frame and a ping with an empty pong.
// Returns the payload length, a receive result of 0 or less on end of stream
// or error, or WS_REFUSED. The fourth argument is not used.
int ws_recv(int sock, char* buf, size_t cap, int unused, uint8_t* opcode);

// Client handshake on a connected socket: sends the upgrade request for path
// and host (extra: further header lines, each ending in CR LF, or null) and
// reads the reply head into hdr. Returns 1 when the server accepted, -1 when
// it did not, or the receive result when nothing could be read.
int ws_upgrade(int sock, const char* path, const char* host, const char* extra,
               http* hdr);

// ---- Connections ----------------------------------------------------------

// One record per connection slot; it moves with the connection when the
// owning thread compacts its table.
typedef struct context {
    struct sockaddr_in from;  // peer address as returned by accept
    http hdr;                 // the head of the current request
    void* nest;               // owned by the embedding module; null when accepted
} context;

// A connection's state is the handler to call when its socket is next
// readable; a handler returns the next one, or one whose fn is null to close.
typedef struct ccs_handler ccs_handler;
struct ccs_handler {
    ccs_handler (*fn)(int sock, context* ctx);
};

// Waiting for a request head: answers a bad head with 400, a head with
// "Sec-WebSocket-Version: 13" by the upgrade chain, anything else through
// on_http_request.
ccs_handler on_http(int sock, context* ctx);

// WebSocket connection: reads one frame and hands text and binary messages to
// on_ws_data; a close, a refused frame or a failed read ends the connection.
ccs_handler on_frame(int sock, context* ctx);

// Opens the listening socket on bindto, builds the loopback control
// connection and starts the worker threads. Any failure prints a message on
// standard error and ends the process with errno as its status.
void ccs_start(const struct sockaddr_in* bindto);

// Wakes, stops and joins every worker thread, then closes the shared sockets.
// Open connections are closed without callbacks.
void ccs_stop(void);

// ---- Callbacks (defined by the embedding module) --------------------------
// Called on the worker thread that owns the connection; up to one per worker
// thread at a time, so whatever they share must be thread-safe.

// An ordinary request was parsed. Nonzero: read the next head; zero: close.
int on_http_request(int sock, context* ctx);
// An upgrade request arrived. Nonzero: send the 101 reply; zero: close (the
// callback has sent its own refusal).
int on_ws_handshake(int sock, context* ctx);
// The 101 reply has been sent. Nonzero: the connection carries frames now.
int on_ws_connect(int sock, context* ctx);
// A text or binary message; data is NUL-terminated after len bytes.
// Nonzero keeps the connection.
int on_ws_data(int sock, context* ctx, char* data, size_t len, char opcode);
// Once, when a WebSocket connection ends because of what was received: len and
// opcode of the last read (payload length and 8 for a close frame; the
// negative or zero read result and 0 after a failed or refused read).
void on_ws_close(int sock, context* ctx, char* data, size_t len, char opcode);

#ifdef __cplusplus
}
#endif

#endif

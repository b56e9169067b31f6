// HTTP/WebSocket transport: the network front end of the page server.
//
// Plain procedural code with C linkage. It reads request heads, speaks the
// server side of WebSocket version 13 (plus a small client handshake), and
// runs a pool of worker threads that each wait (epoll) on their own table
// of connections. What a request means is decided by five callbacks that the
// embedding module passes to ccs_start (see "Callbacks" below).
//
// Thread-safety: ccs_set_limits, ccs_start and ccs_stop are called from one
// controlling thread. ccs_log, ccs_log_event and ccs_stopping may be called
// from any thread.
// Every other function here works on one socket and one record and is called
// by the thread that owns that connection; nothing is shared.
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

// Reads one head from a blocking socket (a client reading a reply), so that
// no byte after the head is taken from the socket. Stops after the CR LF CR LF
// that ends the head, or a bare LF LF (the final LF is stored but not
// counted), at end of stream, on error, or when the buffer is full. Returns
// the number of bytes to give to http_parse; when the very first receive
// fails, returns that receive's result (0 or negative).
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
    WS_REFUSED = -2,        // ws_recv: fragmented frame, or payload over capacity;
                            // ws_close: the connection broke the protocol
    WS_CLOSE_PROTOCOL = 1002,  // close status: a frame the protocol forbids
    WS_CLOSE_TOO_BIG = 1009,   // close status: a message over the limit
};

// Sends the 101 reply for the upgrade request in hdr (through ccs_send).
// Returns the send result (bytes sent, or negative).
int ws_handshake(int sock, const http* hdr);

// Writes one final frame with the given opcode; mask is a 4-byte masking key
// or null. send_flags goes to every send (through ccs_send). Returns the
// payload send's result, or the header send's result when that was 0 or
// negative.
int ws_send(int sock, const void* data, uint64_t len, int send_flags,
            const uint8_t* mask, uint8_t opcode);

// A client's reader (the server side reads with on_frame): reads one frame
// from a blocking socket into buf (room for cap + 1 bytes; the payload is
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

// ---- Limits ---------------------------------------------------------------

// Time and size limits of the server, set before ccs_start (and not changed
// while it runs). A field of 0 or less takes its default.
typedef struct ccs_limits {
    int head_ms;         // a request head must be whole this long after the
                         // accept (or after the previous reply of a kept
                         // connection); a WebSocket frame, once its first byte
                         // has come, must be whole this long after it. 10 s
    int send_ms;         // ccs_send gives up after this long without sending a
                         // byte. 30 s
    int drain_ms;        // a closing connection is drained at most this long,
                         // and ccs_stop waits at most this long for the log to
                         // be written. 2 s
    size_t message_max;  // longest WebSocket message delivered (all fragments
                         // together); a longer one ends the connection with
                         // status 1009. 1 MB (1048576 bytes)
    int workers;         // worker threads, 1 to 1024. 40
    int slots;           // connections one worker holds at most, 1 to 254.
                         // 254
} ccs_limits;

// The defaults above.
ccs_limits ccs_default_limits(void);

// Takes the limits for the next ccs_start and for ccs_send; null restores the
// defaults.
void ccs_set_limits(const ccs_limits* limits);

// ---- Sending and logging ----------------------------------------------------

// Sends all len bytes on a socket, blocking or not, without SIGPIPE; flags go
// to every send (MSG_MORE holds the bytes back until more follow). Waits for
// room in slices of at most 250 ms. Returns len (at most INT_MAX; 0 for 0), or
// -1 when the peer is gone (errno from send), when no byte could be sent for
// the send limit (ETIMEDOUT) or when the server is stopping (ECANCELED). Every
// send of the transport and of the page server goes through here, so that no
// peer holds a worker for longer than the send limit.
int ccs_send(int sock, const void* data, size_t len, int flags);

// Sends len bytes of the file open as fd, from offset, the way ccs_send
// sends a buffer (its waits, its limits); the kernel copies them, so they
// never pass through a buffer of the caller. Returns len (at most INT_MAX),
// or -1 as ccs_send does, and when the file ends first (ENODATA).
int ccs_sendfile(int sock, int fd, int64_t offset, size_t len);

// Writes text, one or more whole lines, to standard output (fd 1) or
// standard error (fd 2) without ever waiting for the descriptor: while the
// server runs, lines go to a buffer of 1 MB per stream that a writer thread
// empties. Text the buffer cannot take is dropped whole and its lines are
// counted; ccs_stop reports the count on standard error as
// "!log: N lines dropped". Lines of different threads never interleave, and
// each thread's lines keep their order. Outside a running server the text is
// written at once.
void ccs_log(int fd, const char* text, size_t len);

// Writes one line of the request log to standard output through ccs_log:
// "what: peer target", the peer as a.b.c.d:port and the target with every
// byte below 0x20, from 0x7f up, and "%" written as "%XX" (upper-case hex),
// so that a line never carries a control character of the peer's; without
// a peer (from null) the line is "what" alone. The transport logs each 400
// reply it sends this way as "400: peer target" (an empty target when the
// head did not parse); the embedding module logs its requests and
// WebSocket events with it.
void ccs_log_event(const char* what, const struct sockaddr_in* from, const char* target);

// ---- Connections ----------------------------------------------------------

// The transport's own state of one connection. Zero, as in a fresh record,
// means nothing read yet and no deadline. It is plain data (the WebSocket
// reader state is a pointer), so the record moves by copying.
typedef struct ccs_state {
    int64_t deadline;          // CLOCK_MONOTONIC milliseconds at which the current
                               // wait ends (the head limit, a frame begun, the
                               // drain); 0: no limit
    int head_len;              // bytes of the current head already in hdr.m_aBuf
    int pending_at, pending;   // bytes that came after the head, in hdr.m_aBuf from
                               // pending_at on: the start of the body, the first
                               // frame, the next head; ccs_recv hands them out first
    size_t drained;            // bytes read and discarded while closing
    struct ccs_frames* frames; // WebSocket reader: frame in progress and message
                               // buffer, made at the upgrade; null otherwise
} ccs_state;

struct ccs_callbacks;

// One record per connection slot; it moves with the connection when the
// owning thread compacts its table.
typedef struct context {
    struct sockaddr_in from;  // peer address as returned by accept
    http hdr;                 // the head of the current request
    void* nest;               // owned by the embedding module; null when accepted
    ccs_state io;             // owned by the transport
    const struct ccs_callbacks* calls;  // what the handlers call: the server's at accept;
                                        // code that drives the handlers itself sets its own
} context;

// Receives what has come of a connection's stream: the bytes that came after
// the request head, while any are left (see ccs_state), then the socket's
// (recv with flags). Every reader of a server connection reads through here.
long ccs_recv(int sock, context* ctx, void* buf, size_t len, int flags);

// A connection's state is the handler to call when its socket is next
// readable; a handler returns the next one, or one whose fn is null to close.
// Handlers never wait for the peer: they read what has arrived (the socket
// may block or not) and keep their progress in ctx->io.
typedef struct ccs_handler ccs_handler;
struct ccs_handler {
    ccs_handler (*fn)(int sock, context* ctx);
};

// Waiting for a request head, read as it arrives; bytes that came after it
// are kept in ctx->io for the next reader (ccs_recv).
// Answers 400 (then drains) a head that fails to parse, one ended by a bare
// LF LF, one longer than HTTP_HEAD_MAX and a refused upgrade (and logs each
// such reply with ccs_log_event); runs an upgrade through ws_handshake, the
// 101 reply and ws_connect; hands anything else to http_request. See
// transport/README.md for the upgrade rules.
ccs_handler on_http(int sock, context* ctx);

// WebSocket connection: reads frames as they arrive, answers pings and
// closes, reassembles fragmented messages and hands each whole text or binary
// message to ws_data. Protocol faults end the connection with a close
// frame carrying 1002 (or 1009 for a message over the limit).
ccs_handler on_frame(int sock, context* ctx);

// Closing: the sending side is shut, and what the peer still sends is read
// and discarded until it ends its side, 4 MB have been discarded or the drain
// limit passes, so that closing never resets the connection under a reply
// the peer has not read yet.
ccs_handler on_drain(int sock, context* ctx);

// Frees what the transport holds for a connection (the WebSocket reader).
// The server calls it whenever it closes a connection; code that drives the
// handlers itself calls it when it drops a connection that is not closed.
void ccs_release(context* ctx);

// Raises the soft limit of open descriptors to the hard limit, takes the
// limits set by ccs_set_limits and a copy of the callbacks, opens the
// listening socket on bindto (port 0: one the system chooses, see
// ccs_bound), builds the loopback control connection, and starts the log
// writer and the worker threads. Any failure prints a message on standard
// error and ends the process with errno as its status; a failed bind names
// the address, the port and the reason: "!bind:127.0.0.1:8000: Address
// already in use".
void ccs_start(const struct sockaddr_in* bindto, const struct ccs_callbacks* calls);

// The address the running server listens on, with the port the system
// chose when ccs_start was asked for port 0. Returns 1, or 0 (leaving *out
// as it was) when the server does not run. Called by the controlling thread.
int ccs_bound(struct sockaddr_in* out);

// Sets the stop marker (ccs_send gives up from then on), wakes, stops and
// joins every worker thread, closes the shared sockets, then writes what the
// log holds (at most the drain limit long). Open connections are closed
// without callbacks. Returns within a few seconds whatever the peers do;
// scripts running inside callbacks are the embedding module's to end.
void ccs_stop(void);

// Nonzero from the moment ccs_stop begins until it returns.
int ccs_stopping(void);

// ---- Callbacks (passed by the embedding module) ----------------------------
// Called on the worker thread that owns the connection; up to one per worker
// thread at a time, so whatever they share must be thread-safe. Every one
// must be set.
typedef struct ccs_callbacks {
    // An ordinary request was parsed. Nonzero: read the next head; zero: close.
    int (*http_request)(int sock, context* ctx);
    // An upgrade request arrived. Nonzero: send the 101 reply; zero: close
    // (the callback has sent its own refusal).
    int (*ws_handshake)(int sock, context* ctx);
    // The 101 reply has been sent. Nonzero: the connection carries frames now.
    int (*ws_connect)(int sock, context* ctx);
    // A text or binary message; data is NUL-terminated after len bytes.
    // Nonzero keeps the connection.
    int (*ws_data)(int sock, context* ctx, char* data, size_t len, char opcode);
    // Once, when a WebSocket connection ends because of what was received or
    // not received in time (not when the server stops): for a close frame its
    // payload, length and opcode 8; when ws_data returned zero that message,
    // its length and opcode; otherwise data is "" and opcode 0, with len the
    // read result (size_t)0 at end of stream, (size_t)-1 after a failed read
    // or a frame not whole within the head limit, (size_t)WS_REFUSED after a
    // protocol fault.
    void (*ws_close)(int sock, context* ctx, char* data, size_t len, char opcode);
} ccs_callbacks;

#ifdef __cplusplus
}
#endif

#endif

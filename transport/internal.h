// What the transport's files share with each other and not with the
// embedding module.
#ifndef TRANSPORT_INTERNAL_H
#define TRANSPORT_INTERNAL_H

#include "transport.h"

namespace transport {

// ---- limits.cpp ----

// The limits in force, every field filled in.
const ccs_limits& limits();
// CLOCK_MONOTONIC in milliseconds: the clock of every deadline.
int64_t now_ms();
// Sets or clears the stop marker that ccs_stopping reports.
void set_stopping(bool on);

// ---- sockio.cpp ----

// Receives exactly len bytes from a blocking socket. Returns len, or the
// first receive result of 0 or less (end of stream or error).
int recv_all(int sock, void* buf, size_t len);

// ---- http_parser.cpp ----

enum head_status {
    HEAD_DONE,    // the empty line has come: *end is the length for http_parse
    HEAD_BARE_LF, // the head ended with LF LF, which the parser does not take
    HEAD_WAIT,    // nothing more has arrived (a non-blocking read)
    HEAD_FULL,    // HTTP_HEAD_MAX bytes and no end
    HEAD_EOF,     // end of stream before the end of the head
    HEAD_ERROR,   // a receive failed (errno tells)
};

// Takes from the socket what has arrived of a head into h->m_aBuf after the
// *have bytes already there, never a byte past the head's end: it peeks
// first and receives only up to the end (the client side, whose frame
// reader reads the socket itself). flags go to every receive
// (MSG_DONTWAIT: return HEAD_WAIT rather than wait). *have counts the bytes
// stored so far.
head_status head_take(int sock, http* h, int* have, int* end, int flags);
// The server's reader of a head (never waits): receives what has come into
// h->m_aBuf after the io->head_len bytes already there, without looking
// first, so that a head that comes whole costs one receive. Bytes that came
// after the head stay in the buffer as io->pending (the next reader gets
// them from ccs_recv); bytes pending from the previous head start this one.
head_status head_read(int sock, http* h, ccs_state* io, int* end);

// ---- websocket.cpp ----

// "HTTP/1.0 400 Bad Request" with an empty head: the answer to any request
// the transport refuses.
extern const char bad_request[];

// A frame header's size in bytes (2 to 14), from its first two bytes.
size_t frame_header_size(const uint8_t* head);
// The payload length of a whole header.
uint64_t frame_payload_length(const uint8_t* head);

// For a request that asks for a WebSocket (an Upgrade: websocket header or
// a Sec-WebSocket-Version of 13): the 400 reply that refuses it, or "" when it
// is a well-formed upgrade. Null for any other request.
const char* upgrade_refusal(const http* h);

// ---- connection.cpp ----

// Ends a connection after its last reply: shuts the sending side and drains.
ccs_handler drain(int sock, context* ctx);

// The connection's deadline has passed in the given state: runs what that
// ending calls for (on_ws_close for a frame begun). The caller closes it.
void expire(int sock, context* ctx, ccs_handler state);

// ---- frames.cpp ----

// A fresh WebSocket reader, or null when memory is short.
ccs_frames* frames_new();
void frames_free(ccs_frames* f);

// ---- log.cpp ----

// Starts the writer thread: ccs_log buffers from here on.
void log_start();
// Writes what is buffered (for at most wait_ms when the descriptors do not
// take it), stops the writer, reports dropped lines; ccs_log writes
// directly again.
void log_stop(int wait_ms);

} // namespace transport

#endif

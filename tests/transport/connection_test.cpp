// The connection states, driven directly over a socket pair: which callbacks
// run, what goes back to the peer, which state comes next, and that bytes
// arriving one at a time give the same result as bytes arriving together.
#include "harness.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <memory>

namespace {

// CLOSE stands for a state function that returned no next handler.
enum next_t { CLOSE, HTTP, FRAME, DRAIN };

// The returned handler is identified by comparing function pointers; any other non-null function
// fails the test and is reported as CLOSE.
next_t next_of(ccs_handler h)
{
    if (h.fn == on_http) return HTTP;
    if (h.fn == on_frame) return FRAME;
    if (h.fn == on_drain) return DRAIN;
    EXPECT_EQ(h.fn, nullptr);
    return CLOSE;
}

// Callbacks that log what they see and return the given results.
void record_into(event_log& log, int request, int handshake, int connect, int data)
{
    // Resetting first drops hooks left by the previous case. The lambdas capture log by reference,
    // so every test resets g_hooks before its logs go out of scope.
    g_hooks = hooks{};
    g_hooks.http_request = [&log, request](int, context* ctx) {
        log.add(std::string("request ") + ctx->hdr.m_pURI);
        return request;
    };
    g_hooks.ws_handshake = [&log, handshake](int, context* ctx) {
        log.add(std::string("handshake ") + ctx->hdr.m_pMethod);
        return handshake;
    };
    g_hooks.ws_connect = [&log, connect](int, context*) {
        log.add("connect");
        return connect;
    };
    g_hooks.ws_data = [&log, data](int, context*, char* p, size_t len, char op) {
        // The byte after the payload is checked as well, so an event without "(not terminated)"
        // shows that the payload was handed over zero-terminated.
        log.add("data " + std::to_string(op) + " " + std::string(p, len) +
                (p[len] == 0 ? "" : " (not terminated)"));
        return data;
    };
    g_hooks.ws_close = [&log](int, context*, char*, size_t len, char op) {
        log.add("close " + std::to_string(op) + " " + std::to_string(long(len)));
    };
}

size_t unread(int sock)
{
    int n = 0;
    // If ioctl fails, n stays 0 and the socket counts as empty.
    ioctl(sock, FIONREAD, &n);
    return size_t(n);
}

// Sends `bytes` whole or a byte at a time, running `state` over the other
// end after each piece for as long as it stays in `waiting` and has bytes
// to read (what is left once it has moved on is sent whole); then, with eof,
// ends the stream and runs it once more.
next_t drive(sockpair& sp, context* ctx, ccs_handler state, next_t waiting,
             const std::string& bytes, bool bytewise, bool eof)
{
    for (size_t at = 0, step; at < bytes.size(); at += step) {
        // Bytes go one at a time only while the state is still waiting. With "abc" and a state
        // that moves on after 'b', the sends are "a", "b", then "c" as the remainder.
        step = bytewise && next_of(state) == waiting ? 1 : bytes.size() - at;
        send_bytes(sp.b, bytes.substr(at, step));
        // The unread check means that, before eof, a state function only runs when there is
        // something on the socket for it.
        while (next_of(state) == waiting && unread(sp.a) > 0)
            state = state.fn(sp.a, ctx);
    }
    if (eof) {
        // Shutting the write side makes sp.a read end of stream, and a state that is still waiting
        // gets one more call to react to it.
        shutdown(sp.b, SHUT_WR);
        if (next_of(state) == waiting)
            state = state.fn(sp.a, ctx);
    }
    return next_of(state);
}

// What the connection's next reader gets: the bytes that came after the head
// and then what is on the socket.
std::string stream_ready(int sock, context* ctx)
{
    std::string got;
    char buf[4096];
    // MSG_DONTWAIT ends the loop at the first return of zero or less instead of waiting for more
    // bytes.
    for (long n; (n = ccs_recv(sock, ctx, buf, sizeof buf, MSG_DONTWAIT)) > 0;)
        got.append(buf, size_t(n));
    return got;
}

// Replies are compared byte for byte, so header order, spelling and case are part of what is
// checked.
const std::string k_bad = "HTTP/1.0 400 Bad Request\r\ncontent-length: 0\r\n\r\n";
const std::string k_bad_version =
    "HTTP/1.0 400 Bad Request\r\nSec-WebSocket-Version: 13\r\ncontent-length: 0\r\n\r\n";
// The reply to the key dGhlIHNhbXBsZSBub25jZQ==.
const std::string k_ok101 =
    "HTTP/1.1 101 Switching Protocols\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
    "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";

std::string request(const std::string& start, const std::string& fields)
{
    // The fields must each end in CRLF; the extra CRLF appended here is the blank line that ends
    // the head.
    return start + " HTTP/1.1\r\n" + fields + "\r\n";
}

TEST(Connection, RequestHeadsLeadToTheRightCallbacksAndReplies)
{
    const std::string up = "Upgrade: websocket\r\n";
    const std::string key = "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
    const std::string v13 = "Sec-WebSocket-Version: 13\r\n";
    // This frame follows the upgrade head to check that the HTTP state leaves frame bytes for the
    // next reader.
    const std::string first_frame = frame(true, WS_OP_TEXT, "early");
    const struct {
        const char* what;
        std::string head;
        std::string after;  // bytes that follow the head; left unread unless drained
        bool eof;
        // These are the callbacks' return values. A request result of 0 leads to DRAIN and 1 back
        // to HTTP, and a handshake result of 0 refuses the upgrade with no reply.
        int request, handshake, connect;
        next_t next;
        std::vector<std::string> events;
        // Everything the peer reads back. "connect refused" still expects the 101 reply, because
        // the handshake reply goes out before the connect callback runs. Heads that are rejected
        // log no events, because no callback is reached.
        std::string reply;
    } cases[] = {
        {"closing request", "GET /a HTTP/1.0\r\n\r\n", "", false, 0, 1, 1, DRAIN, {"request /a"}, ""},
        {"kept request", "GET /a HTTP/1.0\r\n\r\n", "", false, 1, 1, 1, HTTP, {"request /a"}, ""},
        {"other version, no Upgrade", request("GET /a", "Sec-WebSocket-Version: 12\r\n"), "", false,
         0, 1, 1, DRAIN, {"request /a"}, ""},
        {"upgrade", request("GET /w", up + key + v13), first_frame, false, 0, 1, 1, FRAME,
         {"handshake GET", "connect"}, k_ok101},
        {"upgrade named in other case", request("GET /w", "Upgrade: WebSocket\r\n" + key + v13), "",
         false, 0, 1, 1, FRAME, {"handshake GET", "connect"}, k_ok101},
        {"upgrade refused by the callback", request("GET /w", up + key + v13), "", false, 0, 0, 1,
         DRAIN, {"handshake GET"}, ""},
        {"connect refused", request("GET /w", up + key + v13), "", false, 0, 1, 0, DRAIN,
         {"handshake GET", "connect"}, k_ok101},
        {"version 13 without Upgrade", request("GET /w", key + v13), "", false, 1, 1, 1, DRAIN, {},
         k_bad},
        {"upgrade by POST", request("POST /w", up + key + v13), "", false, 1, 1, 1, DRAIN, {}, k_bad},
        {"no key", request("GET /w", up + v13), "", false, 1, 1, 1, DRAIN, {}, k_bad},
        {"key one short", request("GET /w", up + "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ=\r\n" + v13),
         "", false, 1, 1, 1, DRAIN, {}, k_bad},
        {"key with a foreign digit",
         request("GET /w", up + "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZ*==\r\n" + v13), "", false,
         1, 1, 1, DRAIN, {}, k_bad},
        {"key of 18 bytes", request("GET /w", up + "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQAA\r\n" + v13),
         "", false, 1, 1, 1, DRAIN, {}, k_bad},
        {"version 12", request("GET /w", up + key + "Sec-WebSocket-Version: 12\r\n"), "", false, 1, 1,
         1, DRAIN, {}, k_bad_version},
        {"no version", request("GET /w", up + key), "", false, 1, 1, 1, DRAIN, {}, k_bad_version},
        {"malformed head", "\r\n\r\n", "", false, 1, 1, 1, DRAIN, {}, k_bad},
        {"bare line feeds", "GET /a HTTP/1.0\n\n", "", false, 1, 1, 1, DRAIN, {}, k_bad},
        // Nothing is left to drain: the peer has ended its side already.
        {"head cut by the end of the stream", "GET /a HTTP/1.1\r\n", "", true, 1, 1, 1, CLOSE, {},
         k_bad},
        // A connection that ends without a byte gets no reply at all.
        {"nothing before the end of the stream", "", "", true, 1, 1, 1, CLOSE, {}, ""},
        {"head not whole yet", "GET /a HTTP/1.1\r\nHost: x", "", false, 1, 1, 1, HTTP, {}, ""},
        {"head over the limit", "GET /" + std::string(5000, 'x') + " HTTP/1.0\r\n\r\n", "", false, 1,
         1, 1, DRAIN, {}, k_bad},
    };
    for (const auto& c : cases) {
        for (bool bytewise : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (bytewise ? ", byte by byte" : ""));
            event_log log;
            record_into(log, c.request, c.handshake, c.connect, 1);
            sockpair sp;
            auto ctx = std::make_unique<context>();
            ctx->calls = &g_callbacks;
            // The header parser inside ctx has to be reset before on_http reads into it.
            http_reset(&ctx->hdr);
            // Sent whole, the after bytes arrive in the same send as the head and may be read into
            // ctx along with it. Byte by byte, they are sent only once drive returns, so they stay
            // on the socket. stream_ready must return them either way.
            std::string bytes = bytewise ? c.head : c.head + c.after;
            next_t next = drive(sp, ctx.get(), ccs_handler{on_http}, HTTP, bytes, bytewise, c.eof);
            if (bytewise)
                send_bytes(sp.b, c.after);
            EXPECT_EQ(next, c.next);
            EXPECT_EQ(log.events(), c.events);
            // An empty expected reply means the connection must not have written anything back.
            EXPECT_EQ(recv_ready(sp.b), c.reply);
            // Cases that end in DRAIN skip this check, since bytes left for draining are not
            // promised to the next reader.
            if (c.next != DRAIN) {
                EXPECT_EQ(stream_ready(sp.a, ctx.get()), c.after) << "bytes after the head lost";
            }
            ccs_release(ctx.get());
        }
    }
    // The hooks still capture the last case's log, which is gone by now.
    g_hooks = hooks{};
}

std::string close_frame(int status)
{
    // Two header bytes, then the status high byte first: 1000 gives 0x03 0xE8, the same bytes the
    // peer sends in "close echoes its status".
    return std::string("\x88\x02", 2) + char(status >> 8) + char(status & 0xff);
}

std::string with_reserved_bit(std::string f)
{
    // Bit 0x40 of the first byte is one of the header bits the cases expect to be refused.
    f[0] = char(f[0] | 0x40);
    return f;
}

TEST(Connection, FramesLeadToTheRightCallbacksAndAnswers)
{
    const size_t max = 64;  // the message limit for these cases
    const std::string protocol = close_frame(WS_CLOSE_PROTOCOL);
    // Every refusal logs a close event with opcode 0 and length WS_REFUSED.
    const std::string refused = "close 0 " + std::to_string(WS_REFUSED);
    const struct {
        const char* what;
        std::string bytes;
        bool eof;
        int data;
        next_t next;
        std::vector<std::string> events;
        // In "close echoes its status" the callback sees all five payload bytes, but the answer
        // carries only the two status bytes. In "fragments over the limit", 40 plus max - 39 = 25
        // bytes makes 65, one over. In the ping case, the pong goes out while the fragments are
        // still joined into a single data call.
        std::string answer;
    } cases[] = {
        {"text", frame(true, WS_OP_TEXT, "hi"), false, 1, FRAME, {"data 1 hi"}, ""},
        {"empty binary", frame(true, WS_OP_BINARY, ""), false, 1, FRAME, {"data 2 "}, ""},
        {"two messages", frame(true, WS_OP_TEXT, "a") + frame(true, WS_OP_BINARY, "b"), false, 1,
         FRAME, {"data 1 a", "data 2 b"}, ""},
        {"text ends it", frame(true, WS_OP_TEXT, "hi"), false, 0, DRAIN, {"data 1 hi", "close 1 2"}, ""},
        {"fragments with a ping between",
         frame(false, WS_OP_TEXT, "ab") + frame(true, WS_OP_PING, "p") +
             frame(false, WS_OP_CONTINUATION, "cd") + frame(true, WS_OP_CONTINUATION, "e"),
         false, 1, FRAME, {"data 1 abcde"}, "\x8a\x01p"},
        {"ping echoed", frame(true, WS_OP_PING, "hello"), false, 1, FRAME, {}, "\x8a\x05hello"},
        {"pong", frame(true, WS_OP_PONG, "x"), false, 1, FRAME, {}, ""},
        {"close echoes its status", frame(true, WS_OP_CLOSE, "\x03\xe8" "bye"), false, 1, DRAIN,
         {"close 8 5"}, close_frame(1000)},
        {"empty close", frame(true, WS_OP_CLOSE, ""), false, 1, DRAIN, {"close 8 0"},
         std::string("\x88\x00", 2)},
        {"message at the limit", frame(true, WS_OP_TEXT, std::string(max, 'x')), false, 1, FRAME,
         {"data 1 " + std::string(max, 'x')}, ""},
        {"message over the limit", frame(true, WS_OP_TEXT, std::string(max + 1, 'x')), false, 1,
         DRAIN, {refused}, close_frame(WS_CLOSE_TOO_BIG)},
        {"fragments over the limit",
         frame(false, WS_OP_TEXT, std::string(40, 'x')) +
             frame(true, WS_OP_CONTINUATION, std::string(max - 39, 'x')),
         false, 1, DRAIN, {refused}, close_frame(WS_CLOSE_TOO_BIG)},
        {"unmasked", frame(true, WS_OP_TEXT, "hi", ""), false, 1, DRAIN, {refused}, protocol},
        {"reserved bit", with_reserved_bit(frame(true, WS_OP_TEXT, "hi")), false, 1, DRAIN, {refused},
         protocol},
        {"reserved opcode", frame(true, 3, "abc"), false, 1, DRAIN, {refused}, protocol},
        {"control over 125 bytes", frame(true, WS_OP_PING, std::string(126, 'p')), false, 1, DRAIN,
         {refused}, protocol},
        {"fragmented control", frame(false, WS_OP_PING, "p"), false, 1, DRAIN, {refused}, protocol},
        {"continuation without a message", frame(true, WS_OP_CONTINUATION, "abc"), false, 1, DRAIN,
         {refused}, protocol},
        {"new message inside a fragmented one",
         frame(false, WS_OP_TEXT, "a") + frame(true, WS_OP_TEXT, "b"), false, 1, DRAIN, {refused},
         protocol},
        {"close with one byte", frame(true, WS_OP_CLOSE, "\x03"), false, 1, DRAIN, {refused}, protocol},
        {"end of stream", "", true, 1, CLOSE, {"close 0 0"}, ""},
        {"end of stream inside a frame", frame(true, WS_OP_TEXT, "hello").substr(0, 4), true, 1, CLOSE,
         {"close 0 0"}, ""},
        {"frame not whole yet", frame(true, WS_OP_TEXT, "hello").substr(0, 4), false, 1, FRAME, {}, ""},
    };
    // The limit is global, so it is set once for all cases and reset after the loop.
    ccs_limits limits = ccs_default_limits();
    limits.message_max = max;
    ccs_set_limits(&limits);
    for (const auto& c : cases) {
        for (bool bytewise : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (bytewise ? ", byte by byte" : ""));
            event_log log;
            // Request, handshake and connect results are fixed at 1, since frame cases start at
            // on_frame with no HTTP step.
            record_into(log, 1, 1, 1, c.data);
            sockpair sp;
            auto ctx = std::make_unique<context>();
            ctx->calls = &g_callbacks;
            EXPECT_EQ(drive(sp, ctx.get(), ccs_handler{on_frame}, FRAME, c.bytes, bytewise, c.eof),
                      c.next);
            EXPECT_EQ(log.events(), c.events);
            EXPECT_EQ(recv_ready(sp.b), c.answer);
            ccs_release(ctx.get());
        }
    }
    ccs_set_limits(nullptr);
    g_hooks = hooks{};
}

} // namespace

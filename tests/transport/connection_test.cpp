// The two connection states, driven directly over a socket pair: which
// callbacks run, what goes back to the peer and which state comes next.
#include "harness.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <memory>

namespace {

enum next_t { CLOSE, HTTP, FRAME };

next_t next_of(ccs_handler h)
{
    if (h.fn == on_http) return HTTP;
    if (h.fn == on_frame) return FRAME;
    EXPECT_EQ(h.fn, nullptr);
    return CLOSE;
}

// Callbacks that log what they see and return the given results.
void record_into(event_log& log, int request, int handshake, int connect, int data)
{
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
        log.add("data " + std::to_string(op) + " " + std::string(p, len));
        return data;
    };
    g_hooks.ws_close = [&log](int, context*, char*, size_t len, char op) {
        log.add("close " + std::to_string(op) + " " + std::to_string(long(len)));
    };
}

const std::string k_ok101 = "HTTP/1.1 101 Switching Protocols\r\n";
const std::string k_bad = "HTTP/1.0 400 Bad Request\r\n\r\n";

TEST(Connection, RequestHeadsLeadToTheRightCallbacks)
{
    const std::string upgrade13 = "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: k\r\n\r\n";
    const struct {
        const char* what;
        std::string head;
        int request, handshake, connect;
        next_t next;
        std::vector<std::string> events;
        std::string reply_prefix;
    } cases[] = {
        {"closing request", "GET /a HTTP/1.0\r\n\r\n", 0, 1, 1, CLOSE, {"request /a"}, ""},
        {"keep-alive request", "GET /a HTTP/1.0\r\n\r\n", 1, 1, 1, HTTP, {"request /a"}, ""},
        {"other version", "GET /a HTTP/1.1\r\nSec-WebSocket-Version: 12\r\n\r\n", 0, 1, 1, CLOSE,
         {"request /a"}, ""},
        {"upgrade, any method", "POST /w HTTP/1.1\r\n" + upgrade13, 0, 1, 1, FRAME,
         {"handshake POST", "connect"}, k_ok101},
        {"upgrade refused", "GET /w HTTP/1.1\r\n" + upgrade13, 0, 0, 1, CLOSE, {"handshake GET"}, ""},
        {"connect refused", "GET /w HTTP/1.1\r\n" + upgrade13, 0, 1, 0, CLOSE,
         {"handshake GET", "connect"}, k_ok101},
        {"malformed head", "\r\n\r\n", 1, 1, 1, CLOSE, {}, k_bad},
        {"peer gone mid-head", "GET / HTTP/1.1\r\n", 1, 1, 1, CLOSE, {}, k_bad},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        event_log log;
        record_into(log, c.request, c.handshake, c.connect, 1);
        sockpair sp;
        send_bytes(sp.b, c.head);
        shutdown(sp.b, SHUT_WR);
        auto ctx = std::make_unique<context>();
        http_reset(&ctx->hdr);
        EXPECT_EQ(next_of(on_http(sp.a, ctx.get())), c.next);
        EXPECT_EQ(log.events(), c.events);
        std::string reply = recv_ready(sp.b);
        EXPECT_EQ(reply.substr(0, c.reply_prefix.size()), c.reply_prefix);
        if (c.reply_prefix == k_bad) {
            EXPECT_EQ(reply, k_bad);
        }
    }
    g_hooks = hooks{};
}

TEST(Connection, FramesLeadToTheRightCallbacks)
{
    const struct {
        const char* what;
        std::string bytes;
        int data;
        next_t next;
        std::vector<std::string> events;
        std::string answer;
    } cases[] = {
        {"text kept", frame(true, WS_OP_TEXT, "hi"), 1, FRAME, {"data 1 hi"}, ""},
        {"binary kept", frame(true, WS_OP_BINARY, "b", ""), 1, FRAME, {"data 2 b"}, ""},
        {"text ends it", frame(true, WS_OP_TEXT, "hi"), 0, CLOSE, {"data 1 hi", "close 1 2"}, ""},
        {"close", frame(true, WS_OP_CLOSE, "\x03\xe8"), 1, CLOSE, {"close 8 2"},
         std::string("\x88\x00", 2)},
        {"ping", frame(true, WS_OP_PING, "p"), 1, FRAME, {}, std::string("\x8a\x00", 2)},
        {"pong", frame(true, WS_OP_PONG, ""), 1, FRAME, {}, ""},
        {"fragment", frame(false, WS_OP_TEXT, "part"), 1, CLOSE, {"close 0 -2"}, ""},
        {"continuation", frame(true, WS_OP_CONTINUATION, "abc"), 1, CLOSE, {"close 0 3"}, ""},
        {"reserved opcode", frame(true, 3, "abc"), 1, CLOSE, {"close 3 3"}, ""},
        {"too long", frame(true, WS_OP_TEXT, std::string(65536, 'x')), 1, CLOSE, {"close 0 -2"}, ""},
        {"end of stream", "", 1, CLOSE, {"close 0 0"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        event_log log;
        record_into(log, 1, 1, 1, c.data);
        sockpair sp;
        send_bytes(sp.b, c.bytes);
        shutdown(sp.b, SHUT_WR);
        auto ctx = std::make_unique<context>();
        EXPECT_EQ(next_of(on_frame(sp.a, ctx.get())), c.next);
        EXPECT_EQ(log.events(), c.events);
        EXPECT_EQ(recv_ready(sp.b), c.answer);
    }
    g_hooks = hooks{};
}

} // namespace

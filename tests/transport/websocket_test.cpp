// Writing and reading single WebSocket frames over a socket pair, and the
// client side of the opening handshake.
#include "harness.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>

#include <cerrno>
#include <thread>

namespace {

// Checks the transport's frame writer and reader against a connected socket pair: each test writes
// on one end and reads raw bytes or frames on the other, so both the exact bytes on the wire and
// the reader's results are compared. Fixed header bytes cover each payload-length form, masked and
// unmasked, while frames built by the harness cover refusals, end of stream and control frames.
// The handshake tests run a server lambda on a second thread, because the client call blocks until
// a reply arrives. A fixed mask key makes masked output predictable, so the test can unmask it
// itself.
const uint8_t k_mask[4] = {0x11, 0x22, 0x33, 0x44};
// The same four mask bytes as a string, to compare with the bytes that follow the header on the
// wire.
const std::string k_mask_text = "\x11\x22\x33\x44";

// A payload of n letters cycling from a to z, so that a shift or a wrong mask byte changes the
// content; n of 0 gives an empty string.
std::string payload_of(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char('a' + i % 26);
    return s;
}

TEST(WebSocket, EveryLengthFormIsWrittenAndReadBack)
{
    // Each length sits on the edge of a form: 125 is the largest held in the second byte, 126 and
    // 65535 bound the 16-bit extended length, and 65536 is the first to need the 64-bit one.
    // Headers are written unmasked here, and the mask bit is set below for masked runs.
    const struct { size_t len; std::string header; } cases[] = {
        {0, std::string("\x81\x00", 2)},
        {125, "\x81\x7d"},
        {126, std::string("\x81\x7e\x00\x7e", 4)},
        {65535, "\x81\x7e\xff\xff"},
        {65536, std::string("\x81\x7f\x00\x00\x00\x00\x00\x01\x00\x00", 10)},
    };
    // One byte past the largest payload leaves room for the NUL that the reader writes after it.
    std::vector<char> buf(65537 + 1);
    for (const auto& c : cases) {
        for (bool masked : {false, true}) {
            SCOPED_TRACE(std::to_string(c.len) + (masked ? " masked" : " unmasked"));
            sockpair sp;
            std::string payload = payload_of(c.len);
            const uint8_t* mask = masked ? k_mask : nullptr;
            std::string header = c.header;
            // The mask bit is the top bit of the second header byte, so masked runs expect it set
            // and four key bytes after the header.
            if (masked)
                header[1] = char(header[1] | 0x80);

            EXPECT_EQ(ws_send(sp.a, payload.data(), c.len, 0, mask, WS_OP_TEXT), int(c.len));
            EXPECT_EQ(recv_bytes(sp.b, header.size()), header);
            if (masked) {
                EXPECT_EQ(recv_bytes(sp.b, 4), k_mask_text);
            }
            std::string body = recv_bytes(sp.b, c.len);
            // Unmasking is XOR with key byte i mod 4, which undoes what the writer did.
            for (size_t i = 0; masked && i < body.size(); ++i)
                body[i] = char(body[i] ^ k_mask[i % 4]);
            EXPECT_TRUE(body == payload);

            EXPECT_EQ(ws_send(sp.a, payload.data(), c.len, 0, mask, WS_OP_BINARY), int(c.len));
            uint8_t op = 0xff;
            // A capacity of 65536 equals the largest payload, so every case fits, and the opcode
            // comes back through op.
            ASSERT_EQ(ws_recv(sp.b, buf.data(), 65536, 0, &op), int(c.len));
            EXPECT_EQ(op, WS_OP_BINARY);
            EXPECT_TRUE(std::string(buf.data(), c.len) == payload);
            // The reader ends the payload with a NUL, even for an empty payload.
            EXPECT_EQ(buf[c.len], '\0');
        }
    }
}

TEST(WebSocket, ReaderRefusesFragmentsAndOversizedPayloads)
{
    const struct {
        const char* what;
        std::string bytes;
        // cap excludes the NUL, so a payload of exactly cap bytes is still accepted.
        size_t cap;
        int result;
        // left_unread shows how far the reader went before refusing: a fragment after its first
        // two bytes, an oversized frame after the whole header but before any payload.
        size_t left_unread;
    } cases[] = {
        {"FIN clear", frame(false, WS_OP_TEXT, "abc"), 100, WS_REFUSED, 4 + 3},
        {"one over capacity", frame(true, WS_OP_TEXT, payload_of(65536)), 65535, WS_REFUSED, 65536},
        {"exactly capacity", frame(true, WS_OP_TEXT, payload_of(65535)), 65535, 65535, 0},
        {"over capacity, 16-bit form", frame(true, WS_OP_TEXT, payload_of(127)), 126, WS_REFUSED, 127},
    };
    std::vector<char> buf(65536 + 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sockpair sp;
        send_bytes(sp.b, c.bytes);
        uint8_t op = 0xff;
        EXPECT_EQ(ws_recv(sp.a, buf.data(), c.cap, 0, &op), c.result);
        // A refusal leaves op at zero, while an accepted frame sets it.
        EXPECT_EQ(op, c.result == WS_REFUSED ? 0 : WS_OP_TEXT);
        EXPECT_EQ(recv_ready(sp.a).size(), c.left_unread);
    }
}

TEST(WebSocket, ReaderReportsEndOfStreamAnywhereInAFrame)
{
    std::string whole = frame(true, WS_OP_TEXT, payload_of(300));
    // 300 bytes need the 16-bit length form; the cuts fall before any byte, inside the first two
    // bytes, inside the extended length, later in the frame, and inside the payload.
    for (size_t cut : {size_t(0), size_t(1), size_t(3), size_t(6), size_t(100)}) {
        SCOPED_TRACE(cut);
        sockpair sp;
        send_bytes(sp.b, whole.substr(0, cut));
        sp.close_b();
        char buf[512];
        uint8_t op = 0xff;
        // Each cut point yields 0, as a clean end of stream would, with op cleared.
        EXPECT_EQ(ws_recv(sp.a, buf, sizeof buf - 1, 0, &op), 0);
        EXPECT_EQ(op, 0);
    }
}

TEST(WebSocket, CloseAndPingAreAnsweredWithoutPayload)
{
    const struct {
        std::string bytes;
        // result is the payload length; for a close this includes the two status bytes.
        int result;
        uint8_t opcode;
        // answer is what the reader sends back by itself: an empty close for a close, an empty
        // pong for a ping, and nothing for the rest.
        std::string answer;
    } cases[] = {
        {frame(true, WS_OP_CLOSE, "\x03\xe8" "bye"), 5, WS_OP_CLOSE, std::string("\x88\x00", 2)},
        {frame(true, WS_OP_CLOSE, ""), 0, WS_OP_CLOSE, std::string("\x88\x00", 2)},
        {frame(true, WS_OP_PING, "hello"), 5, WS_OP_PING, std::string("\x8a\x00", 2)},
        {frame(true, WS_OP_PONG, "x"), 1, WS_OP_PONG, ""},
        {frame(true, WS_OP_TEXT, "text", ""), 4, WS_OP_TEXT, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.opcode));
        sockpair sp;
        send_bytes(sp.b, c.bytes);
        char buf[64];
        uint8_t op = 0;
        EXPECT_EQ(ws_recv(sp.a, buf, sizeof buf - 1, 0, &op), c.result);
        EXPECT_EQ(op, c.opcode);
        // Reads whatever the reader has already written back on the other end.
        EXPECT_EQ(recv_ready(sp.b), c.answer);
    }
}

TEST(WebSocket, SendingToAPeerThatHasGoneAwayFailsWithoutASignal)
{
    // With the default disposition a SIGPIPE would end this test program.
    struct sigaction current;
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &current), 0);
    // Only with the default disposition would a raised signal end the process, so the expectations
    // below show that no signal came.
    ASSERT_EQ(current.sa_handler, SIG_DFL);
    sockpair sp;
    sp.close_b();
    // Cleared so that the EPIPE check sees the send's own failure.
    errno = 0;
    EXPECT_EQ(ws_send(sp.a, "x", 1, 0, nullptr, WS_OP_TEXT), -1);
    EXPECT_EQ(errno, EPIPE);
}

// Runs the client handshake against `server`, which gets the other end of a
// socket pair, and returns its result.
int upgrade_against(const std::function<void(int)>& server, int* client_sock = nullptr,
                    sockpair* keep = nullptr)
{
    // Without keep, the pair is local and closes on return; a caller that reads from the client
    // socket afterwards passes keep.
    sockpair local;
    sockpair& sp = keep ? *keep : local;
    // The server runs on its own thread because ws_upgrade blocks until a reply or end of stream
    // arrives.
    std::thread peer([&] { server(sp.b); });
    http reply;
    int r = ws_upgrade(sp.a, "/chat", "example.com:8000", "X-Extra: 1\r\n", &reply);
    // Joined before returning, so the lambda's reference to sp stays valid for as long as it runs.
    peer.join();
    if (client_sock)
        *client_sock = sp.a;
    return r;
}

TEST(WebSocket, ClientHandshakeChecksTheAcceptValue)
{
    // Captured by reference, so the checks after the upgrade can read the request the server
    // parsed.
    http seen;
    sockpair sp;
    int client = -1;
    auto accept = [&](int s) {
        http_reset(&seen);
        ASSERT_GT(http_parse(&seen, http_recv(s, &seen)), 0);
        // The 101 reply and a first frame arrive together; the frame must be
        // left for the frame reader.
        ws_handshake(s, &seen);
        ws_send(s, "hi", 2, 0, nullptr, WS_OP_TEXT);
    };
    // sp is passed as keep so the client socket stays open for the frame read below.
    EXPECT_EQ(upgrade_against(accept, &client, &sp), 1);
    EXPECT_STREQ(seen.m_pMethod, "GET");
    EXPECT_STREQ(seen.m_pURI, "/chat");
    EXPECT_STREQ(http_header(&seen, "Host"), "example.com:8000");
    EXPECT_STREQ(http_header(&seen, "Sec-WebSocket-Version"), "13");
    EXPECT_STREQ(http_header(&seen, "X-Extra"), "1");
    // 24 characters is the padded base64 form of a 16-byte key: six groups of four.
    EXPECT_EQ(strlen(http_header(&seen, "Sec-WebSocket-Key")), 24u);
    char buf[8];
    uint8_t op;
    // A capacity of 7 leaves buf's eighth byte for the NUL that STREQ needs.
    EXPECT_EQ(ws_recv(client, buf, 7, 0, &op), 2);
    EXPECT_STREQ(buf, "hi");

    // Every refusal gives -1 except an empty reply, which the client sees as a bare end of stream
    // and reports as 0.
    const struct { const char* what; std::string reply; int result; } refusals[] = {
        {"not found", "HTTP/1.0 404 Not Found\r\n\r\n", -1},
        {"wrong accept value",
         "HTTP/1.1 101 Switching Protocols\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n", -1},
        {"malformed", "garbage\r\n\r\n", -1},
        {"no reply", "", 0},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.what);
        auto refuse = [&](int s) {
            http h;
            http_recv(s, http_reset(&h));
            send_bytes(s, c.reply);
            // Shutting the sending side lets the client see the end of the reply instead of
            // waiting for more.
            shutdown(s, SHUT_WR);
        };
        EXPECT_EQ(upgrade_against(refuse), c.result);
    }
}

} // namespace

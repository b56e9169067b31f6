// SHA-1 and Base64 against their published test vectors, and the accept value
// of the WebSocket handshake.
#include "harness.h"

#include <gtest/gtest.h>

namespace {

std::string hex(const uint8_t* p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        // High nibble first in lowercase, so 0xda becomes "da".
        s += digits[p[i] & 15];
    }
    return s;
}

TEST(Digest, Sha1MatchesPublishedVectors)
{
    const struct { std::string input; const char* digest; } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        // 56 bytes: the length no longer fits the first padded block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "a49b2446a02c645bf419f995b67091253a04a259"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
    };
    for (const auto& c : cases) {
        uint8_t d[20];
        sha1_digest(c.input.data(), c.input.size(), d);
        EXPECT_EQ(hex(d, 20), c.digest) << "input of " << c.input.size() << " bytes";
    }
}

TEST(Digest, Base64MatchesPublishedVectors)
{
    const struct { const char* input; const char* output; } cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        // Sixteen bytes hold the longest output, "Zm9vYmFy", plus the terminator that EXPECT_STREQ
        // relies on; the returned count leaves the terminator out.
        char out[16];
        size_t n = base64_encode(c.input, strlen(c.input), out);
        EXPECT_STREQ(out, c.output);
        EXPECT_EQ(n, strlen(c.output));
    }
    const uint8_t high[] = {0xfb, 0xff, 0xbf};  // the last two letters of the alphabet
    char out[8];
    base64_encode(high, 3, out);
    EXPECT_STREQ(out, "+/+/");
}

// The sample handshake of the WebSocket protocol's definition.
TEST(Digest, HandshakeRepliesWithTheSampleAcceptValue)
{
    sockpair sp;
    http h;
    http_reset(&h);
    const std::string head =
        "GET /chat HTTP/1.1\r\nHost: server.example.com\r\nUpgrade: websocket\r\n"
        "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
        "Sec-WebSocket-Version: 13\r\n\r\n";
    // The head goes straight into the parser's buffer, with no socket involved.
    memcpy(h.m_aBuf, head.data(), head.size());
    // The parse must report the head's full length, showing it was taken up to and including the
    // blank line.
    ASSERT_EQ(http_parse(&h, int(head.size()) - 1), int(head.size()));

    const std::string reply =
        "HTTP/1.1 101 Switching Protocols\r\nConnection: Upgrade\r\n"
        "Upgrade: websocket\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";
    // ws_handshake returns the number of bytes written, which must equal the sample reply's
    // length.
    EXPECT_EQ(ws_handshake(sp.a, &h), int(reply.size()));
    EXPECT_EQ(recv_ready(sp.b), reply);
}

} // namespace

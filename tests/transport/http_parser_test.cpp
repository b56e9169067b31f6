// Reading request heads from a socket and parsing them in place.
#include "harness.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

namespace {

// Parses `head` as the reader would hand it over: up to the CR of the empty
// line, the final LF not counted.
int parse(http& h, const std::string& head)
{
    http_reset(&h);
    memcpy(h.m_aBuf, head.data(), head.size());
    int n = int(head.size());
    if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0)
        --n;
    return http_parse(&h, n);
}

std::string headers(int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += "H" + std::to_string(i) + ": v" + std::to_string(i) + "\r\n";
    return s;
}

TEST(HttpParser, ReaderStopsAtTheEmptyLineAndLeavesTheRestInTheSocket)
{
    sockpair sp;
    send_bytes(sp.b, "GET / HTTP/1.1\r\n\r\nbody");
    http h;
    http_reset(&h);
    int n = http_recv(sp.a, &h);
    EXPECT_EQ(n, 17);
    EXPECT_EQ(http_parse(&h, n), 18);
    EXPECT_STREQ(h.m_pMethod, "GET");
    EXPECT_STREQ(h.m_pURI, "/");
    EXPECT_STREQ(h.m_pVersion, "HTTP/1.1");
    EXPECT_EQ(h.m_nHeaders, 0);
    EXPECT_EQ(recv_ready(sp.a), "body");
}

TEST(HttpParser, AcceptedHeadsAreSplitInPlace)
{
    const struct {
        std::string head;
        const char *method, *uri, *version;
        std::vector<std::pair<std::string, std::string>> fields;
    } cases[] = {
        {"GET /a?b=%20 HTTP/1.0\r\nHost: x\r\nAccept:  */*\r\n\r\n", "GET", "/a?b=%20", "HTTP/1.0",
         {{"Host", "x"}, {"Accept", "*/*"}}},
        // The third token runs to the CR, spaces included.
        {"GET / HTTP/1.1 and more\r\n\r\n", "GET", "/", "HTTP/1.1 and more", {}},
        {" / HTTP/1.1\r\n\r\n", "", "/", "HTTP/1.1", {}},
        // Names are not trimmed; values lose leading spaces only, and a tab stays.
        {"GET / HTTP/1.1\r\nName : v \r\nTab:\tt\r\nEmpty:\r\n\r\n", "GET", "/", "HTTP/1.1",
         {{"Name ", "v "}, {"Tab", "\tt"}, {"Empty", ""}}},
        {"GET / HTTP/1.1\r\nA: 1\r\na: 2\r\n\r\n", "GET", "/", "HTTP/1.1", {{"A", "1"}, {"a", "2"}}},
        // A response head, as the client handshake reads it.
        {"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n", "HTTP/1.1", "101",
         "Switching Protocols", {{"Upgrade", "websocket"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        http h;
        ASSERT_EQ(parse(h, c.head), int(c.head.size()));
        EXPECT_STREQ(h.m_pMethod, c.method);
        EXPECT_STREQ(h.m_pURI, c.uri);
        EXPECT_STREQ(h.m_pVersion, c.version);
        ASSERT_EQ(h.m_nHeaders, int(c.fields.size()));
        for (size_t k = 0; k < c.fields.size(); ++k) {
            EXPECT_EQ(h.m_aHeaderN[k], c.fields[k].first);
            EXPECT_EQ(h.m_aHeaderV[k], c.fields[k].second);
        }
    }
}

TEST(HttpParser, MalformedHeadsFailAndLeaveNoTokens)
{
    const char* cases[] = {
        "\r\n\r\n",
        "GET /\r\n\r\n",                                  // two tokens only
        "GET\r\nX: a b\r\n\r\n",                          // spaces of a later line do not count
        "GET / HTTP/1.1\r\nNoColon\r\n\r\n",
        "GET / HTTP/1.1\r\nNoColon\r\nHost: x\r\n\r\n",   // a colon of a later line does not count
        "GET / HTTP/1.1\r\nA: 1\r\n folded\r\n\r\n",
        "GET / HTTP/1.1\r\nA: 1\r\n\tfolded\r\n\r\n",
        "GET / HTTP/1.1\r\nA: 1\r\n",                     // the empty line is missing
        "GET / HTTP/1.1",
        "",
    };
    for (const char* head : cases) {
        SCOPED_TRACE(head);
        http h;
        EXPECT_LE(parse(h, head), 0);
        EXPECT_EQ(h.m_pMethod, nullptr);
        EXPECT_EQ(h.m_pURI, nullptr);
        EXPECT_EQ(h.m_pVersion, nullptr);
        EXPECT_EQ(h.m_nHeaders, 0);
        EXPECT_STREQ(http_header(&h, "A"), "");
    }
}

TEST(HttpParser, AtMostThirtyOneHeaderLines)
{
    http h;
    std::string head = "GET / HTTP/1.1\r\n" + headers(31) + "\r\n";
    EXPECT_EQ(parse(h, head), int(head.size()));
    EXPECT_EQ(h.m_nHeaders, 31);
    EXPECT_STREQ(http_header(&h, "H30"), "v30");
    EXPECT_LE(parse(h, "GET / HTTP/1.1\r\n" + headers(32) + "\r\n"), 0);
    EXPECT_EQ(h.m_nHeaders, 0);
}

TEST(HttpParser, HeaderLookupIgnoresCaseAndFindsTheFirst)
{
    http h;
    ASSERT_GT(parse(h, "GET / HTTP/1.1\r\nSec-WebSocket-Key: k1\r\nsec-websocket-key: k2\r\n\r\n"), 0);
    EXPECT_STREQ(http_header(&h, "sec-websocket-key"), "k1");
    EXPECT_STREQ(http_header(&h, "SEC-WEBSOCKET-KEY"), "k1");
    EXPECT_STREQ(http_header(&h, "Sec-WebSocket-Version"), "");
    EXPECT_EQ(atoi(http_header(&h, "Sec-WebSocket-Version")), 0);
}

TEST(HttpParser, CutHeadsFail)
{
    // A head longer than the buffer: the reader takes exactly 4096 bytes and
    // the parse fails for want of the empty line.
    {
        sockpair sp;
        send_bytes(sp.b, "GET /" + std::string(5000, 'x') + " HTTP/1.1\r\n\r\n");
        http h;
        http_reset(&h);
        int n = http_recv(sp.a, &h);
        EXPECT_EQ(n, HTTP_HEAD_MAX);
        EXPECT_LE(http_parse(&h, n), 0);
        EXPECT_EQ(recv_ready(sp.a).size(), size_t(5018 - HTTP_HEAD_MAX));
    }
    // The peer goes away in the middle of the head, or before sending anything.
    for (std::string part : {"GET / HTTP/1.1\r\nHost: x\r\n", ""}) {
        sockpair sp;
        send_bytes(sp.b, part);
        sp.close_b();
        http h;
        http_reset(&h);
        int n = http_recv(sp.a, &h);
        EXPECT_EQ(n, int(part.size()));
        EXPECT_LE(http_parse(&h, n > 0 ? n : 0), 0);
    }
}

TEST(HttpParser, CopyPointsIntoItsOwnBuffer)
{
    http src, dst;
    ASSERT_GT(parse(src, "GET /moved HTTP/1.1\r\nX-Tag: 7\r\n\r\n"), 0);
    http_copy(&dst, &src);
    memset(src.m_aBuf, 'z', sizeof src.m_aBuf);
    EXPECT_STREQ(dst.m_pURI, "/moved");
    EXPECT_STREQ(http_header(&dst, "x-tag"), "7");
    EXPECT_TRUE(dst.m_pMethod >= dst.m_aBuf && dst.m_pMethod < dst.m_aBuf + HTTP_HEAD_MAX);
}

} // namespace

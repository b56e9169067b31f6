// The log of a running server: lines from many threads into a descriptor
// that nobody reads. Logging never waits, lines arrive whole and in each
// thread's order, and every line that did not arrive is counted.
#include "harness.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <thread>

namespace {

// Points a standard descriptor at a fresh pipe until destroyed; what the pipe
// holds is read with take().
class redirected {
public:
    explicit redirected(int fd) : m_fd(fd)
    {
        fflush(nullptr);
        m_saved = dup(fd);
        int p[2];
        EXPECT_EQ(pipe(p), 0);
        m_read = p[0];
        dup2(p[1], fd);
        close(p[1]);
        fcntl(m_read, F_SETFL, O_NONBLOCK);
    }
    ~redirected()
    {
        restore();
        close(m_read);
    }
    void restore()
    {
        if (m_saved < 0)
            return;
        dup2(m_saved, m_fd);
        close(m_saved);
        m_saved = -1;
    }
    std::string take() { return recv_ready_fd(m_read); }

private:
    static std::string recv_ready_fd(int fd)
    {
        std::string out;
        char buf[65536];
        ssize_t r;
        while ((r = read(fd, buf, sizeof buf)) > 0)
            out.append(buf, size_t(r));
        return out;
    }
    int m_fd, m_saved = -1, m_read = -1;
};

TEST(Log, NeverWaitsKeepsEachThreadsOrderAndCountsWhatItDrops)
{
    if (!test_port_free())
        GTEST_SKIP() << "port " << test_port() << " is taken by another process";
    const int threads = 4, lines = 20000;
    ccs_limits limits = ccs_default_limits();
    limits.drain_ms = 300;  // how long the stop waits for the log
    ccs_set_limits(&limits);
    sockaddr_in a = test_address(INADDR_LOOPBACK);
    ccs_start(&a, &g_callbacks);

    std::string out, err, direct;
    {
        redirected to_out(1), to_err(2);
        std::vector<std::thread> writers;
        for (int t = 0; t < threads; ++t)
            writers.emplace_back([t] {
                for (int i = 0; i < lines; ++i) {
                    char line[64];
                    int n = snprintf(line, sizeof line, "thread %d line %d ..................\n", t, i);
                    ccs_log(1, line, size_t(n));
                }
            });
        for (auto& w : writers)
            w.join();
        ccs_stop();
        out = to_out.take();
        // Outside a running server the text is written at once.
        ccs_log(1, "direct\n", 7);
        direct = to_out.take();
        to_out.restore();
        to_err.restore();
        err = to_err.take();
    }
    ccs_set_limits(nullptr);

    std::istringstream in(out);
    std::string line;
    std::map<int, int> last;
    long received = 0;
    while (std::getline(in, line)) {
        int t = -1, i = -1;
        char tail[32] = "";
        ASSERT_EQ(sscanf(line.c_str(), "thread %d line %d %31s", &t, &i, tail), 3) << line;
        ASSERT_STREQ(tail, "..................") << "a line cut short";
        auto seen = last.find(t);
        ASSERT_TRUE(seen == last.end() || seen->second < i) << "thread " << t << " out of order";
        last[t] = i;
        ++received;
    }
    EXPECT_EQ(out.back(), '\n');
    long dropped = long(threads) * lines - received;
    EXPECT_GT(dropped, 0) << "more than the buffers and the pipe hold was written";
    EXPECT_EQ(err, "!log: " + std::to_string(dropped) + " lines dropped\n");
    EXPECT_EQ(direct, "direct\n");
}

// The request log's line: the peer, the target with every byte that could
// end the line or steer a terminal written as %XX, and "what" alone without
// a peer.
TEST(Log, EventLinesEscapeTheTarget)
{
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(51234);
    peer.sin_addr.s_addr = htonl(0x7f000001);
    struct {
        const char* what;
        const sockaddr_in* from;
        const char* target;
        std::string line;
    } cases[] = {
        {"on_http_request", &peer, "/hello.txt", "on_http_request: 127.0.0.1:51234 /hello.txt\n"},
        {"on_ws_connect", &peer, "/a b%20\r\n\x1b[2J\x7f\xc3\xa9",
         "on_ws_connect: 127.0.0.1:51234 /a b%2520%0D%0A%1B[2J%7F%C3%A9\n"},
        {"400", &peer, "", "400: 127.0.0.1:51234 \n"},
        {"400", &peer, nullptr, "400: 127.0.0.1:51234 \n"},
        {"on_ws_data", nullptr, nullptr, "on_ws_data\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        redirected to_out(1);
        ccs_log_event(c.what, c.from, c.target);
        EXPECT_EQ(to_out.take(), c.line);
    }
}

// Every 400 reply the transport sends is logged, with the target when the
// head parsed.
TEST(Log, EveryBadRequestIsLogged)
{
    struct {
        const char* what;
        std::string head;
        std::string line;
    } cases[] = {
        {"no request line", "\r\n\r\n", "400: 0.0.0.0:0 \n"},
        {"bare LF", "GET /x HTTP/1.0\n\n", "400: 0.0.0.0:0 \n"},
        {"upgrade without a key", "GET /chat%41 HTTP/1.1\r\nUpgrade: websocket\r\n\r\n",
         "400: 0.0.0.0:0 /chat%2541\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_hooks = hooks{};
        sockpair sp;
        context ctx{};
        ctx.calls = &g_callbacks;
        http_reset(&ctx.hdr);
        send_bytes(sp.b, c.head);
        redirected to_out(1);
        on_http(sp.a, &ctx);
        EXPECT_EQ(to_out.take(), c.line);
        EXPECT_EQ(recv_ready(sp.b).substr(0, 24), "HTTP/1.0 400 Bad Request");
        ccs_release(&ctx);
    }
}

} // namespace

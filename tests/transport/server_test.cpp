// The connection server on its test port, driven by real clients.
#include "harness.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>

namespace {

const uint8_t k_mask[4] = {0xa1, 0xb2, 0xc3, 0xd4};

// Worker threads of the server now running in this process.
int workers_now()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) {
            std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
            std::string name;
            n += std::getline(comm, name) && name == "ccs_worker";
        }
        closedir(d);
    }
    return n;
}

std::string peer_text(const sockaddr_in& a)
{
    char ip[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &a.sin_addr, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(ntohs(a.sin_port));
}

std::string host_text() { return "127.0.0.1:" + std::to_string(test_port()); }

// Client sockets of one test, closed when it ends.
struct clients {
    std::vector<int> fds;
    ~clients()
    {
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
    }
    int open()
    {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        timeval limit{30, 0};  // a broken server fails the test instead of hanging it
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in to = test_address(INADDR_LOOPBACK);
        EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        fds.push_back(s);
        return s;
    }
    // A client that has upgraded to WebSocket.
    int open_ws(const std::string& path = "/ws")
    {
        int s = open();
        http h;
        EXPECT_EQ(ws_upgrade(s, path.c_str(), host_text().c_str(), "", &h), 1);
        return s;
    }
    void close_one(size_t k)
    {
        close(fds[k]);
        fds[k] = -1;
    }
};

std::string local_text(int sock)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(sock, reinterpret_cast<sockaddr*>(&a), &len);
    return peer_text(a);
}

// Answers every request with its target and the peer the server saw.
int reply_with_target(int sock, context* ctx)
{
    std::string reply = "HTTP/1.0 200 OK\r\n\r\n" + std::string(ctx->hdr.m_pURI) + " " +
                        peer_text(ctx->from);
    ccs_send(sock, reply.data(), reply.size(), 0);
    return 0;
}

std::string expected_reply(int sock, const std::string& target)
{
    return "HTTP/1.0 200 OK\r\n\r\n" + target + " " + local_text(sock);
}

// Reads until the end of the stream; false when the stream ended in an error
// (a reset) instead.
bool read_to_clean_end(int sock, std::string& out)
{
    char buf[65536];
    for (;;) {
        ssize_t r = recv(sock, buf, sizeof buf, 0);
        if (r == 0)
            return true;
        if (r < 0)
            return false;
        out.append(buf, size_t(r));
    }
}

// True when the server has closed the connection: its end is readable now
// and there is nothing before it.
bool ended_now(int sock)
{
    pollfd p = {sock, POLLIN, 0};
    char c;
    return poll(&p, 1, 0) == 1 && recv(sock, &c, 1, MSG_DONTWAIT) == 0;
}

// Sends a text message and reads the echo the hooks of the WebSocket tests
// give back.
std::string ws_exchange(int sock, const std::string& text)
{
    ws_send(sock, text.data(), text.size(), 0, k_mask, WS_OP_TEXT);
    char buf[256];
    uint8_t op = 0;
    int r = ws_recv(sock, buf, sizeof buf - 1, 0, &op);
    return std::string(buf, r > 0 ? size_t(r) : 0);
}

class Server : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test_port_free())
            GTEST_SKIP() << "port " << test_port()
                         << " is taken by another process; the server tests need it";
        g_hooks = hooks{};
        ccs_set_limits(nullptr);
    }
    void TearDown() override
    {
        ccs_stop();  // nothing happens when the server is not running
        g_hooks = hooks{};
        ccs_set_limits(nullptr);
    }
    // What the hooks record: it outlives the server, which TearDown stops.
    event_log m_events;

    void start(const ccs_limits& limits)
    {
        ccs_set_limits(&limits);
        sockaddr_in a = test_address(INADDR_LOOPBACK);
        ccs_start(&a, &g_callbacks);
    }
    // Hooks that answer every request with reply_with_target, take every
    // upgrade, echo every message and record every close in m_events as
    // "opcode length".
    void serve_everything()
    {
        g_hooks.http_request = reply_with_target;
        g_hooks.ws_handshake = [](int, context*) { return 1; };
        g_hooks.ws_connect = [](int, context*) { return 1; };
        g_hooks.ws_data = [](int sock, context*, char* data, size_t len, char) {
            ws_send(sock, data, len, 0, nullptr, WS_OP_TEXT);
            return 1;
        };
        g_hooks.ws_close = [this](int, context*, char*, size_t len, char op) {
            m_events.add(std::to_string(op) + " " + std::to_string(long(len)));
        };
    }
    // The defaults with a single worker, which every connection then shares.
    static ccs_limits one_worker()
    {
        ccs_limits limits = ccs_default_limits();
        limits.workers = 1;
        return limits;
    }
};

using ServerDeathTest = Server;

TEST_F(ServerDeathTest, APortInUseEndsTheProcessWithTheBindMessage)
{
    int holder = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = test_address(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    std::string line = "^!bind:127\\.0\\.0\\.1:" + std::to_string(test_port()) + ": " +
                       strerror(EADDRINUSE) + "\n$";
    EXPECT_EXIT(ccs_start(&a, &g_callbacks), ::testing::ExitedWithCode(EADDRINUSE), line);
    close(holder);
}

TEST_F(Server, PortZeroListensOnAPortTheSystemChoseAndTellsWhich)
{
    g_hooks.http_request = reply_with_target;
    sockaddr_in before{};
    EXPECT_EQ(ccs_bound(&before), 0) << "not running yet";
    sockaddr_in a = test_address(INADDR_LOOPBACK);
    a.sin_port = 0;
    ccs_start(&a, &g_callbacks);
    sockaddr_in bound{};
    ASSERT_EQ(ccs_bound(&bound), 1);
    EXPECT_NE(bound.sin_port, 0);
    EXPECT_EQ(bound.sin_addr.s_addr, htonl(INADDR_LOOPBACK));

    int s = socket(AF_INET, SOCK_STREAM, 0);
    timeval limit{30, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&bound), sizeof bound), 0);
    std::string head = "GET /zero HTTP/1.0\r\n\r\n", got;
    send(s, head.data(), head.size(), 0);
    EXPECT_TRUE(read_to_clean_end(s, got));
    EXPECT_EQ(got, expected_reply(s, "/zero"));
    close(s);
    ccs_stop();
    EXPECT_EQ(ccs_bound(&bound), 0) << "stopped";
}

TEST_F(Server, ManyConnectionsAtOnceAreAllServedAndStopJoinsEveryThread)
{
    g_hooks.http_request = reply_with_target;
    start(ccs_default_limits());
    EXPECT_EQ(workers_now(), 40);
    rlimit files;
    getrlimit(RLIMIT_NOFILE, &files);
    EXPECT_EQ(files.rlim_cur, files.rlim_max) << "every table full needs the descriptors";

    clients c;
    const int n = 300;
    for (int k = 0; k < n; ++k)
        c.open();
    for (int k = 0; k < n; ++k)
        send_bytes(c.fds[k], "GET /" + std::to_string(k) + " HTTP/1.0\r\n\r\n");
    for (int k = 0; k < n; ++k)
        EXPECT_EQ(recv_to_eof(c.fds[k]), expected_reply(c.fds[k], "/" + std::to_string(k)));

    ccs_stop();
    EXPECT_EQ(workers_now(), 0);
}

// The control connection of the any-address goes through loopback, and a
// restart binds again although the connections the server closed still hold
// the port in TIME_WAIT.
TEST_F(Server, RestartsRightAfterStoppingOnEitherAddress)
{
    g_hooks.http_request = reply_with_target;
    for (uint32_t host : {INADDR_ANY, INADDR_LOOPBACK, INADDR_ANY}) {
        sockaddr_in a = test_address(host);
        ccs_start(&a, &g_callbacks);
        clients c;
        int s = c.open();
        send_bytes(s, "GET /again HTTP/1.0\r\n\r\n");
        EXPECT_EQ(recv_to_eof(s), expected_reply(s, "/again"));
        ccs_stop();
    }
}

TEST_F(Server, WebSocketConnectionsKeepTheirStateAcrossSlotMoves)
{
    event_log& closes = m_events;
    g_hooks.ws_handshake = [](int sock, context* ctx) {
        if (strcmp(ctx->hdr.m_pURI, "/refuse") != 0)
            return 1;
        ccs_send(sock, "HTTP/1.0 404 Not Found\r\n\r\n", 26, 0);
        return 0;
    };
    g_hooks.ws_connect = [](int, context* ctx) {
        ctx->nest = reinterpret_cast<void*>(intptr_t(atoi(ctx->hdr.m_pURI + 4) + 1));
        return 1;
    };
    // Echoes the unit, the request record and the peer the connection carries.
    g_hooks.ws_data = [](int sock, context* ctx, char* data, size_t, char) {
        std::string reply = std::to_string(intptr_t(ctx->nest) - 1) + " " + ctx->hdr.m_pURI +
                            " " + http_header(&ctx->hdr, "x-tag") + " " + peer_text(ctx->from) +
                            " " + data;
        ws_send(sock, reply.data(), reply.size(), 0, nullptr, WS_OP_TEXT);
        return strcmp(data, "bye") != 0 ? 1 : 0;
    };
    g_hooks.ws_close = [&closes](int, context* ctx, char*, size_t len, char op) {
        closes.add(std::to_string(intptr_t(ctx->nest) - 1) + " " + std::to_string(op) + " " +
                   std::to_string(long(len)));
    };
    start(ccs_default_limits());

    clients c;
    const int n = 120;
    for (int k = 0; k < n; ++k) {
        http h;
        std::string tag = "X-Tag: t" + std::to_string(k) + "\r\n";
        ASSERT_EQ(ws_upgrade(c.open(), ("/ws/" + std::to_string(k)).c_str(), host_text().c_str(),
                             tag.c_str(), &h), 1);
    }
    auto exchange = [&](int k, const std::string& text) {
        std::string expected = std::to_string(k) + " /ws/" + std::to_string(k) + " t" +
                               std::to_string(k) + " " + local_text(c.fds[k]) + " " + text;
        EXPECT_EQ(ws_exchange(c.fds[k], text), expected);
    };
    for (int k = 0; k < n; ++k)
        exchange(k, "first");

    // Closing every other connection moves the last slots of each thread
    // into the freed ones.
    std::multiset<std::string> expected_closes;
    for (int k = 0; k < n; k += 2) {
        ws_send(c.fds[k], nullptr, 0, 0, k_mask, WS_OP_CLOSE);
        EXPECT_EQ(recv_to_eof(c.fds[k]), std::string("\x88\x00", 2));
        c.close_one(size_t(k));
        expected_closes.insert(std::to_string(k) + " 8 0");
    }
    // A message in fragments, its reader moving along with its slot.
    send_bytes(c.fds[5], frame(false, WS_OP_TEXT, "sec"));
    for (int k = 1; k < n; k += 2)
        if (k != 5)
            exchange(k, "second");
    send_bytes(c.fds[5], frame(true, WS_OP_CONTINUATION, "ond"));
    char buf[256];
    uint8_t op;
    int r = ws_recv(c.fds[5], buf, sizeof buf - 1, 0, &op);
    EXPECT_EQ(std::string(buf, r > 0 ? size_t(r) : 0), "5 /ws/5 t5 " + local_text(c.fds[5]) + " second");

    // An unmasked frame ends its connection with a close frame; "bye" is
    // answered and then ends its connection through the data callback.
    send_bytes(c.fds[1], frame(true, WS_OP_TEXT, "plain", ""));
    EXPECT_EQ(recv_to_eof(c.fds[1]), "\x88\x02\x03\xea");
    expected_closes.insert("1 0 " + std::to_string(WS_REFUSED));
    exchange(3, "bye");
    EXPECT_EQ(recv_to_eof(c.fds[3]), "");
    expected_closes.insert("3 1 3");

    // An upgrade the callback refuses gets its reply and is closed.
    http h;
    EXPECT_EQ(ws_upgrade(c.open(), "/refuse", host_text().c_str(), "", &h), -1);
    EXPECT_STREQ(h.m_pCode, "404");

    ASSERT_TRUE(closes.wait_size(expected_closes.size()));
    std::vector<std::string> seen = closes.events();
    EXPECT_EQ(std::multiset<std::string>(seen.begin(), seen.end()), expected_closes);

    // Stopping closes the open connections without the close callback.
    ccs_stop();
    for (int k = 5; k < n; k += 2)
        EXPECT_EQ(recv_to_eof(c.fds[k]), "");
    EXPECT_EQ(closes.events().size(), expected_closes.size());
}

// One worker, so that the connections left waiting share it with the one
// served meanwhile. A message sent in pieces has the same limit as a frame.
TEST_F(Server, DeadlinesEndPartialHeadsAndFramesButNotIdleWebSockets)
{
    serve_everything();
    ccs_limits limits = one_worker();
    limits.head_ms = 300;
    start(limits);

    clients c;
    int idle_ws = c.open_ws();
    int partial_head = c.open();
    send_bytes(partial_head, "GET /slow HT");
    int partial_frame = c.open_ws();
    send_bytes(partial_frame, frame(true, WS_OP_TEXT, "cut").substr(0, 3));
    int partial_message = c.open_ws();  // whole frames, but the message never ends
    send_bytes(partial_message, frame(false, WS_OP_TEXT, "part") + frame(true, WS_OP_PING, "p"));
    int other = c.open();
    send_bytes(other, "GET /other HTTP/1.0\r\n\r\n");
    EXPECT_EQ(recv_to_eof(other), expected_reply(other, "/other"));

    // Both are closed once the head limit has passed, without a reply.
    EXPECT_EQ(recv_to_eof(partial_head), "");
    EXPECT_EQ(recv_to_eof(partial_frame), "");
    EXPECT_EQ(recv_to_eof(partial_message), frame(true, WS_OP_PONG, "p", ""));
    ASSERT_TRUE(m_events.wait_size(2));
    EXPECT_EQ(m_events.events(), (std::vector<std::string>{"0 -1", "0 -1"}));
    // Idle longer than the limit, and still there.
    EXPECT_EQ(ws_exchange(idle_ws, "still here"), "still here");
}

TEST_F(Server, AFullTableDropsItsOldestConnectionWaitingForAHead)
{
    serve_everything();
    ccs_limits limits = one_worker();
    limits.slots = 3;
    limits.drain_ms = 60000;  // a closing connection stays until dropped
    auto request = [](int s, const std::string& target) {
        send_bytes(s, "GET " + target + " HTTP/1.0\r\n\r\n");
        return recv_to_eof(s) == expected_reply(s, target);
    };

    // The table's connections in the order they came: 'h' waits for its
    // head, 'c' is closing (its reply read, it drains), 'w' is a WebSocket
    // connection; and the one a new connection pushes out (-1: the new one
    // is closed at once).
    const struct {
        const char* what;
        std::string kinds;
        int dropped;
    } cases[] = {
        {"all waiting for a head: the oldest goes", "hhh", 0},
        {"a closing one goes before older ones", "hch", 1},
        {"WebSocket connections stay, however old", "whw", 1},
        {"all WebSocket connections: the new one goes", "www", -1},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        start(limits);
        clients c;
        std::vector<int> held;
        for (char kind : t.kinds) {
            int s = kind == 'w' ? c.open_ws() : c.open();
            if (kind == 'c') {
                EXPECT_TRUE(request(s, "/closing"));
            }
            held.push_back(s);
        }
        int fresh = c.open();
        if (t.dropped < 0) {
            EXPECT_EQ(recv_to_eof(fresh), "");
        } else {
            EXPECT_TRUE(request(fresh, "/new"));
        }
        // A closing one has had its end of stream already: only the others
        // tell whether they were kept.
        for (size_t k = 0; k < held.size(); ++k) {
            if (int(k) == t.dropped) {
                EXPECT_TRUE(t.kinds[k] == 'c' || recv_to_eof(held[k]).empty()) << k;
            } else if (t.kinds[k] == 'h') {
                EXPECT_TRUE(request(held[k], "/kept")) << k;
            } else if (t.kinds[k] == 'w') {
                EXPECT_EQ(ws_exchange(held[k], "kept"), "kept") << k;
            }
        }
        ccs_stop();
    }
    {
        SCOPED_TRACE("every worker full: the last one taking connections makes room");
        limits.workers = 2;
        limits.slots = 1;
        start(limits);
        clients c;
        int a = c.open(), b = c.open();
        EXPECT_TRUE(request(c.open(), "/new"));
        EXPECT_TRUE(ended_now(a) || ended_now(b));
        ccs_stop();
    }
    EXPECT_EQ(m_events.events().size(), 0u);
}

TEST_F(Server, ARequestBodyAndAPipelinedRequestDoNotCutTheReply)
{
    // Static: the worker's send of it and this thread know nothing of each
    // other but through the socket.
    static const std::string reply = "HTTP/1.0 200 OK\r\n\r\n" + std::string(256 * 1024, 'r');
    g_hooks.http_request = [](int sock, context*) {
        ccs_send(sock, reply.data(), reply.size(), 0);
        return 0;  // the body and the next request are not read
    };
    start(ccs_default_limits());
    clients c;
    int s = c.open();
    const std::string body(1 << 20, 'b');
    std::thread sender([&] {
        send_bytes(s, "POST /upload HTTP/1.0\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\n\r\n" + body + "GET /second HTTP/1.0\r\n\r\n");
    });
    std::string got;
    EXPECT_TRUE(read_to_clean_end(s, got)) << "the connection was reset: " << strerror(errno);
    sender.join();
    EXPECT_TRUE(got == reply) << got.size() << " bytes of " << reply.size();
}

// Only the stop can end the blocked send here: its limit is far away.
TEST_F(Server, StopEndsABlockedSendAndAConnectionHoldingAPartialHead)
{
    event_log& log = m_events;
    g_hooks.http_request = [&log](int sock, context*) {
        log.add("sending");
        std::string big(32 << 20, 'x');
        errno = 0;
        int r = ccs_send(sock, big.data(), big.size(), 0);
        log.add(std::to_string(r) + " " + std::to_string(errno));
        return 0;
    };
    ccs_limits limits = ccs_default_limits();
    limits.send_ms = 600000;
    start(limits);
    clients c;
    int held = c.open();
    send_bytes(held, "GET /held HT");
    int reader = c.open();
    int small = 4096;
    setsockopt(reader, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    send_bytes(reader, "GET /big HTTP/1.0\r\n\r\n");
    ASSERT_TRUE(log.wait_size(1));
    EXPECT_EQ(ccs_stopping(), 0);

    ccs_stop();
    EXPECT_EQ(ccs_stopping(), 0);
    ASSERT_EQ(log.events().size(), 2u);
    EXPECT_EQ(log.events()[1], "-1 " + std::to_string(ECANCELED));
    EXPECT_EQ(recv_to_eof(held), "");
}

TEST_F(Server, APlainSendToAVanishedPeerDoesNotEndTheProcess)
{
    event_log& log = m_events;
    g_hooks.http_request = [&log](int sock, context*) {
        log.add("entered");
        // Waits until the client's reset arrives.
        pollfd p = {sock, POLLIN, 0};
        char byte;
        while (poll(&p, 1, -1) == 1 && recv(sock, &byte, 1, MSG_DONTWAIT) > 0) {
        }
        errno = 0;
        ssize_t r = send(sock, "late", 4, 0);
        log.add(std::to_string(r) + " " + std::to_string(errno));
        return 0;
    };
    start(ccs_default_limits());
    {
        clients c;
        int s = c.open();
        send_bytes(s, "GET / HTTP/1.0\r\n\r\n");
        ASSERT_TRUE(log.wait_size(1));
        linger reset{1, 0};
        setsockopt(s, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    ASSERT_TRUE(log.wait_size(2));
    EXPECT_EQ(log.events()[1], "-1 " + std::to_string(EPIPE));
    ccs_stop();

    struct sigaction after;
    sigaction(SIGPIPE, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_DFL) << "the process is left as the server found it";
}

} // namespace

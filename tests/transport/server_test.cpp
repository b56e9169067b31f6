// The connection server on its fixed port, driven by real clients.
#include "harness.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <dirent.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <set>

namespace {

const uint16_t k_port = 8000;
const uint8_t k_mask[4] = {0xa1, 0xb2, 0xc3, 0xd4};

sockaddr_in address(uint32_t host)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(k_port);
    a.sin_addr.s_addr = htonl(host);
    return a;
}

// Whether the server could bind its port now (with the server's own options).
bool port_free()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in any = address(INADDR_ANY);
    bool ok = bind(s, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0;
    close(s);
    return ok;
}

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
        sockaddr_in to = address(INADDR_LOOPBACK);
        EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        fds.push_back(s);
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
    send(sock, reply.data(), reply.size(), 0);
    return 0;
}

class Server : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!port_free())
            GTEST_SKIP() << "port " << k_port
                         << " is taken by another process; the server tests need it";
        g_hooks = hooks{};
    }
    void TearDown() override
    {
        ccs_stop();  // nothing happens when the server is not running
        g_hooks = hooks{};
    }
};

using ServerDeathTest = Server;

TEST_F(ServerDeathTest, APortInUseEndsTheProcessWithTheBindMessage)
{
    int holder = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = address(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    EXPECT_EXIT(ccs_start(&a), ::testing::ExitedWithCode(EADDRINUSE), "^!bind:-1\n$");
    close(holder);
}

TEST_F(Server, ManyConnectionsAtOnceAreAllServedAndStopJoinsEveryThread)
{
    g_hooks.http_request = reply_with_target;
    sockaddr_in a = address(INADDR_LOOPBACK);
    ccs_start(&a);
    EXPECT_EQ(workers_now(), 40);

    clients c;
    const int n = 300;
    for (int k = 0; k < n; ++k)
        c.open();
    for (int k = 0; k < n; ++k)
        send_bytes(c.fds[k], "GET /" + std::to_string(k) + " HTTP/1.0\r\n\r\n");
    for (int k = 0; k < n; ++k)
        EXPECT_EQ(recv_to_eof(c.fds[k]),
                  "HTTP/1.0 200 OK\r\n\r\n/" + std::to_string(k) + " " + local_text(c.fds[k]));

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
        sockaddr_in a = address(host);
        ccs_start(&a);
        clients c;
        int s = c.open();
        send_bytes(s, "GET /again HTTP/1.0\r\n\r\n");
        EXPECT_EQ(recv_to_eof(s), "HTTP/1.0 200 OK\r\n\r\n/again " + local_text(s));
        ccs_stop();
    }
}

TEST_F(Server, WebSocketConnectionsKeepTheirStateAcrossSlotMoves)
{
    event_log closes;
    g_hooks.ws_handshake = [](int sock, context* ctx) {
        if (strcmp(ctx->hdr.m_pURI, "/refuse") != 0)
            return 1;
        send(sock, "HTTP/1.0 404 Not Found\r\n\r\n", 26, 0);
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
    sockaddr_in a = address(INADDR_LOOPBACK);
    ccs_start(&a);

    clients c;
    const int n = 120;
    for (int k = 0; k < n; ++k) {
        http h;
        std::string tag = "X-Tag: t" + std::to_string(k) + "\r\n";
        ASSERT_EQ(ws_upgrade(c.open(), ("/ws/" + std::to_string(k)).c_str(), "127.0.0.1:8000",
                             tag.c_str(), &h), 1);
    }
    auto exchange = [&](int k, const std::string& text) {
        std::string expected = std::to_string(k) + " /ws/" + std::to_string(k) + " t" +
                               std::to_string(k) + " " + local_text(c.fds[k]) + " " + text;
        EXPECT_EQ(ws_send(c.fds[k], text.data(), text.size(), 0, k_mask, WS_OP_TEXT), int(text.size()));
        char buf[256];
        uint8_t op = 0;
        int r = ws_recv(c.fds[k], buf, sizeof buf - 1, 0, &op);
        EXPECT_EQ(std::string(buf, r > 0 ? size_t(r) : 0), expected);
        EXPECT_EQ(op, WS_OP_TEXT);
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
    for (int k = 1; k < n; k += 2)
        exchange(k, "second");

    // A fragment is refused and ends its connection; "bye" is answered and then
    // ends its connection through the data callback.
    send_bytes(c.fds[1], frame(false, WS_OP_TEXT, "part"));
    EXPECT_EQ(recv_to_eof(c.fds[1]), "");
    expected_closes.insert("1 0 -2");
    exchange(3, "bye");
    EXPECT_EQ(recv_to_eof(c.fds[3]), "");
    expected_closes.insert("3 1 3");

    // An upgrade the callback refuses gets its reply and is closed.
    http h;
    EXPECT_EQ(ws_upgrade(c.open(), "/refuse", "127.0.0.1:8000", "", &h), -1);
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

TEST_F(Server, APlainSendToAVanishedPeerDoesNotEndTheProcess)
{
    event_log log;
    g_hooks.http_request = [&log](int sock, context*) {
        log.add("entered");
        char byte;
        while (recv(sock, &byte, 1, 0) > 0) {
        }  // until the client's reset arrives
        errno = 0;
        ssize_t r = send(sock, "late", 4, 0);
        log.add(std::to_string(r) + " " + std::to_string(errno));
        return 0;
    };
    sockaddr_in a = address(INADDR_LOOPBACK);
    ccs_start(&a);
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

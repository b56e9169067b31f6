/*
 * Implements the shared test harness: trampoline callbacks that forward each transport callback to
 * the matching std::function in g_hooks, a locked event log that tests block on, a socketpair
 * wrapper, blocking and non-blocking socket helpers, a client WebSocket frame encoder, and
 * test-port helpers. Tests fill g_hooks before the transport calls g_callbacks; hooks run on
 * transport threads and report back through event_log.
 */
#include "harness.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

hooks g_hooks;

// Each lambda reads g_hooks when it is called, so reassigning a hook takes effect at once; an
// empty hook yields 0, and an empty ws_close does nothing.
const ccs_callbacks g_callbacks = {
    [](int sock, context* ctx) { return g_hooks.http_request ? g_hooks.http_request(sock, ctx) : 0; },
    [](int sock, context* ctx) { return g_hooks.ws_handshake ? g_hooks.ws_handshake(sock, ctx) : 0; },
    [](int sock, context* ctx) { return g_hooks.ws_connect ? g_hooks.ws_connect(sock, ctx) : 0; },
    [](int sock, context* ctx, char* data, size_t len, char opcode) {
        return g_hooks.ws_data ? g_hooks.ws_data(sock, ctx, data, len, opcode) : 0;
    },
    [](int sock, context* ctx, char* data, size_t len, char opcode) {
        if (g_hooks.ws_close)
            g_hooks.ws_close(sock, ctx, data, len, opcode);
    },
};

void event_log::add(std::string e)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_events.push_back(std::move(e));
    }
    // Notifying after the lock is released lets woken waiters take it straight away.
    m_cond.notify_all();
}

std::vector<std::string> event_log::events()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_events;
}

bool event_log::wait_size(size_t n)
{
    std::unique_lock<std::mutex> hold(m_lock);
    // The predicate guards against spurious wakeups; the result is the predicate's final value, so
    // reaching n just as the timeout expires still counts as success.
    return m_cond.wait_for(hold, std::chrono::seconds(30),
                           [&] { return m_events.size() >= n; });
}

void event_log::clear()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_events.clear();
}

sockpair::sockpair()
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
        a = fds[0];
        b = fds[1];
    }
    // If socketpair fails, a stays -1 and the failure is recorded while the test carries on.
    EXPECT_GE(a, 0);
}

sockpair::~sockpair()
{
    close_a();
    close_b();
}

void sockpair::close_a()
{
    if (a >= 0)
        close(a);
    // Resetting to -1 makes a repeated close, including the one in the destructor, do nothing.
    a = -1;
}

void sockpair::close_b()
{
    if (b >= 0)
        close(b);
    b = -1;
}

void send_bytes(int sock, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of SIGPIPE; ASSERT_GT
        // returns from send_bytes only, not from the calling test.
        ssize_t r = send(sock, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        ASSERT_GT(r, 0) << "send failed";
        done += size_t(r);
    }
}

std::string recv_bytes(int sock, size_t n)
{
    std::string out(n, '\0');
    size_t done = 0;
    while (done < n) {
        ssize_t r = recv(sock, &out[done], n - done, 0);
        // End of stream or an error stops the loop, and resize trims the string to the bytes
        // received.
        if (r <= 0)
            break;
        done += size_t(r);
    }
    out.resize(done);
    return out;
}

std::string recv_to_eof(int sock)
{
    std::string out;
    char buf[4096];
    ssize_t r;
    while ((r = recv(sock, buf, sizeof buf, 0)) > 0)
        out.append(buf, size_t(r));
    return out;
}

std::string recv_ready(int sock)
{
    std::string out;
    char buf[4096];
    ssize_t r;
    // With MSG_DONTWAIT the first would-block returns -1 and ends the loop, so only bytes already
    // queued are taken.
    while ((r = recv(sock, buf, sizeof buf, MSG_DONTWAIT)) > 0)
        out.append(buf, size_t(r));
    return out;
}

std::string frame(bool fin, int opcode, const std::string& payload, const std::string& mask)
{
    std::string f;
    f += char((fin ? 0x80 : 0) | opcode);
    char m = mask.empty() ? 0 : char(0x80);
    uint64_t len = payload.size();
    // For example, a 300-byte masked payload gets 0xFE followed by 0x01 0x2C.
    if (len > 65535) {
        f += char(m | 127);
        for (int k = 7; k >= 0; --k)
            f += char(len >> (8 * k));
    } else if (len >= 126) {
        f += char(m | 126);
        f += char(len >> 8);
        f += char(len);
    } else {
        f += char(m | char(len));
    }
    f += mask;
    for (size_t i = 0; i < payload.size(); ++i)
        f += mask.empty() ? payload[i] : char(payload[i] ^ mask[i % 4]);
    return f;
}

uint16_t test_port()
{
    const char* text = getenv("TRANSPORT_TEST_PORT");
    int port = text ? atoi(text) : 0;
    // An unset, unparsable or out-of-range value falls back to 18080.
    return uint16_t(port > 0 && port < 65536 ? port : 18080);
}

sockaddr_in test_address(uint32_t host)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(test_port());
    a.sin_addr.s_addr = htonl(host);
    return a;
}

bool test_port_free()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in any = test_address(INADDR_ANY);
    bool ok = bind(s, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0;
    // The probe closes at once, so its answer can already be stale when the server binds.
    close(s);
    return ok;
}

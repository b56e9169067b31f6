// Test doubles for the five callbacks the transport calls, and socket helpers.
#ifndef TESTS_TRANSPORT_HARNESS_H
#define TESTS_TRANSPORT_HARNESS_H

#include "transport.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// What the callbacks do. Set before a server starts (or before calling a
// handler directly); an unset hook returns 0.
struct hooks {
    std::function<int(int, context*)> http_request;
    std::function<int(int, context*)> ws_handshake;
    std::function<int(int, context*)> ws_connect;
    std::function<int(int, context*, char*, size_t, char)> ws_data;
    std::function<void(int, context*, char*, size_t, char)> ws_close;
};
extern hooks g_hooks;

// The callbacks the tests give the transport (to ccs_start, or in the
// context of a connection they drive themselves): each runs its hook.
extern const ccs_callbacks g_callbacks;

// Thread-safe record of what the callbacks saw.
class event_log {
public:
    void add(std::string e);
    std::vector<std::string> events();
    // Waits until at least n events are recorded; false after 30 seconds, so
    // that a broken server fails the test instead of hanging it.
    bool wait_size(size_t n);
    void clear();

private:
    std::mutex m_lock;
    std::condition_variable m_cond;
    std::vector<std::string> m_events;
};

// A connected pair of stream sockets, closed on destruction.
struct sockpair {
    int a = -1, b = -1;
    sockpair();
    ~sockpair();
    void close_a();
    void close_b();
};

// Sends every byte or fails the test.
void send_bytes(int sock, const std::string& bytes);
// Reads exactly n bytes (fewer at end of stream).
std::string recv_bytes(int sock, size_t n);
// Reads until end of stream.
std::string recv_to_eof(int sock);
// Bytes readable right now, without waiting.
std::string recv_ready(int sock);

// The port the server tests listen on: TRANSPORT_TEST_PORT, or 18080.
uint16_t test_port();
// That port on the given host address (host byte order).
sockaddr_in test_address(uint32_t host);
// Whether the server could bind the test port now (with its own options).
bool test_port_free();

// A raw frame as a client would send it: FIN bit, opcode, payload, and the
// masking key (4 bytes) or "" for an unmasked frame.
std::string frame(bool fin, int opcode, const std::string& payload,
                  const std::string& mask = "\x11\x22\x33\x44");

#endif

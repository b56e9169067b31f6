// The server's frame reader (on_frame) over a socket pair fed arbitrary
// bytes: every message handed over is NUL-terminated, within the message
// limit and text or binary; the connection ends at most once; and the bytes
// arriving in small pieces give the same callbacks, in the same order, as
// the bytes arriving at once.
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fuzz_input.h"
#include "transport.h"

namespace {

const size_t k_max_input = 65536;   // fits the socket pair's buffer: the writes never block
const size_t k_message_max = 4096;  // a small limit, so that longer messages are refused

std::vector<std::string> g_events;  // callbacks of the current run
bool g_ended = false;

size_t unread(int sock) {
    int n = 0;
    ioctl(sock, FIONREAD, &n);
    return static_cast<size_t>(n);
}

// Throws away the reader's answers (pongs, closes), so that they never fill
// the pair.
void discard(int sock) {
    char buf[4096];
    while (recv(sock, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
}

int refuse(int, context*) { return 0; }

int on_data(int, context*, char* data, size_t len, char opcode) {
    FUZZ_CHECK(!g_ended);
    FUZZ_CHECK(len <= k_message_max);
    FUZZ_CHECK(data[len] == 0);
    FUZZ_CHECK(opcode == WS_OP_TEXT || opcode == WS_OP_BINARY);
    g_events.push_back("data " + std::to_string(opcode) + " " + std::string(data, len));
    return 1;
}

void on_close(int, context*, char* data, size_t len, char opcode) {
    FUZZ_CHECK(!g_ended);
    g_ended = true;
    if (opcode == WS_OP_CLOSE) FUZZ_CHECK(len <= 125 && data[len] == 0);
    g_events.push_back("close " + std::to_string(opcode) + " " + std::to_string(long(len)));
}

const ccs_callbacks k_callbacks = {refuse, refuse, refuse, on_data, on_close};

// The callbacks on_frame makes for the bytes, sent `piece` bytes at a time.
std::vector<std::string> run(const uint8_t* data, size_t size, size_t piece) {
    g_events.clear();
    g_ended = false;
    int sv[2];
    FUZZ_CHECK(socketpair(AF_UNIX, SOCK_STREAM, 0, sv) == 0);
    int big = 1 << 20;
    setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    setsockopt(sv[1], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    context ctx{};
    ctx.calls = &k_callbacks;
    ccs_handler state{on_frame};
    for (size_t at = 0; at < size && state.fn == on_frame; at += piece) {
        size_t n = size - at < piece ? size - at : piece;
        FUZZ_CHECK(send(sv[0], data + at, n, MSG_NOSIGNAL) == static_cast<ssize_t>(n));
        while (state.fn == on_frame && unread(sv[1]) > 0) {
            state = on_frame(sv[1], &ctx);
            discard(sv[0]);
        }
    }
    shutdown(sv[0], SHUT_WR);
    if (state.fn == on_frame) state = on_frame(sv[1], &ctx);
    // Every way out ends the connection once, and none is left waiting.
    FUZZ_CHECK(state.fn != on_frame);
    FUZZ_CHECK(g_ended);
    ccs_release(&ctx);
    close(sv[0]);
    close(sv[1]);
    return g_events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > k_max_input) return 0;
    ccs_limits limits = ccs_default_limits();
    limits.message_max = k_message_max;
    ccs_set_limits(&limits);
    // The length picks the size of the pieces, so that every byte is frame data.
    size_t piece = 1 + size % 16;
    FUZZ_CHECK(run(data, size, size) == run(data, size, piece));
    return 0;
}


// The WebSocket frame reader over a socket pair fed arbitrary bytes: every
// read ends (the writer's end is shut), a payload never exceeds the capacity
// and is NUL-terminated, and a refused or failed read stops the reading as
// the connection handler does.
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "fuzz_input.h"
#include "transport.h"

namespace {

const size_t k_cap = 1024;          // a small capacity, so that larger frames are refused
const size_t k_max_input = 65536;   // fits the socket pair's buffer: the write never blocks

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > k_max_input) return 0;
    int sv[2];
    FUZZ_CHECK(socketpair(AF_UNIX, SOCK_STREAM, 0, sv) == 0);
    int big = 1 << 20;
    setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    setsockopt(sv[1], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    size_t sent = 0;
    while (sent < size) {
        ssize_t r = send(sv[0], data + sent, size - sent, MSG_NOSIGNAL);
        FUZZ_CHECK(r > 0);
        sent += static_cast<size_t>(r);
    }
    // The writer's end is closed, not only shut for writing: the reader
    // answers pings and closes, and nobody would read those answers, so
    // enough of them would fill the pair and block the reader for good.
    // What was sent stays readable until the end of the stream.
    close(sv[0]);

    std::vector<char> buf(k_cap + 1 + 16, '\x55');
    size_t frames = 0;
    for (;;) {
        uint8_t opcode = 0xEE;
        int r = ws_recv(sv[1], buf.data(), k_cap, 0, &opcode);
        if (r == 0 && opcode != 0) continue;  // an empty frame, not the end
        if (r <= 0) {
            FUZZ_CHECK(r == 0 || r == -1 || r == WS_REFUSED);
            break;
        }
        FUZZ_CHECK(static_cast<size_t>(r) <= k_cap);
        FUZZ_CHECK(buf[static_cast<size_t>(r)] == 0);
        FUZZ_CHECK(opcode <= 15);
        FUZZ_CHECK(buf[k_cap + 1] == '\x55');  // nothing written past the room given
        // Each frame takes at least its two header bytes.
        FUZZ_CHECK(++frames * 2 <= size);
        if (opcode == WS_OP_CLOSE) break;
    }
    close(sv[1]);
    return 0;
}

// The request-head reader and parser over arbitrary bytes. The reader takes
// from a socket exactly the head: through the first CR LF CR LF or LF LF, or
// HTTP_HEAD_MAX bytes, or all there is, and leaves the rest unread. A failed
// parse leaves no start line and no headers; a successful one leaves every
// token inside the buffer, NUL-terminated, at most HTTP_HEADERS_MAX headers,
// and a copy of the record that reads the same.
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "fuzz_input.h"
#include "transport.h"

namespace {

bool inside(const http& h, const char* p) {
    return p >= h.m_aBuf && p < h.m_aBuf + HTTP_HEAD_MAX && std::memchr(p, 0, h.m_aBuf + HTTP_HEAD_MAX + 1 - p);
}

const size_t k_max_input = 65536;  // fits the socket pair's buffer: the write never blocks

// Where the head in data ends: just after the LF of its empty line, or 0.
size_t head_end(const uint8_t* data, size_t size) {
    for (size_t j = 1; j < size; ++j) {
        if (data[j] != '\n') continue;
        if (data[j - 1] == '\n') return j + 1;
        if (j >= 3 && data[j - 1] == '\r' && data[j - 2] == '\n' && data[j - 3] == '\r') return j + 1;
    }
    return 0;
}

void check_reader(const uint8_t* data, size_t size, http& h) {
    if (size > k_max_input) return;
    int sv[2];
    FUZZ_CHECK(socketpair(AF_UNIX, SOCK_STREAM, 0, sv) == 0);
    FUZZ_CHECK(send(sv[0], data, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size));
    shutdown(sv[0], SHUT_WR);
    http_reset(&h);
    int n = http_recv(sv[1], &h);
    int left = 0;
    ioctl(sv[1], FIONREAD, &left);
    const size_t room = HTTP_HEAD_MAX;
    size_t end = head_end(data, size);
    size_t taken = end && end <= room ? end : size < room ? size : room;
    FUZZ_CHECK(size - static_cast<size_t>(left) == taken);
    FUZZ_CHECK(std::memcmp(h.m_aBuf, data, taken) == 0);
    // The final LF of a whole head is stored but not counted.
    FUZZ_CHECK(static_cast<size_t>(n) == (end && taken == end ? end - 1 : taken));
    close(sv[0]);
    close(sv[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static http h, copy;  // 8 KB records: kept off the fuzzer's stack
    check_reader(data, size, h);
    http_reset(&h);
    const size_t room = HTTP_HEAD_MAX;
    int n = static_cast<int>(size < room ? size : room);
    std::memset(h.m_aBuf, 'Z', HTTP_HEAD_MAX);
    std::memcpy(h.m_aBuf, data, static_cast<size_t>(n));
    int r = http_parse(&h, n);
    FUZZ_CHECK(r <= n + 1);  // a head read by http_recv has its last LF stored but not counted
    FUZZ_CHECK(h.m_a_[0] == 0 && h.m_a_[3] == 0 && h.m_a__[0] == 0 && h.m_a__[1] == 0);
    if (r <= 0) {
        FUZZ_CHECK(!h.m_pMethod && !h.m_pURI && !h.m_pVersion);
        FUZZ_CHECK(h.m_nHeaders == 0);
        return 0;
    }
    FUZZ_CHECK(h.m_nHeaders >= 0 && h.m_nHeaders <= HTTP_HEADERS_MAX);
    FUZZ_CHECK(inside(h, h.m_pMethod) && inside(h, h.m_pURI) && inside(h, h.m_pVersion));
    for (int i = 0; i < h.m_nHeaders; ++i) {
        FUZZ_CHECK(inside(h, h.m_aHeaderN[i]) && inside(h, h.m_aHeaderV[i]));
        // Every header is found by its own name (the first of that name).
        const char* v = http_header(&h, h.m_aHeaderN[i]);
        FUZZ_CHECK(v != nullptr);
    }
    http_copy(&copy, &h);
    FUZZ_CHECK(std::strcmp(copy.m_pMethod, h.m_pMethod) == 0);
    FUZZ_CHECK(std::strcmp(copy.m_pURI, h.m_pURI) == 0);
    FUZZ_CHECK(std::strcmp(copy.m_pVersion, h.m_pVersion) == 0);
    FUZZ_CHECK(copy.m_nHeaders == h.m_nHeaders);
    for (int i = 0; i < h.m_nHeaders; ++i) {
        FUZZ_CHECK(inside(copy, copy.m_aHeaderN[i]));
        FUZZ_CHECK(std::strcmp(copy.m_aHeaderV[i], h.m_aHeaderV[i]) == 0);
    }
    return 0;
}

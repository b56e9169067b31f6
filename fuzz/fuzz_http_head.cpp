// The request-head parser over arbitrary bytes: a failed parse leaves no
// start line and no headers; a successful one leaves every token inside the
// buffer, NUL-terminated, at most HTTP_HEADERS_MAX headers, and a copy of the
// record that reads the same.
#include <cstring>

#include "fuzz_input.h"
#include "transport.h"

namespace {

bool inside(const http& h, const char* p) {
    return p >= h.m_aBuf && p < h.m_aBuf + HTTP_HEAD_MAX && std::memchr(p, 0, h.m_aBuf + HTTP_HEAD_MAX + 1 - p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static http h, copy;  // 8 KB records: kept off the fuzzer's stack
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

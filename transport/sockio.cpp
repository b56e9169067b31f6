// Whole-buffer sends that never wait on a peer for good, and the blocking
// whole-buffer receive of the client side.
#include "internal.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>

namespace {

// The longest single wait for room: the stop marker is looked at this often.
const int k_slice_ms = 250;

} // namespace

namespace {

// Runs `step` (one non-blocking send of what is left; returns its result)
// until len bytes have gone, waiting for room in slices. The one wait both
// ccs_send and ccs_sendfile use.
template <class Step>
int send_waiting(int sock, size_t len, Step step)
{
    size_t done = 0;
    int64_t since = 0;  // when the last byte went out, once a send had to wait
    while (done < len) {
        ssize_t r = step(done);
        if (r > 0) {
            done += size_t(r);
            since = 0;
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return -1;
        int64_t now = transport::now_ms();
        if (since == 0)
            since = now;
        int64_t left = since + transport::limits().send_ms - now;
        if (ccs_stopping()) {
            errno = ECANCELED;
            return -1;
        }
        if (left <= 0) {
            errno = ETIMEDOUT;
            return -1;
        }
        pollfd room = {sock, POLLOUT, 0};
        poll(&room, 1, int(left < k_slice_ms ? left : k_slice_ms));
    }
    return len > INT_MAX ? INT_MAX : int(len);
}

} // namespace

int ccs_send(int sock, const void* data, size_t len, int flags)
{
    const char* p = static_cast<const char*>(data);
    // Non-blocking whatever the socket's own mode, so that waiting only
    // happens in send_waiting, in slices.
    return send_waiting(sock, len, [&](size_t done) {
        return send(sock, p + done, len - done, flags | MSG_NOSIGNAL | MSG_DONTWAIT);
    });
}

long ccs_recv(int sock, context* ctx, void* buf, size_t len, int flags)
{
    ccs_state& io = ctx->io;
    if (io.pending > 0 && len > 0) {
        size_t n = len < size_t(io.pending) ? len : size_t(io.pending);
        memcpy(buf, ctx->hdr.m_aBuf + io.pending_at, n);
        io.pending_at += int(n);
        io.pending -= int(n);
        return long(n);
    }
    return long(recv(sock, buf, len, flags));
}

int ccs_sendfile(int sock, int fd, int64_t offset, size_t len)
{
    int r = send_waiting(sock, len, [&](size_t done) -> ssize_t {
        off_t at = off_t(offset) + off_t(done);
        ssize_t n = sendfile(sock, fd, &at, len - done);
        if (n == 0)
            errno = ENODATA;  // the file ended before len
        return n;
    });
    return r;
}

namespace transport {

int recv_all(int sock, void* buf, size_t len)
{
    char* p = static_cast<char*>(buf);
    size_t done = 0;
    while (done < len) {
        ssize_t r = recv(sock, p + done, len - done, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return int(r);
        done += size_t(r);
    }
    return len > INT_MAX ? INT_MAX : int(len);
}

} // namespace transport

// Reading a request head from a socket and splitting it in place.
#include "internal.h"

#include <cerrno>
#include <cstring>
#include <strings.h>
#include <sys/socket.h>

http* http_reset(http* h)
{
    memset(h->m_a_, 0, sizeof h->m_a_);
    memset(h->m_a__, 0, sizeof h->m_a__);
    h->m_pMethod = h->m_pURI = h->m_pVersion = nullptr;
    h->m_nHeaders = 0;
    return h;
}

namespace transport {

// Looks in b[from, n) for the LF of the empty line that ends a head: after
// CR LF CR, or right after another LF (bytes before `from` were looked at
// already). HEAD_WAIT while there is none.
static head_status find_head_end(const char* b, int from, int n, int* end)
{
    for (int j = from < 1 ? 1 : from; j < n; ++j) {
        if (b[j] != '\n')
            continue;
        if (b[j - 1] == '\n') {
            *end = j;
            return HEAD_BARE_LF;
        }
        if (j >= 3 && b[j - 1] == '\r' && b[j - 2] == '\n' && b[j - 3] == '\r') {
            *end = j;
            return HEAD_DONE;
        }
    }
    return HEAD_WAIT;
}

// One recv, retried when a signal interrupts it: the count of bytes that
// came, or 0 with *stop set to what ended the read (nothing there yet, the
// end of the stream, a failure).
static ssize_t receive(int sock, char* to, size_t n, int flags, head_status* stop)
{
    ssize_t r;
    do
        r = recv(sock, to, n, flags);
    while (r < 0 && errno == EINTR);
    if (r > 0)
        return r;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        *stop = HEAD_WAIT;
    else
        *stop = r == 0 ? HEAD_EOF : HEAD_ERROR;
    return 0;
}

head_status head_take(int sock, http* h, int* have, int* end, int flags)
{
    char* b = h->m_aBuf;
    int i = *have;
    while (i < HTTP_HEAD_MAX) {
        // Peek at what has arrived (into the buffer itself: the read below
        // stores the same bytes there), then take exactly up to the end of
        // the head, so that the bytes after it stay on the socket.
        head_status stop;
        ssize_t r = receive(sock, b + i, size_t(HTTP_HEAD_MAX - i), flags | MSG_PEEK, &stop);
        if (r == 0)
            return stop;
        int take = int(r);
        head_status found = find_head_end(b, i, i + int(r), end);
        if (found != HEAD_WAIT)
            take = *end + 1 - i;
        // (HEAD_WAIT here: what was seen went elsewhere; cannot happen to one reader.)
        ssize_t got = receive(sock, b + i, size_t(take), flags, &stop);
        if (got == 0)
            return stop;
        i += int(got);
        *have = i;
        if (found != HEAD_WAIT && got == take)
            return found;
    }
    return HEAD_FULL;
}

head_status head_read(int sock, http* h, ccs_state* io, int* end)
{
    char* b = h->m_aBuf;
    int i = io->head_len;
    int scanned = i;  // bytes before this were looked at by an earlier call
    if (io->pending > 0) {
        // What came after the previous head starts this one.
        memmove(b + i, b + io->pending_at, size_t(io->pending));
        i += io->pending;
        io->pending = 0;
    }
    for (;;) {
        head_status found = find_head_end(b, scanned, i, end);
        if (found != HEAD_WAIT) {
            io->head_len = *end + 1;
            io->pending_at = *end + 1;
            io->pending = i - (*end + 1);
            return found;
        }
        scanned = i;
        io->head_len = i;
        if (i >= HTTP_HEAD_MAX)
            return HEAD_FULL;
        head_status stop;
        ssize_t r = receive(sock, b + i, size_t(HTTP_HEAD_MAX - i), MSG_DONTWAIT, &stop);
        if (r == 0)
            return stop;
        i += int(r);
    }
}

} // namespace transport

int http_recv(int sock, http* h)
{
    int have = 0, end = 0;
    switch (transport::head_take(sock, h, &have, &end, 0)) {
    case transport::HEAD_DONE:
    case transport::HEAD_BARE_LF:
        return end;
    case transport::HEAD_ERROR:
        return have ? have : -1;
    default:  // what came before the end of stream, or a full buffer
        return have;
    }
}

namespace {

// Offset of the first `c` in [i, n) that comes before the end of the line,
// or -1 when the line (or the input) ends first.
int find_in_line(const char* b, int i, int n, char c)
{
    for (; i < n && b[i] != '\r'; ++i)
        if (b[i] == c)
            return i;
    return -1;
}

int find(const char* b, int i, int n, char c)
{
    for (; i < n; ++i)
        if (b[i] == c)
            return i;
    return -1;
}

int fail(http* h, int at)
{
    h->m_pMethod = h->m_pURI = h->m_pVersion = nullptr;
    h->m_nHeaders = 0;
    return -at;
}

} // namespace

int http_parse(http* h, int n)
{
    char* b = h->m_aBuf;
    if (n > HTTP_HEAD_MAX)
        n = HTTP_HEAD_MAX;

    // Start line: two space-ended tokens, then the rest up to the CR (it may
    // hold further spaces). The byte after each CR is taken to be LF.
    int at = find_in_line(b, 0, n, ' ');
    if (at < 0)
        return fail(h, 0);
    b[at] = 0;
    h->m_pMethod = b;
    int i = at + 1;
    if ((at = find_in_line(b, i, n, ' ')) < 0)
        return fail(h, i);
    b[at] = 0;
    h->m_pURI = b + i;
    i = at + 1;
    if ((at = find(b, i, n, '\r')) < 0)
        return fail(h, i);
    b[at] = 0;
    h->m_pVersion = b + i;
    i = at + 2;

    h->m_nHeaders = 0;
    while (i < n && b[i] != '\r') {
        if (b[i] == ' ' || b[i] == '\t')
            return fail(h, i);  // folded continuation lines are not accepted
        char* name = b + i;
        if ((at = find_in_line(b, i, n, ':')) < 0)
            return fail(h, i);
        b[at] = 0;
        i = at + 1;
        while (i < n && b[i] == ' ')
            ++i;                 // only spaces: a tab starts the value
        char* value = b + i;
        if ((at = find(b, i, n, '\r')) < 0)
            return fail(h, i);
        b[at] = 0;
        i = at + 2;
        h->m_aHeaderN[h->m_nHeaders] = name;
        h->m_aHeaderV[h->m_nHeaders] = value;
        if (++h->m_nHeaders > HTTP_HEADERS_MAX)
            return fail(h, i);
    }
    if (i >= n)
        return fail(h, i);       // the empty line is missing
    b[i] = 0;
    return i + 2;
}

http* http_copy(http* dst, const http* src)
{
    *dst = *src;
    auto rebase = [&](char*& p) {
        if (p)
            p = dst->m_aBuf + (p - src->m_aBuf);
    };
    rebase(dst->m_pMethod);
    rebase(dst->m_pURI);
    rebase(dst->m_pVersion);
    for (int k = 0; k < dst->m_nHeaders; ++k) {
        rebase(dst->m_aHeaderN[k]);
        rebase(dst->m_aHeaderV[k]);
    }
    return dst;
}

const char* http_header(const http* h, const char* name)
{
    for (int k = 0; k < h->m_nHeaders; ++k)
        if (strcasecmp(h->m_aHeaderN[k], name) == 0)
            return h->m_aHeaderV[k];
    return "";
}

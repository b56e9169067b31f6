// The HTTP side of a connection: reading a request head as it arrives,
// answering or upgrading it, and closing without cutting a reply short.
#include "internal.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>

using namespace transport;

namespace {

// Bytes read and thrown away while closing before the connection is closed
// anyway: room for a large request body that nobody reads.
const size_t k_drain_max = 4u << 20;

// Every refusal is a 400 reply, logged with the target when the head parsed.
ccs_handler refuse(int sock, context* ctx, const char* reply, const char* target)
{
    ccs_log_event("400", &ctx->from, target);
    ccs_send(sock, reply, strlen(reply), 0);
    return drain(sock, ctx);
}

// A well-formed upgrade request: the handshake callback (which sends its own
// refusal when it returns zero), the 101 reply, the connect callback.
ccs_handler upgrade(int sock, context* ctx)
{
    if (!ctx->calls->ws_handshake(sock, ctx) || ws_handshake(sock, &ctx->hdr) <= 0 ||
        !ctx->calls->ws_connect(sock, ctx))
        return drain(sock, ctx);
    ctx->io.frames = frames_new();
    if (!ctx->io.frames) {
        char none[1] = {0};
        errno = ENOMEM;
        ctx->calls->ws_close(sock, ctx, none, size_t(-1), 0);
        return drain(sock, ctx);
    }
    ctx->io.deadline = 0;  // an idle WebSocket connection may stay for good
    return ccs_handler{on_frame};
}

} // namespace

ccs_handler on_http(int sock, context* ctx)
{
    int end = 0;
    switch (head_read(sock, &ctx->hdr, &ctx->io, &end)) {
    case HEAD_WAIT:
        return ccs_handler{on_http};
    case HEAD_BARE_LF:
        ctx->io.head_len = 0;
        return refuse(sock, ctx, bad_request, "");  // the parser needs CR LF
    case HEAD_DONE:
        break;
    case HEAD_EOF:
    case HEAD_ERROR:
        // A connection that ends before its first byte asked for nothing: it
        // gets no reply and leaves no line.
        if (ctx->io.head_len == 0)
            return ccs_handler{nullptr};
        end = ctx->io.head_len;
        break;
    default:
        // A full buffer, or a head cut by the end of the stream or a failed
        // read: what came is parsed as it is (a full head may still parse).
        end = ctx->io.head_len;
        break;
    }
    ctx->io.head_len = 0;
    if (http_parse(&ctx->hdr, end) <= 0)
        return refuse(sock, ctx, bad_request, "");
    if (const char* refusal = upgrade_refusal(&ctx->hdr))
        return *refusal ? refuse(sock, ctx, refusal, ctx->hdr.m_pURI) : upgrade(sock, ctx);
    if (!ctx->calls->http_request(sock, ctx))
        return drain(sock, ctx);
    ctx->io.deadline = now_ms() + limits().head_ms;  // for the next head
    return ccs_handler{on_http};
}

ccs_handler on_drain(int sock, context* ctx)
{
    char scrap[16384];
    for (;;) {
        ssize_t r = ccs_recv(sock, ctx, scrap, sizeof scrap, MSG_DONTWAIT);
        if (r > 0) {
            ctx->io.drained += size_t(r);
            if (ctx->io.drained >= k_drain_max)
                return ccs_handler{nullptr};
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return ccs_handler{on_drain};
        return ccs_handler{nullptr};  // the peer has ended its side (or is gone)
    }
}

void ccs_release(context* ctx)
{
    frames_free(ctx->io.frames);
    ctx->io.frames = nullptr;
}

namespace transport {

ccs_handler drain(int sock, context* ctx)
{
    // Closing with unread bytes would reset the connection, and a reset
    // discards whatever of the reply the peer has not read yet; a shut
    // sending side lets the reply end with a proper end of stream.
    shutdown(sock, SHUT_WR);
    ctx->io.drained = 0;
    ctx->io.deadline = now_ms() + limits().drain_ms;
    return on_drain(sock, ctx);
}

void expire(int sock, context* ctx, ccs_handler state)
{
    if (state.fn == on_frame) {
        char none[1] = {0};
        errno = ETIMEDOUT;
        ctx->calls->ws_close(sock, ctx, none, size_t(-1), 0);
    }
    ccs_release(ctx);
}

} // namespace transport

// The server's WebSocket reader: frames are read as their bytes arrive and
// checked against the protocol; pings and closes are answered; data frames
// are joined into messages that the ws_data callback gets whole.
#include "internal.h"

#include <cerrno>
#include <cstdlib>
#include <sys/socket.h>

using namespace transport;

struct ccs_frames {
    uint8_t head[14];   // the current frame's header as it arrives
    size_t head_have;   // header bytes so far
    size_t head_size;   // 2 until the first two bytes tell the whole size
    uint64_t len;       // the current frame's payload length, once the header is whole
    uint64_t have;      // payload bytes so far
    char* msg;          // the message being put together, with room for a NUL
    size_t msg_len;
    size_t msg_cap;
    uint8_t msg_op;     // text or binary while a message is open (between fragments), else 0
    char control[126];  // a control frame's payload: at most 125 bytes, then a NUL
};

namespace {

// A message buffer larger than this is freed once its message is delivered,
// so that idle connections hold little memory.
const size_t k_keep_max = 64 * 1024;
const size_t k_first_room = 256;

uint8_t opcode_of(const ccs_frames* f) { return f->head[0] & 0x0F; }
bool fin_of(const ccs_frames* f) { return f->head[0] & 0x80; }
bool is_control(uint8_t op) { return op & 8; }

// The close status a whole header calls for, or 0 when it may be read.
int check_header(const ccs_frames* f)
{
    uint8_t op = opcode_of(f);
    if (f->head[0] & 0x70)
        return WS_CLOSE_PROTOCOL;  // reserved bits: no extension was agreed
    if (!(f->head[1] & 0x80))
        return WS_CLOSE_PROTOCOL;  // a client masks every frame
    if (is_control(op)) {
        if (op > WS_OP_PONG || !fin_of(f) || f->len > 125)
            return WS_CLOSE_PROTOCOL;  // unknown, fragmented or too long
        if (op == WS_OP_CLOSE && f->len == 1)
            return WS_CLOSE_PROTOCOL;  // a status takes two bytes
        return 0;
    }
    if (op > WS_OP_BINARY)
        return WS_CLOSE_PROTOCOL;
    // A continuation needs an open message; a new message needs none open.
    if ((op == WS_OP_CONTINUATION) != (f->msg_op != 0))
        return WS_CLOSE_PROTOCOL;
    if (f->len > limits().message_max - f->msg_len)
        return WS_CLOSE_TOO_BIG;
    return 0;
}

// Room for `total` bytes of message and the NUL after them.
bool reserve(ccs_frames* f, size_t total)
{
    if (total < f->msg_cap)
        return true;
    size_t cap = f->msg_cap ? f->msg_cap : k_first_room;
    while (cap <= total)
        cap *= 2;
    size_t most = limits().message_max + 1;
    if (cap > most)
        cap = most;  // total is within the limit, so this still fits it
    char* p = static_cast<char*>(realloc(f->msg, cap));
    if (!p)
        return false;
    f->msg = p;
    f->msg_cap = cap;
    return true;
}

char* payload_of(ccs_frames* f)
{
    return is_control(opcode_of(f)) ? f->control : f->msg + f->msg_len;
}

// The connection ends after its last frame or message: the reader goes, and
// the peer's remaining bytes are drained.
ccs_handler finish(int sock, context* ctx)
{
    ccs_release(ctx);
    return drain(sock, ctx);
}

// A protocol fault: the close frame with its status, then the end.
ccs_handler fail(int sock, context* ctx, int status)
{
    const uint8_t code[2] = {uint8_t(status >> 8), uint8_t(status)};
    ws_send(sock, code, sizeof code, 0, nullptr, WS_OP_CLOSE);
    char none[1] = {0};
    ctx->calls->ws_close(sock, ctx, none, size_t(WS_REFUSED), 0);
    return finish(sock, ctx);
}

// The peer has gone (result 0: end of stream) or a read failed (-1).
ccs_handler broken(int sock, context* ctx, int result)
{
    char none[1] = {0};
    ctx->calls->ws_close(sock, ctx, none, size_t(result), 0);
    ccs_release(ctx);
    return ccs_handler{nullptr};
}

// The frame in f is whole: answers or delivers it.
ccs_handler complete(int sock, context* ctx, ccs_frames* f)
{
    uint8_t op = opcode_of(f);
    bool fin = fin_of(f);
    char* p = payload_of(f);
    size_t n = size_t(f->len);
    const uint8_t* key = f->head + f->head_size - 4;
    for (size_t i = 0; i < n; ++i)
        p[i] = char(p[i] ^ key[i % 4]);
    f->head_have = f->have = f->len = 0;
    f->head_size = 2;
    // Idle is allowed between messages; a message sent in pieces must be
    // whole within the same limit as a single frame, so that a peer cannot
    // park a large part of a message on the server for good.
    if (!f->msg_op)
        ctx->io.deadline = 0;

    if (is_control(op)) {
        p[n] = 0;
        if (op == WS_OP_PING)
            ws_send(sock, p, n, 0, nullptr, WS_OP_PONG);
        if (op != WS_OP_CLOSE)
            return ccs_handler{on_frame};
        // The answer carries the peer's status back (nothing for an empty close).
        ws_send(sock, p, n < 2 ? 0 : 2, 0, nullptr, WS_OP_CLOSE);
        ctx->calls->ws_close(sock, ctx, p, n, WS_OP_CLOSE);
        return finish(sock, ctx);
    }
    f->msg_len += n;
    if (!fin)
        return ccs_handler{on_frame};
    size_t len = f->msg_len;
    char kind = char(f->msg_op);
    f->msg[len] = 0;
    f->msg_len = 0;
    f->msg_op = 0;
    ctx->io.deadline = 0;
    if (!ctx->calls->ws_data(sock, ctx, f->msg, len, kind)) {
        ctx->calls->ws_close(sock, ctx, f->msg, len, kind);
        return finish(sock, ctx);
    }
    if (f->msg_cap > k_keep_max) {
        free(f->msg);
        f->msg = nullptr;
        f->msg_cap = 0;
    }
    return ccs_handler{on_frame};
}

} // namespace

ccs_handler on_frame(int sock, context* ctx)
{
    if (!ctx->io.frames && !(ctx->io.frames = frames_new()))
        return broken(sock, ctx, -1);
    ccs_frames* f = ctx->io.frames;
    // Reads what the current part of the frame still needs and no more, until
    // nothing more has arrived or the frame is whole; the worker serves its
    // other connections before the next frame.
    for (;;) {
        bool in_head = f->head_have < f->head_size;
        char* at = in_head ? reinterpret_cast<char*>(f->head) + f->head_have
                           : payload_of(f) + f->have;
        size_t want = in_head ? f->head_size - f->head_have : size_t(f->len - f->have);
        ssize_t r = ccs_recv(sock, ctx, at, want, MSG_DONTWAIT);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return ccs_handler{on_frame};
        if (r <= 0)
            return broken(sock, ctx, int(r));
        if (in_head) {
            if (f->head_have == 0 && !ctx->io.deadline)
                ctx->io.deadline = now_ms() + limits().head_ms;  // a message has begun
            f->head_have += size_t(r);
            if (f->head_have == 2)
                f->head_size = frame_header_size(f->head);
            if (f->head_have < f->head_size)
                continue;
            f->len = frame_payload_length(f->head);
            int status = check_header(f);
            if (!status && !is_control(opcode_of(f))) {
                if (!f->msg_op)
                    f->msg_op = opcode_of(f);  // a message begins
                if (!reserve(f, f->msg_len + size_t(f->len)))
                    status = WS_CLOSE_TOO_BIG;
            }
            if (status)
                return fail(sock, ctx, status);
        } else {
            f->have += uint64_t(r);
        }
        if (f->have == f->len)
            return complete(sock, ctx, f);
    }
}

namespace transport {

ccs_frames* frames_new()
{
    ccs_frames* f = static_cast<ccs_frames*>(calloc(1, sizeof(ccs_frames)));
    if (f)
        f->head_size = 2;
    return f;
}

void frames_free(ccs_frames* f)
{
    if (f)
        free(f->msg);
    free(f);
}

} // namespace transport

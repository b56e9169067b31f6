// The two connection states: waiting for a request head, and a WebSocket
// connection waiting for a frame. A handler returns the next state; a null
// state closes the connection.
#include "transport.h"
#include "sockio.h"

#include <cstdlib>

namespace {

const char k_bad_request[] = "HTTP/1.0 400 Bad Request\r\n\r\n";

// One frame at most this long is read; the buffer keeps a byte for the NUL.
const size_t k_frame_cap = 65535;

} // namespace

ccs_handler on_http(int sock, context* ctx)
{
    const ccs_handler done = {nullptr};
    int n = http_recv(sock, &ctx->hdr);
    if (http_parse(&ctx->hdr, n > 0 ? n : 0) <= 0) {
        transport::send_all(sock, k_bad_request, sizeof k_bad_request - 1, 0);
        return done;
    }
    // The version header alone makes an upgrade, whatever the method.
    if (atoi(http_header(&ctx->hdr, "Sec-WebSocket-Version")) == 13) {
        if (on_ws_handshake(sock, ctx) && ws_handshake(sock, &ctx->hdr) > 0 &&
            on_ws_connect(sock, ctx))
            return ccs_handler{on_frame};
        return done;
    }
    return on_http_request(sock, ctx) ? ccs_handler{on_http} : done;
}

ccs_handler on_frame(int sock, context* ctx)
{
    const ccs_handler done = {nullptr};
    char buf[k_frame_cap + 1];
    uint8_t op = 0;
    int n = ws_recv(sock, buf, k_frame_cap, 0, &op);
    if (n <= 0)
        buf[0] = 0;  // nothing was read
    size_t len = size_t(n);  // a failed read is reported as its (negative) result

    if (op & 8) {  // control frame; ws_recv has already answered close and ping
        if (op != WS_OP_CLOSE)
            return ccs_handler{on_frame};
    } else if (op == WS_OP_TEXT || op == WS_OP_BINARY) {
        if (on_ws_data(sock, ctx, buf, len, char(op)))
            return ccs_handler{on_frame};
    }
    // A close frame, a refused data frame, another opcode, or a failed read.
    on_ws_close(sock, ctx, buf, len, char(op));
    return done;
}

// Request dispatch: maps the target to a file under "wwwroot", answers 404
// for anything but a regular file inside it (and for WebSocket scripts),
// hands script (.arb) and print (.pip) pages on and any other file to the
// static reply. One request per connection: the reply ends when the
// connection closes.
#include "arbor.h"

namespace {

const char k_not_found[] = "HTTP/1.0 404 Not Found\r\ncontent-length: 0\r\n\r\n";

}  // namespace

int on_http_request(int sock, context* ctx) {
    const char* target = ctx->hdr.m_pURI ? ctx->hdr.m_pURI : "";
    ccs_log_event("on_http_request", &ctx->from, target);

    char path[PATH_MAX_BYTES];
    FILE* f = open_served(target, path, false);
    if (!f) {
        send_text(sock, k_not_found);
        return 0;
    }
    if (has_extension(path, ".arb")) return on_http_request_arb(sock, ctx, f, path);
    if (has_extension(path, ".pip")) return on_http_request_pip(sock, ctx, f, path);
    return on_http_request_file(sock, ctx, f, path);
}

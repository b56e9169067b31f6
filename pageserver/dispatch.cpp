// Request dispatch: maps the target to a file under "wwwroot", answers 404
// for anything but a regular file inside it (and for WebSocket scripts),
// hands script (.arb) and print (.pip) pages on and streams anything else
// unchanged. One request per connection: the reply
// ends when the connection closes.
#include "arbor.h"

namespace {

const char k_not_found[] = "HTTP/1.0 404 Not Found\r\n\r\n";
const char k_ok[] = "HTTP/1.0 200 OK\r\n\r\n";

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
    if (has_extension(path, ".arb")) return on_http_request_arb(sock, ctx, f);
    if (has_extension(path, ".pip")) return on_http_request_pip(sock, ctx, f);

    // Each part but the last is held back until a packet fills (the last is
    // known by reading one chunk ahead), so a short file leaves in one
    // packet with its status line, and nothing is left unsent when the
    // connection closes. Reading stops as soon as a send fails: a client
    // that went away does not make the server read the rest of the file.
    char chunk[2][1024];
    size_t n = fread(chunk[0], 1, sizeof chunk[0], f);
    bool sent = send_all(sock, k_ok, sizeof k_ok - 1, n ? MSG_MORE : 0);
    for (int i = 0; sent && n > 0; i ^= 1) {
        size_t next = fread(chunk[i ^ 1], 1, sizeof chunk[0], f);
        sent = send_all(sock, chunk[i], n, next ? MSG_MORE : 0);
        n = next;
    }
    fclose(f);
    return 0;
}

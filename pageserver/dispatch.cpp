// Request dispatch: maps the target to a file under "wwwroot", answers 404
// for a missing file, hands script (.arb) and print (.pip) pages on and
// streams anything else unchanged. One request per connection: the reply
// ends when the connection closes.
#include <strings.h>

#include <cstring>

#include <cwchar>

#include "arbor.h"

namespace {

// The extension that decides the kind of page: the path's last ".xyz" not
// followed by a "/".
bool has_extension(const char* path, const char* ext) {
    const char* p = path + strlen(path);
    while (p > path && p[-1] != '/' && p[-1] != '.') --p;
    if (p == path || p[-1] != '.') return false;
    return strcasecmp(p - 1, ext) == 0;
}

const char k_not_found[] = "HTTP/1.0 404 Not Found\r\n\r\n";
const char k_ok[] = "HTTP/1.0 200 OK\r\n\r\n";

}  // namespace

extern "C" int on_http_request(int sock, context* ctx) {
    const char* target = ctx->hdr.m_pURI ? ctx->hdr.m_pURI : "";
    log_request("on_http_request", ctx->from, target);

    // A target too long for the path buffer names no file we serve.
    char path[PATH_MAX_BYTES];
    FILE* f = form_path(target, path) ? fopen(path, "rb") : nullptr;
    if (!f) {
        send_text(sock, k_not_found);
        return 0;
    }
    if (has_extension(path, ".arb") || has_extension(path, ".pip")) {
        fclose(f);
        f = fopen(path, "rb");
        if (!f) {
            send_text(sock, k_not_found);
            return 0;
        }
        return has_extension(path, ".arb") ? on_http_request_arb(sock, ctx, f)
                                           : on_http_request_pip(sock, ctx, f);
    }

    // Each part but the last is held back until a packet fills (the last is
    // known by reading one chunk ahead), so a short file leaves in one
    // packet with its status line, and nothing is left unsent when the
    // connection closes.
    char chunk[2][1024];
    size_t n = fread(chunk[0], 1, sizeof chunk[0], f);
    send_all(sock, k_ok, sizeof k_ok - 1, n ? MSG_MORE : 0);
    for (int i = 0; n > 0; i ^= 1) {
        size_t next = fread(chunk[i ^ 1], 1, sizeof chunk[0], f);
        send_all(sock, chunk[i], n, next ? MSG_MORE : 0);
        n = next;
    }
    fclose(f);
    return 0;
}

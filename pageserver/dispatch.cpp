// Request dispatch: maps the target to a file under "wwwroot", answers 404
// for a missing file, hands script (.arb) and print (.pip) pages on and
// streams anything else unchanged. One request per connection: the reply
// ends when the connection closes.
#include <strings.h>

#include <cstring>

#include <cwchar>

#include "arbor.h"

namespace {

// The target as the request log shows it: control characters and bytes
// outside ASCII appear as %XX, so a request cannot write to the console
// anything but its own line.
std::string printable(const char* target) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(target); *p; ++p) {
        if (*p < 0x20 || *p >= 0x7f || *p == '%') {
            char esc[4];
            snprintf(esc, sizeof esc, "%%%02X", *p);
            out += esc;
        } else {
            out += static_cast<char>(*p);
        }
    }
    return out;
}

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
    char peer[22];
    peer_text(ctx->from, peer);
    wprintf(L"%s: %s %s\n", "on_http_request", peer, printable(target).c_str());
    fflush(stdout);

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

    send_text(sock, k_ok);
    char chunk[1024];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, f)) > 0;) send_all(sock, chunk, n);
    fclose(f);
    return 0;
}

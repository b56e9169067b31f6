// A request to a script page, read whole: its head as the transport parsed
// it, and its body, as many bytes as its Content-Length announces, up to
// request_data::kBodyMax, read after the head through ccs_recv (which first
// hands out what came with the head). The connection's socket does not
// block, so the reader waits for the bytes with poll, for at most
// kBodySeconds in all.
#include <arpa/inet.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "arbor.h"

namespace {

const int kBodySeconds = 10;

const char* reason(int status) {
    switch (status) {
    case 400: return "Bad Request";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    default: return "Error";
    }
}

}  // namespace

int read_request_body(int sock, context* ctx, std::string& body) {
    body.clear();
    const http& hdr = ctx->hdr;
    const char* length = http_header(&hdr, "Content-Length");
    if (!*length) {
        // A body sent in chunks has no length to read it by.
        return *http_header(&hdr, "Transfer-Encoding") ? 411 : 0;
    }
    unsigned long long want = 0;
    const char* p = length;
    for (; *p >= '0' && *p <= '9'; ++p) {
        want = want * 10 + static_cast<unsigned>(*p - '0');
        if (want > request_data::kBodyMax) return 413;
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (p == length || *p) return 400;

    body.resize(static_cast<size_t>(want));
    size_t have = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kBodySeconds);
    while (have < body.size()) {
        ssize_t r = ccs_recv(sock, ctx, &body[have], body.size() - have, MSG_DONTWAIT);
        if (r > 0) {
            have += static_cast<size_t>(r);
            continue;
        }
        if (r == 0) break;  // the peer ended before its body did
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0 || g_stopping) break;
        // Short slices, so that a stopping server is not kept waiting.
        pollfd pfd = {sock, POLLIN, 0};
        poll(&pfd, 1, static_cast<int>(left < 250 ? left : 250));
    }
    if (have < body.size()) {
        body.clear();
        return 400;
    }
    return 0;
}

void send_status(int sock, int status) {
    char reply[128];
    snprintf(reply, sizeof reply, "HTTP/1.0 %d %s\r\ncontent-length: 0\r\n\r\n", status,
             reason(status));
    send_text(sock, reply);
}

int load_request(int sock, context* ctx, const char* path, request_data::Data& data) {
    request_data::Input in;
    int status = read_request_body(sock, ctx, in.body);
    if (status) return status;
    const http& hdr = ctx->hdr;
    in.method = hdr.m_pMethod ? hdr.m_pMethod : "";
    in.target = hdr.m_pURI ? hdr.m_pURI : "";
    in.version = hdr.m_pVersion ? hdr.m_pVersion : "";
    for (int i = 0; i < hdr.m_nHeaders; ++i) in.headers.emplace_back(hdr.m_aHeaderN[i], hdr.m_aHeaderV[i]);

    // The page's path from the site root: the file's path less the root.
    const std::string& root = g_site_root;
    size_t skip = root.size() + (root.empty() || root.back() != '/' ? 1 : 0);
    in.script_name = "/" + std::string(strlen(path) > skip ? path + skip : "");

    char addr[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &ctx->from.sin_addr, addr, sizeof addr);
    in.remote_addr = addr;
    in.remote_port = ntohs(ctx->from.sin_port);
    sockaddr_in local{};
    socklen_t len = sizeof local;
    if (getsockname(sock, reinterpret_cast<sockaddr*>(&local), &len) == 0) {
        inet_ntop(AF_INET, &local.sin_addr, addr, sizeof addr);
        in.server_port = std::to_string(ntohs(local.sin_port));
    }
    // The name the browser asked for (the Host header less its port), else
    // the address it reached.
    std::string host = http_header(&hdr, "Host");
    size_t colon = host.rfind(':');
    if (colon != std::string::npos && host.find(']', colon) == std::string::npos) host.resize(colon);
    in.server_name = host.empty() ? addr : host;
    request_data::parse(in, data);
    return 0;
}

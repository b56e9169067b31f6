// The request log's line: one format for every request, WebSocket event and
// 400 reply, whoever logs it.
#include "internal.h"

#include <arpa/inet.h>
#include <cstdio>
#include <string>

void ccs_log_event(const char* what, const sockaddr_in* from, const char* target)
{
    std::string line = what;
    if (from) {
        const unsigned char* a = reinterpret_cast<const unsigned char*>(&from->sin_addr.s_addr);
        char peer[32];
        snprintf(peer, sizeof peer, ": %d.%d.%d.%d:%d ", a[0], a[1], a[2], a[3],
                 ntohs(from->sin_port));
        line += peer;
        // The target is the peer's text: nothing of it may end the line early
        // or steer the terminal.
        static const char hex[] = "0123456789ABCDEF";
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(target ? target : "");
             *p; ++p) {
            if (*p < 0x20 || *p >= 0x7f || *p == '%') {
                line += '%';
                line += hex[*p >> 4];
                line += hex[*p & 15];
            } else {
                line += char(*p);
            }
        }
    }
    line += '\n';
    ccs_log(1, line.data(), line.size());
}

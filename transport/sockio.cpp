#include "sockio.h"

#include <cerrno>
#include <climits>
#include <sys/socket.h>

namespace transport {

int send_all(int sock, const void* data, size_t len, int flags)
{
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    do {
        ssize_t r = send(sock, p + done, len - done, flags | MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return static_cast<int>(r);
        done += static_cast<size_t>(r);
    } while (done < len);
    return len > INT_MAX ? INT_MAX : static_cast<int>(len);
}

int recv_all(int sock, void* buf, size_t len)
{
    char* p = static_cast<char*>(buf);
    size_t done = 0;
    while (done < len) {
        ssize_t r = recv(sock, p + done, len - done, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return static_cast<int>(r);
        done += static_cast<size_t>(r);
    }
    return len > INT_MAX ? INT_MAX : static_cast<int>(len);
}

} // namespace transport

// Whole-buffer socket reads and writes shared by the transport's files.
#ifndef TRANSPORT_SOCKIO_H
#define TRANSPORT_SOCKIO_H

#include <stddef.h>

namespace transport {

// Sends all len bytes, retrying after partial sends and interrupted calls.
// MSG_NOSIGNAL is always added: a peer that has gone away yields EPIPE
// instead of a signal that ends the process. Returns len (clamped to INT_MAX),
// or the first send result of 0 or less.
int send_all(int sock, const void* data, size_t len, int flags);

// Receives exactly len bytes, waiting for all of them. Returns len, or the
// first receive result of 0 or less (end of stream or error).
int recv_all(int sock, void* buf, size_t len);

} // namespace transport

#endif

#!/usr/bin/env python3
"""A small WebSocket client: opens one connection to a script and counts echo
round trips (send one masked text frame, read one frame back) for a while.

    bench/wsecho.py PORT TARGET SECONDS   ->   prints "<round trips> <errors>"
"""
import os
import socket
import struct
import sys
import time

HOST = "127.0.0.1"


def frame(payload, mask=b"\x37\xfa\x21\x3d"):
    head = bytes([0x81, 0x80 | len(payload)])
    return head + mask + bytes(c ^ mask[i & 3] for i, c in enumerate(payload))


def read_exact(s, n, buf):
    while len(buf) < n:
        d = s.recv(65536)
        if not d:
            raise EOFError("closed")
        buf += d
    return buf[:n], buf[n:]


def main():
    port, target, seconds = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
    s = socket.create_connection((HOST, port), timeout=10)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    s.sendall(("GET %s HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n"
               % (target, HOST, port)).encode())
    buf = b""
    while b"\r\n\r\n" not in buf:
        d = s.recv(4096)
        if not d:
            raise EOFError("closed during handshake")
        buf += d
    head, _, buf = buf.partition(b"\r\n\r\n")
    if not head.startswith(b"HTTP/1.1 101 "):
        raise RuntimeError("handshake refused: %r" % head[:60])
    msg = frame(b"ping-0123456789")
    count = errors = 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        s.sendall(msg)
        try:
            h, buf = read_exact(s, 2, buf)
            n = h[1] & 0x7F
            if n == 126:
                e, buf = read_exact(s, 2, buf)
                n = struct.unpack(">H", e)[0]
            _, buf = read_exact(s, n, buf)
            count += 1
        except (EOFError, OSError):
            errors += 1
            break
    s.close()
    print(count, errors)


if __name__ == "__main__":
    main()

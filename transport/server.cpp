// The connection server: one listening socket, a fixed pool of worker threads
// that each wait on a private table of connections, and a loopback control
// connection that wakes every worker when the server stops.
//
// A connection stays for its whole life on the thread that accepted it, with
// its slot, handler and context, so nothing per connection is shared and no
// locks are taken. Handlers run one at a time per thread and may block.
//
// Each worker waits with its own epoll set rather than poll: the listening
// socket is in every set as an exclusive entry, so a new connection wakes one
// idle worker instead of all forty (with poll, the wake-ups of the losers
// cost more than the requests). A worker busy in a handler is not woken; it
// finds pending connections when it next waits, since the sets are
// level-triggered like poll.
#include "transport.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const int k_threads = 40;
const int k_slots = 256;     // slot 0: control, slot 1: listener, 2..255: clients
const char k_thread_name[] = "ccs_worker";  // as shown by ps and debuggers

// The listening socket, and the stop marker: ccs_stop sets it to -1 before it
// sends the wake-up byte, and every worker tests it after each wait.
std::atomic<int> g_lstn{-1};
int g_ctrler = -1;           // client end of the control connection
int g_ctrl = -1;             // server end; every worker waits on it, nobody reads it
pthread_t g_tid[k_threads];

// SIGPIPE disposition before ccs_start, restored by ccs_stop.
struct sigaction g_sigpipe;
bool g_sigpipe_changed = false;

// Start-up failures end the process with errno as its status.
[[noreturn]] __attribute__((format(printf, 1, 2))) void die(const char* fmt, ...)
{
    int e = errno;
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stderr, fmt, ap);
    va_end(ap);
    exit(e);
}

// One worker's tables, allocated once when the thread starts.
struct table {
    int fd[k_slots];         // descriptor of each slot; -1 when free
    ccs_handler handler[k_slots];
    context ctx[k_slots];
    int count;               // slots in use, the two fixed ones included
    int ep;                  // the worker's epoll set
    bool accepting;          // the listener is in the set
    epoll_event ready[k_slots];
};

void watch(table* t, int fd, uint32_t events)
{
    epoll_event e{};
    e.events = events;
    e.data.fd = fd;
    if (epoll_ctl(t->ep, EPOLL_CTL_ADD, fd, &e) != 0)
        die("!epoll_ctl:%d\n", fd);
}

// A full table stops accepting until a slot frees. An exclusive entry cannot
// be modified, so it is taken out and put back.
void set_accepting(table* t, bool on)
{
    if (t->accepting == on)
        return;
    t->accepting = on;
    int lstn = t->fd[1];
    if (on)
        watch(t, lstn, EPOLLIN | EPOLLEXCLUSIVE);
    else
        epoll_ctl(t->ep, EPOLL_CTL_DEL, lstn, nullptr);
}

int slot_of(const table* t, int fd)
{
    for (int j = 2; j < t->count; ++j)
        if (t->fd[j] == fd)
            return j;
    return -1;
}

// Moves the connection in slot `from` into slot `to`, with its peer address,
// request record and the embedding module's unit.
void move_slot(table* t, int to, int from)
{
    t->fd[to] = t->fd[from];
    t->handler[to] = t->handler[from];
    t->ctx[to].from = t->ctx[from].from;
    http_copy(&t->ctx[to].hdr, &t->ctx[from].hdr);
    t->ctx[to].nest = t->ctx[from].nest;
}

// Takes one connection into a new slot, not yet watched; its slot, or -1.
int accept_into(table* t, int lstn)
{
    sockaddr_in from;
    socklen_t len = sizeof from;
    // Non-blocking: a worker that loses the race for a connection gets an
    // error here and goes on. The accepted socket does not inherit
    // O_NONBLOCK, so client sockets block.
    int s = accept(lstn, reinterpret_cast<sockaddr*>(&from), &len);
    if (s < 0)
        return -1;
    if (t->count > k_slots - 1)
        die("!pls:%d\n", t->count);
    int j = t->count++;
    t->fd[j] = s;
    t->handler[j] = ccs_handler{on_http};
    t->ctx[j].from = from;
    http_reset(&t->ctx[j].hdr);
    t->ctx[j].nest = nullptr;
    if (t->count > k_slots - 1)
        set_accepting(t, false);
    return j;
}

// What the wait would report at once: data, end of stream or an error.
bool readable_now(int fd)
{
    char c;
    return recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
}

// Serves one readable connection; a handler that returns none ends it, and
// the last slot moves into the freed one. True when the connection stays.
bool serve(table* t, int j)
{
    t->handler[j] = t->handler[j].fn(t->fd[j], &t->ctx[j]);
    if (t->handler[j].fn)
        return true;
    close(t->fd[j]);  // which also takes it out of the set
    int last = --t->count;
    if (j != last)
        move_slot(t, j, last);
    t->fd[last] = -1;
    t->handler[last].fn = nullptr;
    set_accepting(t, true);
    return false;
}

void* main_poll(void*)
{
    table* t = static_cast<table*>(calloc(1, sizeof(table)));
    if (!t)
        die("!calloc:main_poll\n");
    t->ep = epoll_create1(EPOLL_CLOEXEC);
    if (t->ep < 0)
        die("!epoll_create:main_poll\n");
    // The listening socket stays open until every worker has been joined, so
    // the descriptor read here stays valid after the stop marker is set.
    const int lstn = g_lstn.load();
    t->fd[0] = g_ctrl;
    t->fd[1] = lstn;
    for (int j = 2; j < k_slots; ++j)
        t->fd[j] = -1;
    t->count = 2;
    // A stop may come before this thread first runs.
    if (lstn != -1) {
        watch(t, g_ctrl, EPOLLIN);
        set_accepting(t, true);
    }

    while (g_lstn.load() != -1) {
        int n = epoll_wait(t->ep, t->ready, k_slots, -1);
        // The control byte is never read: after a stop the control socket
        // stays readable, so every later wait returns at once.
        // Every event of the batch is handled, also after a stop: a close
        // that arrived with the stop still reaches its callback.
        for (int i = 0; i < n; ++i) {
            int fd = t->ready[i].data.fd;
            if (fd == g_ctrl)
                continue;
            if (fd == lstn) {
                int j = t->accepting ? accept_into(t, lstn) : -1;
                // A request that is already there is served at once, saving
                // a wait; a connection that stays is watched from then on.
                if (j >= 0 && (!readable_now(t->fd[j]) || serve(t, j)))
                    watch(t, t->fd[j], EPOLLIN);
                continue;
            }
            // Found by descriptor: an earlier event of this batch may have
            // moved the connection into another slot.
            int j = slot_of(t, fd);
            if (j >= 0)
                serve(t, j);
        }
    }
    // Stopping closes open connections without callbacks.
    for (int j = t->count - 1; j >= 2; --j)
        close(t->fd[j]);
    close(t->ep);
    free(t);
    return nullptr;
}

// Accepts the control connection whose client end is `ctrler`; any other
// connection that reaches the port first is closed.
int accept_control(int lstn, int ctrler)
{
    sockaddr_in own;
    socklen_t len = sizeof own;
    if (getsockname(ctrler, reinterpret_cast<sockaddr*>(&own), &len) != 0)
        return -1;
    for (;;) {
        sockaddr_in peer;
        len = sizeof peer;
        int s = accept(lstn, reinterpret_cast<sockaddr*>(&peer), &len);
        if (s < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return -1;
        }
        if (peer.sin_addr.s_addr == own.sin_addr.s_addr && peer.sin_port == own.sin_port)
            return s;
        close(s);
    }
}

// A send to a peer that has gone away must not end the process. The
// transport's own sends carry MSG_NOSIGNAL, but the embedding module answers
// requests with plain sends, so the signal is ignored while the server runs.
void ignore_sigpipe()
{
    struct sigaction ign;
    memset(&ign, 0, sizeof ign);
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    g_sigpipe_changed = sigaction(SIGPIPE, nullptr, &g_sigpipe) == 0 &&
                        g_sigpipe.sa_handler == SIG_DFL &&
                        sigaction(SIGPIPE, &ign, nullptr) == 0;
}

} // namespace

void ccs_start(const sockaddr_in* bindto)
{
    int lstn = socket(AF_INET, SOCK_STREAM, 0);
    if (lstn < 0)
        die("!socket:g_lstn\n");
    // Without address reuse every connection the server closed would hold the
    // port for about a minute, and a restart would fail to bind. A port that a
    // listening socket holds still fails.
    int one = 1;
    setsockopt(lstn, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    int r = bind(lstn, reinterpret_cast<const sockaddr*>(bindto), sizeof *bindto);
    if (r != 0)
        die("!bind:%d\n", r);
    if ((r = listen(lstn, SOMAXCONN)) != 0)  // a burst must not wait on client retries
        die("!listen:%d\n", r);

    // The control connection runs through the server's own port; the
    // any-address is reached through loopback.
    sockaddr_in ctrl;
    socklen_t len = sizeof ctrl;
    if (getsockname(lstn, reinterpret_cast<sockaddr*>(&ctrl), &len) != 0)
        ctrl = *bindto;
    if (ctrl.sin_addr.s_addr == htonl(INADDR_ANY))
        ctrl.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    g_ctrler = socket(AF_INET, SOCK_STREAM, 0);
    if (g_ctrler < 0)
        die("!socket:g_ctrler\n");
    if ((r = connect(g_ctrler, reinterpret_cast<const sockaddr*>(&ctrl), sizeof ctrl)) != 0)
        die("!connect:g_ctrler:%d\n", r);
    g_ctrl = accept_control(lstn, g_ctrler);
    if (g_ctrl < 0)
        die("!accept:g_ctrl\n");

    fcntl(lstn, F_SETFL, fcntl(lstn, F_GETFL) | O_NONBLOCK);
    ignore_sigpipe();
    g_lstn.store(lstn);
    for (int i = 0; i < k_threads; ++i) {
        int e = pthread_create(&g_tid[i], nullptr, main_poll, nullptr);
        if (e != 0) {
            errno = e;
            die("!pthread_create.\n");
        }
        pthread_setname_np(g_tid[i], k_thread_name);
    }
}

void ccs_stop(void)
{
    int lstn = g_lstn.exchange(-1);
    if (lstn == -1)
        return;  // not running
    const char wake = 0;
    send(g_ctrler, &wake, 1, MSG_NOSIGNAL);
    for (int i = 0; i < k_threads; ++i)
        pthread_join(g_tid[i], nullptr);
    close(g_ctrler);
    close(g_ctrl);
    close(lstn);
    g_ctrler = g_ctrl = -1;
    if (g_sigpipe_changed)
        sigaction(SIGPIPE, &g_sigpipe, nullptr);
    g_sigpipe_changed = false;
}

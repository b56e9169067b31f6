// The connection server: one listening socket, a pool of worker threads
// that each wait on a private table of connections, and a loopback control
// connection that wakes every worker when the server stops.
//
// A connection stays for its whole life on the thread that accepted it, with
// its slot, handler and context, so nothing per connection is shared and no
// locks are taken. Handlers run one at a time per thread and never wait on a
// peer: client sockets are non-blocking, handlers read what has arrived, and
// sends give up after the send limit or when the server stops. A connection
// may have a deadline (its head, a frame begun, its drain); a worker's wait
// ends at its nearest deadline, and connections past theirs are ended.
//
// Each worker waits with its own epoll set rather than poll: the listening
// socket is in every set as an exclusive entry, so a new connection wakes one
// idle worker instead of all of them (with poll, the wake-ups of the losers
// cost more than the requests). A worker busy in a handler is not woken; it
// finds pending connections when it next waits, since the sets are
// level-triggered like poll.
//
// A worker whose table is full leaves the listener to the others, as long as
// another worker still takes connections. The last one keeps it even when
// full: it accepts and makes room by dropping its oldest connection that is
// closing (draining) or else still waiting for its head, or closes the new
// one at once. So no connection waits unanswered in the backlog.
#include "internal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <arpa/inet.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace transport;

namespace {

const int k_fixed = 2;          // slot 0: control, slot 1: listener
const int k_slots_max = 256;    // fixed slots and the most connections a table holds
const int k_tick_ms = 1000;     // the longest wait, deadlines or not
const int k_pause_ms = 250;     // accepting pauses this long when descriptors run out
const char k_thread_name[] = "ccs_worker";  // as shown by ps and debuggers

// The listening socket, -1 while the server does not run: ccs_stop sets it to
// -1 before it sends the wake-up byte, and every worker tests it after each
// wait.
std::atomic<int> g_lstn{-1};
// Workers that have the listener in their set.
std::atomic<int> g_accepting{0};
sockaddr_in g_bound{};       // where the listener is bound (the real port when 0 was asked)
int g_ctrler = -1;           // client end of the control connection
int g_ctrl = -1;             // server end; every worker waits on it, nobody reads it
std::vector<pthread_t> g_tid;
ccs_callbacks g_calls;       // given to ccs_start; every accepted connection calls these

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
    int fd[k_slots_max];     // descriptor of each slot; -1 when free
    ccs_handler handler[k_slots_max];
    context ctx[k_slots_max];
    int count;               // slots in use, the fixed ones included
    int capacity;            // slots it may use, the fixed ones included
    int ep;                  // the worker's epoll set
    bool accepting;          // the listener is in the set
    int64_t paused_until;    // accepting paused until then (descriptors ran out); 0: not
    epoll_event ready[k_slots_max];
};

void watch(table* t, int fd, uint32_t events)
{
    epoll_event e{};
    e.events = events;
    e.data.fd = fd;
    if (epoll_ctl(t->ep, EPOLL_CTL_ADD, fd, &e) != 0)
        die("!epoll_ctl:%d\n", fd);
}

// An exclusive entry cannot be modified, so leaving and joining take the
// listener out of the set and put it back.
void join_listener(table* t)
{
    t->accepting = true;
    ++g_accepting;
    watch(t, t->fd[1], EPOLLIN | EPOLLEXCLUSIVE);
}

// Leaves the listener; unless forced, only while another worker keeps it.
void leave_listener(table* t, bool forced)
{
    int n = g_accepting.load();
    while ((forced || n > 1) && !g_accepting.compare_exchange_weak(n, n - 1)) {
    }
    if (!forced && n <= 1)
        return;
    t->accepting = false;
    epoll_ctl(t->ep, EPOLL_CTL_DEL, t->fd[1], nullptr);
}

// Takes the listener or leaves it as the table's room and a pause call for.
void balance(table* t, int64_t now)
{
    if (t->paused_until) {
        if (now < t->paused_until)
            return;
        t->paused_until = 0;
    }
    bool full = t->count >= t->capacity;
    if (!full && !t->accepting)
        join_listener(t);
    else if (full && t->accepting)
        leave_listener(t, false);
}

int slot_of(const table* t, int fd)
{
    for (int j = k_fixed; j < t->count; ++j)
        if (t->fd[j] == fd)
            return j;
    return -1;
}

// Moves the connection in slot `from` into slot `to`, with its peer address,
// request record, the embedding module's unit, the transport's state and
// its callbacks.
void move_slot(table* t, int to, int from)
{
    t->fd[to] = t->fd[from];
    t->handler[to] = t->handler[from];
    t->ctx[to].from = t->ctx[from].from;
    http_copy(&t->ctx[to].hdr, &t->ctx[from].hdr);
    t->ctx[to].nest = t->ctx[from].nest;
    t->ctx[to].io = t->ctx[from].io;
    t->ctx[to].calls = t->ctx[from].calls;
}

// Closes the connection in slot j without callbacks; the last slot moves
// into the freed one.
void drop(table* t, int j)
{
    ccs_release(&t->ctx[j]);
    close(t->fd[j]);  // which also takes it out of the set
    int last = --t->count;
    if (j != last)
        move_slot(t, j, last);
    t->fd[last] = -1;
    t->handler[last].fn = nullptr;
}

// The connection a full table gives up for a new one: the oldest of those
// closing, or else the oldest of those waiting for a head (the earliest
// deadline is the oldest); -1 when every one is a WebSocket connection.
int victim(const table* t)
{
    int best = -1;
    bool best_draining = false;
    for (int j = k_fixed; j < t->count; ++j) {
        bool draining = t->handler[j].fn == on_drain;
        if (!draining && t->handler[j].fn != on_http)
            continue;
        if (best < 0 || draining > best_draining ||
            (draining == best_draining && t->ctx[j].io.deadline < t->ctx[best].io.deadline)) {
            best = j;
            best_draining = draining;
        }
    }
    return best;
}

// Takes one connection into a new slot, not yet watched; its slot, or -1.
int accept_into(table* t, int lstn)
{
    sockaddr_in from;
    socklen_t len = sizeof from;
    // The listener is non-blocking: a worker that loses the race for a
    // connection gets an error here and goes on.
    int s = accept4(lstn, reinterpret_cast<sockaddr*>(&from), &len, SOCK_NONBLOCK);
    if (s < 0) {
        // Out of descriptors the connection stays in the backlog and the
        // listener stays readable: pause instead of trying again at once.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            leave_listener(t, true);
            t->paused_until = now_ms() + k_pause_ms;
        }
        return -1;
    }
    if (t->count >= t->capacity) {
        int v = victim(t);
        if (v < 0) {
            close(s);
            return -1;
        }
        drop(t, v);
    }
    int j = t->count++;
    t->fd[j] = s;
    t->handler[j] = ccs_handler{on_http};
    context* ctx = &t->ctx[j];
    ctx->from = from;
    http_reset(&ctx->hdr);
    ctx->nest = nullptr;
    ctx->io = ccs_state{};
    ctx->io.deadline = now_ms() + limits().head_ms;
    ctx->calls = &g_calls;
    return j;
}

// What the wait would report at once: data, end of stream or an error.
bool readable_now(int fd)
{
    char c;
    return recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
}

// Serves one readable connection; a handler that returns none ends it. True
// when the connection stays.
bool serve(table* t, int j)
{
    t->handler[j] = t->handler[j].fn(t->fd[j], &t->ctx[j]);
    if (t->handler[j].fn)
        return true;
    drop(t, j);
    return false;
}

// Bytes that came with a head (frames sent right after the upgrade,
// pipelined requests) are no longer on the socket, whose readiness would not
// call the handler for them: each connection holding some is served once
// per round, as a readable one is, so that it does not hold the worker
// longer than one frame or request at a time. True when some are still
// left (the next wait then returns at once). Downwards, so that the slot
// moved into a freed one has been looked at already.
bool serve_pending(table* t)
{
    bool left = false;
    for (int j = t->count - 1; j >= k_fixed; --j)
        if (t->ctx[j].io.pending > 0 && serve(t, j) && t->ctx[j].io.pending > 0)
            left = true;
    return left;
}

// Ends the connections whose deadline has passed. Downwards, so that the
// slot moved into a freed one has been looked at already. Bytes that came
// in while this worker was busy with another connection (a long page) came
// in time: such a connection is served first, and ended only if it is still
// short of its head or frame.
void expire_due(table* t, int64_t now)
{
    for (int j = t->count - 1; j >= k_fixed; --j) {
        int64_t due = t->ctx[j].io.deadline;
        if (!due || due > now)
            continue;
        if (t->handler[j].fn != on_drain && (t->ctx[j].io.pending > 0 || readable_now(t->fd[j]))) {
            if (!serve(t, j))
                continue;
            due = t->ctx[j].io.deadline;
            if (!due || due > now_ms())
                continue;
        }
        expire(t->fd[j], &t->ctx[j], t->handler[j]);
        drop(t, j);
    }
}

// How long the next wait may last: until the nearest deadline or the end of
// a pause, at most a tick.
int wait_ms(const table* t, int64_t now)
{
    int64_t until = now + k_tick_ms;
    if (t->paused_until && t->paused_until < until)
        until = t->paused_until;
    for (int j = k_fixed; j < t->count; ++j) {
        int64_t due = t->ctx[j].io.deadline;
        if (due && due < until)
            until = due;
    }
    return until > now ? int(until - now) : 0;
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
    for (int j = k_fixed; j < k_slots_max; ++j)
        t->fd[j] = -1;
    t->count = k_fixed;
    t->capacity = k_fixed + limits().slots;
    // A stop may come before this thread first runs.
    if (lstn != -1) {
        watch(t, g_ctrl, EPOLLIN);
        join_listener(t);
    }

    bool pending = false;  // a connection holds bytes that came with its head
    while (g_lstn.load() != -1) {
        balance(t, now_ms());
        int n = epoll_wait(t->ep, t->ready, k_slots_max, pending ? 0 : wait_ms(t, now_ms()));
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
                // a wait (the handler finds nothing when nothing came); a
                // connection that stays is watched from then on.
                if (j >= 0 && serve(t, j))
                    watch(t, t->fd[j], EPOLLIN);
                continue;
            }
            // Found by descriptor: an earlier event of this batch may have
            // moved the connection into another slot.
            int j = slot_of(t, fd);
            if (j >= 0)
                serve(t, j);
        }
        pending = serve_pending(t);
        expire_due(t, now_ms());
    }
    // Stopping closes open connections without callbacks.
    while (t->count > k_fixed)
        drop(t, t->count - 1);
    if (t->accepting)
        --g_accepting;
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
// transport's own sends carry MSG_NOSIGNAL, but the embedding module may
// answer with plain sends, so the signal is ignored while the server runs.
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

// Every worker's table full takes thousands of descriptors: the soft limit
// is raised as far as the hard one allows (where that is unlimited, as far as
// the system's own ceiling).
void raise_descriptor_limit()
{
    rlimit r;
    if (getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == r.rlim_max)
        return;
    rlimit want = r;
    want.rlim_cur = r.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &want) == 0 || r.rlim_max != RLIM_INFINITY)
        return;
    if (FILE* f = fopen("/proc/sys/fs/nr_open", "r")) {
        unsigned long ceiling = 0;
        if (fscanf(f, "%lu", &ceiling) == 1 && ceiling > r.rlim_cur) {
            want.rlim_cur = ceiling;
            setrlimit(RLIMIT_NOFILE, &want);
        }
        fclose(f);
    }
}

} // namespace

void ccs_start(const sockaddr_in* bindto, const ccs_callbacks* calls)
{
    g_calls = *calls;
    raise_descriptor_limit();
    int lstn = socket(AF_INET, SOCK_STREAM, 0);
    if (lstn < 0)
        die("!socket:g_lstn\n");
    // Without address reuse every connection the server closed would hold the
    // port for about a minute, and a restart would fail to bind. A port that a
    // listening socket holds still fails.
    int one = 1;
    setsockopt(lstn, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    int r = bind(lstn, reinterpret_cast<const sockaddr*>(bindto), sizeof *bindto);
    if (r != 0) {
        // Which address and port could not be had, and why: a second server
        // on a port in use should say so plainly.
        int e = errno;
        char addr[INET_ADDRSTRLEN] = "?";
        inet_ntop(AF_INET, &bindto->sin_addr, addr, sizeof addr);
        errno = e;
        die("!bind:%s:%d: %s\n", addr, ntohs(bindto->sin_port), strerror(e));
    }
    if ((r = listen(lstn, SOMAXCONN)) != 0)  // a burst must not wait on client retries
        die("!listen:%d\n", r);

    // The control connection runs through the server's own port; the
    // any-address is reached through loopback.
    sockaddr_in ctrl;
    socklen_t len = sizeof ctrl;
    if (getsockname(lstn, reinterpret_cast<sockaddr*>(&ctrl), &len) != 0)
        ctrl = *bindto;
    g_bound = ctrl;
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
    log_start();
    g_accepting = 0;
    g_lstn.store(lstn);
    g_tid.assign(size_t(limits().workers), pthread_t{});
    for (pthread_t& tid : g_tid) {
        int e = pthread_create(&tid, nullptr, main_poll, nullptr);
        if (e != 0) {
            errno = e;
            die("!pthread_create.\n");
        }
        pthread_setname_np(tid, k_thread_name);
    }
}

int ccs_bound(sockaddr_in* out)
{
    if (g_lstn.load() == -1)
        return 0;
    *out = g_bound;
    return 1;
}

void ccs_stop(void)
{
    set_stopping(true);  // from here on no send waits
    int lstn = g_lstn.exchange(-1);
    if (lstn != -1) {
        const char wake = 0;
        send(g_ctrler, &wake, 1, MSG_NOSIGNAL);
        for (pthread_t tid : g_tid)
            pthread_join(tid, nullptr);
        g_tid.clear();
        close(g_ctrler);
        close(g_ctrl);
        close(lstn);
        g_ctrler = g_ctrl = -1;
        log_stop(limits().drain_ms);
        if (g_sigpipe_changed)
            sigaction(SIGPIPE, &g_sigpipe, nullptr);
        g_sigpipe_changed = false;
    }
    set_stopping(false);
}

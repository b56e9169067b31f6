// Console lines that never hold the thread that writes them: while the
// server runs they go to a buffer per stream, and one writer thread passes
// them on to the descriptors as fast as those take them.
//
// The writer never blocks for long either: it waits for room with poll and
// writes at most PIPE_BUF bytes at a time, ending at a line's end where it
// can, so that a pipe takes each write whole and at once. ccs_stop can thus
// end it within its limit even when nobody reads; should a write still hang
// (another writer filled the pipe between the poll and the write), the
// writer is left behind with its own state and ends after that write.
#include "internal.h"

#include <cerrno>
#include <climits>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

const size_t k_buffer_max = 1 << 20;  // bytes waiting per stream
const int k_poll_ms = 100;            // a wait for room, between looks at the stop
// Lines are written in batches: a stream's lines wait until this many bytes
// have gathered or the first of them has waited k_batch_ms, so that a busy
// server makes one write for hundreds of request lines, not one each.
const size_t k_batch_bytes = 32 << 10;
const int k_batch_ms = 100;

struct stream {
    int fd;
    std::string pending;  // appended by ccs_log
    std::string writing;  // taken by the writer; written from `done` on
    size_t done = 0;
    int64_t since = 0;    // when `pending` last went from empty to holding lines
};

// One writer's state; ccs_stop either joins the writer and frees it, or
// leaves it to the writer to free when it gives up.
struct writer_state {
    stream streams[2] = {{1, {}, {}, 0, 0}, {2, {}, {}, 0, 0}};
    unsigned long long dropped = 0;  // lines that could not be written
    bool quit = false;               // ccs_stop: write what is left, then end
    int64_t give_up = 0;             // with quit: the time after which what is left is dropped
    bool abandoned = false;          // ccs_stop has gone; the writer frees the state
    bool finished = false;
    bool urgent = false;               // a line went to standard error: write everything now
    std::condition_variable wake;      // the writer waits for lines or quit
    std::condition_variable finished_; // ccs_stop waits for the writer
};

// Guards g_state and everything in it, and direct writes.
std::mutex g_lock;
writer_state* g_state = nullptr;  // null while the server does not run
std::thread g_writer;

size_t lines_in(const char* text, size_t len)
{
    size_t n = 0;
    for (size_t i = 0; i < len; ++i)
        n += text[i] == '\n';
    return n ? n : 1;
}

void write_fully(int fd, const char* text, size_t len)
{
    while (len > 0) {
        ssize_t r = write(fd, text, len);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return;
        text += r;
        len -= size_t(r);
    }
}

// The next piece of s to write: at most PIPE_BUF bytes, cut after the last
// line end inside them when there is one.
size_t piece(const stream& s)
{
    size_t n = s.writing.size() - s.done;
    if (n <= PIPE_BUF)
        return n;
    const char* start = s.writing.data() + s.done;
    for (size_t k = PIPE_BUF; k > 0; --k)
        if (start[k - 1] == '\n')
            return k;
    return PIPE_BUF;
}

void writer_main(writer_state* w)
{
    std::unique_lock<std::mutex> hold(g_lock);
    for (;;) {
        if (w->abandoned)
            break;
        pollfd waiting[2];
        stream* of[2];
        nfds_t n = 0;
        int64_t now = transport::now_ms();
        int64_t due = 0;  // the earliest time a gathering batch is to be written
        for (stream& s : w->streams) {
            if (s.done == s.writing.size() && !s.pending.empty()) {
                int64_t ready_at = s.since + k_batch_ms;
                if (w->quit || w->urgent || s.pending.size() >= k_batch_bytes || now >= ready_at) {
                    s.writing.swap(s.pending);
                    s.pending.clear();
                    s.done = 0;
                } else if (!due || ready_at < due) {
                    due = ready_at;
                }
            }
            if (s.done < s.writing.size()) {
                waiting[n] = {s.fd, POLLOUT, 0};
                of[n++] = &s;
            }
        }
        if (w->streams[0].pending.empty() && w->streams[1].pending.empty())
            w->urgent = false;
        if (n == 0) {
            if (w->quit)
                break;
            if (due)
                w->wake.wait_for(hold, std::chrono::milliseconds(due - now));
            else
                w->wake.wait(hold);
            continue;
        }
        if (w->quit && transport::now_ms() >= w->give_up)
            break;
        // Only this thread touches `writing` and `done`; ccs_log only appends
        // to `pending`.
        hold.unlock();
        poll(waiting, n, k_poll_ms);
        ssize_t wrote[2] = {0, 0};
        for (nfds_t k = 0; k < n; ++k) {
            if (!waiting[k].revents)
                continue;
            size_t len = piece(*of[k]);
            do
                wrote[k] = write(of[k]->fd, of[k]->writing.data() + of[k]->done, len);
            while (wrote[k] < 0 && errno == EINTR);
            if (wrote[k] < 0 && errno == EAGAIN)
                wrote[k] = 0;
        }
        hold.lock();
        for (nfds_t k = 0; k < n; ++k) {
            stream& s = *of[k];
            if (wrote[k] >= 0) {
                s.done += size_t(wrote[k]);
                continue;
            }
            // The descriptor refuses (closed, or a reader gone): what it
            // holds is lost.
            w->dropped += lines_in(s.writing.data() + s.done, s.writing.size() - s.done);
            s.writing.clear();
            s.done = 0;
        }
    }
    if (w->abandoned) {
        hold.unlock();
        delete w;
        return;
    }
    w->finished = true;
    w->finished_.notify_all();
}

} // namespace

void ccs_log(int fd, const char* text, size_t len)
{
    std::lock_guard<std::mutex> hold(g_lock);
    writer_state* w = g_state;
    if (!w || (fd != 1 && fd != 2)) {
        write_fully(fd, text, len);
        return;
    }
    stream& s = w->streams[fd - 1];
    if (s.pending.size() + len > k_buffer_max) {
        w->dropped += lines_in(text, len);
        return;
    }
    bool was_empty = s.pending.empty();
    if (was_empty)
        s.since = transport::now_ms();
    s.pending.append(text, len);
    // The writer times the batch from its first line, and is woken early
    // only when the batch is full. Standard error (a failed page's line) is
    // not held back: it is written at once, after what standard output
    // holds, so that the two streams keep the order their lines came in.
    if (fd == 2)
        w->urgent = true;
    if (was_empty || fd == 2 || (s.pending.size() >= k_batch_bytes && s.pending.size() - len < k_batch_bytes))
        w->wake.notify_one();
}

namespace transport {

void log_start()
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_state)
        return;
    g_state = new writer_state;
    g_writer = std::thread(writer_main, g_state);
    pthread_setname_np(g_writer.native_handle(), "ccs_log");
}

void log_stop(int wait_ms)
{
    std::unique_lock<std::mutex> hold(g_lock);
    writer_state* w = g_state;
    if (!w)
        return;
    w->quit = true;
    w->give_up = now_ms() + wait_ms;
    w->wake.notify_one();
    // A margin over the writer's own limit: one more wait for room.
    bool ended = w->finished_.wait_for(hold, std::chrono::milliseconds(wait_ms + 2 * k_poll_ms),
                                       [w] { return w->finished; });
    unsigned long long dropped = w->dropped;
    for (stream& s : w->streams) {
        if (s.done < s.writing.size())
            dropped += lines_in(s.writing.data() + s.done, s.writing.size() - s.done);
        if (!s.pending.empty())
            dropped += lines_in(s.pending.data(), s.pending.size());
    }
    g_state = nullptr;
    if (ended) {
        hold.unlock();
        g_writer.join();
        delete w;
    } else {
        w->abandoned = true;
        g_writer.detach();
        hold.unlock();
    }
    if (dropped) {
        // Best effort: only when standard error takes it at once.
        char line[64];
        int n = snprintf(line, sizeof line, "!log: %llu lines dropped\n", dropped);
        pollfd room = {2, POLLOUT, 0};
        if (poll(&room, 1, 0) == 1 && (room.revents & POLLOUT))
            write_fully(2, line, size_t(n));
    }
}

} // namespace transport

// Waiting for the end of a server life. SIGINT (Ctrl-C) and SIGTERM (what a
// service manager sends) stop the server in order, as ENTER does: the
// handler only writes a byte on a pipe that the waiting thread watches,
// beside standard input when the server listens to it. Without standard
// input (StopOnInput = False) the server runs until a signal, so it can run
// with no terminal: under a service manager, or started with nohup.
//
// A signal that was ignored when the server started stays ignored, as a
// program started in the background by a shell expects.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "arbor.h"

namespace {

const int k_signals[] = {SIGINT, SIGTERM};

int g_wake[2] = {-1, -1};  // read end, write end; open while a StopSignals lives
struct sigaction g_before[2];
bool g_caught[2];

// Runs on whichever thread the signal reaches; a write is safe there.
void on_signal(int) {
    int saved = errno;
    const char byte = 1;
    ssize_t r = write(g_wake[1], &byte, 1);  // a full pipe already says "stop"
    (void)r;
    errno = saved;
}

}  // namespace

StopSignals::StopSignals() {
    if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
    for (int i = 0; i < 2; ++i) {
        g_caught[i] = false;
        if (g_wake[1] < 0 || sigaction(k_signals[i], nullptr, &g_before[i]) != 0 ||
            g_before[i].sa_handler == SIG_IGN)
            continue;
        struct sigaction sa{};
        sa.sa_handler = on_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        g_caught[i] = sigaction(k_signals[i], &sa, nullptr) == 0;
    }
}

StopSignals::~StopSignals() {
    for (int i = 0; i < 2; ++i)
        if (g_caught[i]) sigaction(k_signals[i], &g_before[i], nullptr);
    for (int& fd : g_wake) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

void StopSignals::wait(bool input) {
    if (g_wake[0] < 0) input = true;  // no pipe, no signals: standard input still stops it
    for (;;) {
        pollfd watch[2] = {{g_wake[0], POLLIN, 0}, {input ? 0 : -1, POLLIN, 0}};
        int n = poll(watch, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            fgetc(stdin);  // poll itself failed: wait as the server always did
            return;
        }
        if (watch[0].revents) return;
        if (watch[1].revents) {
            // Any character, or the end of input (a closed descriptor too).
            fgetc(stdin);
            return;
        }
    }
}

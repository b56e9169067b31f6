// The server's limits, the clock its deadlines are measured on, and the
// stop marker.
#include "internal.h"

#include <atomic>
#include <ctime>

namespace {

const ccs_limits k_defaults = {
    10000,    // head_ms
    30000,    // send_ms
    2000,     // drain_ms
    1 << 20,  // message_max
    40,       // workers
    254,      // slots
};

const int k_workers_max = 1024;

// Set by the controlling thread before the server starts, read by the
// threads the start creates: no lock is needed.
ccs_limits g_limits = k_defaults;

std::atomic<bool> g_stopping{false};

template <typename T> T or_default(T value, T fallback) { return value > 0 ? value : fallback; }

} // namespace

ccs_limits ccs_default_limits(void) { return k_defaults; }

int ccs_stopping(void) { return g_stopping.load() ? 1 : 0; }

void ccs_set_limits(const ccs_limits* l)
{
    if (!l) {
        g_limits = k_defaults;
        return;
    }
    g_limits.head_ms = or_default(l->head_ms, k_defaults.head_ms);
    g_limits.send_ms = or_default(l->send_ms, k_defaults.send_ms);
    g_limits.drain_ms = or_default(l->drain_ms, k_defaults.drain_ms);
    g_limits.message_max = or_default(l->message_max, k_defaults.message_max);
    g_limits.workers = or_default(l->workers, k_defaults.workers);
    g_limits.slots = or_default(l->slots, k_defaults.slots);
    if (g_limits.slots > k_defaults.slots)
        g_limits.slots = k_defaults.slots;
    if (g_limits.workers > k_workers_max)
        g_limits.workers = k_workers_max;
}

namespace transport {

const ccs_limits& limits() { return g_limits; }

void set_stopping(bool on) { g_stopping = on; }

int64_t now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

} // namespace transport

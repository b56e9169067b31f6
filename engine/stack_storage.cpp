#include "stack_storage.h"

#include <new>

namespace stack_storage {

namespace {

// Blocks below this size are left to the allocator, which keeps small
// blocks well on its own.
constexpr size_t kSmallest = 4096;
// What a thread keeps at most: about three processors' worth of stacks.
constexpr size_t kSlots = 16;
constexpr size_t kMostBytes = 2u << 20;

struct Cache {
    struct Slot {
        void* block;
        size_t bytes;
    };
    Slot slots[kSlots];
    size_t used;
    size_t bytes;
    bool closed;  // the thread is ending: nothing more is kept
};

// Trivially destructible, so that it stays usable while the thread's other
// objects (processors among them) are destroyed; `Closer` empties it.
thread_local Cache t_cache;

struct Closer {
    ~Closer() {
        for (size_t i = 0; i < t_cache.used; i++) ::operator delete(t_cache.slots[i].block);
        t_cache.used = 0;
        t_cache.bytes = 0;
        t_cache.closed = true;
    }
};
thread_local Closer t_closer;

}  // namespace

void* take(size_t bytes) {
    Cache& c = t_cache;
    for (size_t i = c.used; i-- > 0;) {
        if (c.slots[i].bytes != bytes) continue;
        void* block = c.slots[i].block;
        c.slots[i] = c.slots[--c.used];
        c.bytes -= bytes;
        return block;
    }
    return ::operator new(bytes);
}

void give(void* block, size_t bytes) {
    Cache& c = t_cache;
    if (bytes < kSmallest || c.closed || c.used == kSlots || c.bytes + bytes > kMostBytes) {
        ::operator delete(block);
        return;
    }
    (void)&t_closer;  // registers the thread's closer before anything is kept
    c.slots[c.used++] = {block, bytes};
    c.bytes += bytes;
}

}  // namespace stack_storage

// The caps on one block: the runtime-wide constant and each thread's own.
#include "blocks.h"

namespace {

thread_local size_t t_limit = 0;  // as set; 0 for none

}  // namespace

size_t SetBlockLimit(size_t bytes) {
    size_t previous = t_limit;
    t_limit = bytes;
    return previous;
}

size_t BlockLimit() {
    size_t limit = t_limit;
    // 0 wraps around to the largest value, so it takes the runtime-wide cap.
    return limit - 1 < kMaxBlockBytes ? limit : kMaxBlockBytes;
}

// Storage for the processors' stacks, kept per thread between processors.
//
// A processor's stacks get their whole room at once (OnceAllocator), a few
// hundred kilobytes for the deepest call chain allowed. An instance gets its
// room when it first runs code, so a list of instances released one after
// the other, each running its Class_Terminate, or a page server worker
// running page after page, would otherwise ask the allocator for the same
// large blocks and give them back once per processor. A thread keeps a few
// blocks that processors gave back and hands them to the next one that asks
// for the same size.
#pragma once
#include <cstddef>

namespace stack_storage {

// A block of at least `bytes` bytes (from the thread's cache when it has one
// of that size); throws std::bad_alloc as operator new does.
void* take(size_t bytes);

// Gives a block from take() back, to the cache or to the allocator.
void give(void* block, size_t bytes);

}  // namespace stack_storage

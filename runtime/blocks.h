// Caps on the size of one block of memory that a script's values take: the
// characters of one string, the elements of one array.
//
// A block past the cap is refused before anything is built, the same way as
// a block the machine cannot give: the string functions throw
// std::bad_alloc, SafeArrayCreate returns null. A script therefore stops
// with "Out of memory" at once, instead of first filling the machine's
// memory and swap.
//
// Besides the runtime-wide cap a host may set a lower one for the calling
// thread around a run whose values must stay small, and restore it after:
//
//   size_t outer = SetBlockLimit(16u << 20);
//   ... run ...
//   SetBlockLimit(outer);
//
// Each module carries its own copy of the runtime, so the thread's cap
// covers the blocks made by the copy of the module that set it.
#pragma once

#include <cstddef>

#include "types.h"

// The runtime-wide cap in bytes: 1 GiB, that is 256 Mi characters of one
// string or 64 Mi elements of one array.
constexpr size_t kMaxBlockBytes = size_t(1) << 30;
constexpr size_t kMaxStringLen = kMaxBlockBytes / sizeof(OLECHAR);

// Sets the calling thread's cap in bytes and returns the one it replaces.
// 0, the initial value, leaves only kMaxBlockBytes; a cap above it counts
// as kMaxBlockBytes.
size_t SetBlockLimit(size_t bytes);

// The cap in force on the calling thread, in bytes.
size_t BlockLimit();

// The most characters one string may hold on the calling thread.
inline size_t MaxStringLen() { return BlockLimit() / sizeof(OLECHAR); }

// The most elements one array may hold on the calling thread.
inline size_t MaxArrayElements() { return BlockLimit() / sizeof(VARIANT); }

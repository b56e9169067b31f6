// Where a skip lands, worked out once per program.
//
// A skip (a false If passing over its branch, a loop that ends passing over
// its body, ...) is a pure function of the words: from the word it starts at,
// under its rule, it always ends at the same word after the same number of
// words passed. The first skip that starts at a word walks as usual and
// keeps its result here; later ones jump straight to it.
//
// Programs are shared by processors on several threads: the table is made
// on first use and published with one atomic exchange, and each entry is one
// atomic word. Two threads that work out the same entry store the same value.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

class JumpTargets {
public:
    struct target {
        size_t land;      // index of the word the skip ends at
        size_t words;     // words the skip passes, the one it ends at included
        unsigned resume;  // how the normal mode takes over there (the rule's own code)
    };

    JumpTargets() = default;
    JumpTargets(const JumpTargets&) = delete;
    JumpTargets& operator=(const JumpTargets&) = delete;
    ~JumpTargets();

    // The target kept for a skip of rule (1 to 7) starting at word start.
    bool find(size_t start, unsigned rule, target& out) const;
    // Keeps it; size is the length of the program's word list. A target too
    // far to encode is not kept (the skip then walks every time).
    void keep(size_t start, size_t size, unsigned rule, const target& t);

private:
    struct table;
    std::atomic<table*> m_table{nullptr};
};

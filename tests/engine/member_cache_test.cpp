// The member cache: an identifier is found only for the word and class it
// was kept for, a word keeps a bounded number of classes, and entries that
// threads publish at once on one word are all found whole.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "member_cache.h"

namespace {

// Classes are told apart by address only: any distinct addresses do.
const CProgram* cls(int i) {
    static char storage[64];
    return reinterpret_cast<const CProgram*>(&storage[i]);
}

TEST(MemberCache, FindsOnlyWhatWasKept) {
    MemberCache cache;
    const size_t size = 10;
    cache.add(3, size, cls(0), 0x10001);
    cache.add(3, size, cls(1), 0x20000);
    cache.add(4, size, cls(0), 0x30002);
    cache.add(3, size, cls(0), 0x99);    // kept already: the first stays
    cache.add(10, size, cls(0), 0x77);   // past the words: not kept
    struct { size_t word; int owner; bool found; DISPID id; } cases[] = {
        {3, 0, true, 0x10001}, {3, 1, true, 0x20000}, {4, 0, true, 0x30002},
        {4, 1, false, 0},      {5, 0, false, 0},      {10, 0, false, 0},
    };
    for (const auto& c : cases) {
        DISPID id = 0;
        EXPECT_EQ(cache.find(c.word, cls(c.owner), &id), c.found) << c.word << " " << c.owner;
        if (c.found) {
            EXPECT_EQ(id, c.id) << c.word << " " << c.owner;
        }
    }
}

TEST(MemberCache, KeepsAFewClassesPerWord) {
    MemberCache cache;
    const int more = MemberCache::kMostClasses + 3;
    for (int i = 0; i < more; i++) cache.add(0, 1, cls(i), 100 + i);
    for (int i = 0; i < more; i++) {
        DISPID id = 0;
        const bool kept = i < MemberCache::kMostClasses;
        EXPECT_EQ(cache.find(0, cls(i), &id), kept) << i;
        if (kept) {
            EXPECT_EQ(id, 100 + i);
        }
    }
}

TEST(MemberCache, ThreadsPublishingAtOnceAreAllFound) {
    MemberCache cache;
    const int threads = 4;
    const size_t words = 64;
    std::vector<std::thread> running;
    for (int t = 0; t < threads; t++) {
        running.emplace_back([&cache, t] {
            for (size_t w = 0; w < words; w++) {
                cache.add(w, words, cls(t), static_cast<DISPID>(w * 10 + t));
                DISPID id = -1;
                EXPECT_TRUE(cache.find(w, cls(t), &id));
                EXPECT_EQ(id, static_cast<DISPID>(w * 10 + t));
            }
        });
    }
    for (auto& r : running) r.join();
    for (size_t w = 0; w < words; w++) {
        for (int t = 0; t < threads; t++) {
            DISPID id = -1;
            ASSERT_TRUE(cache.find(w, cls(t), &id)) << w << " " << t;
            EXPECT_EQ(id, static_cast<DISPID>(w * 10 + t));
        }
    }
}

}  // namespace

#include "blocks.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <thread>

#include "plinth.h"

namespace {

// Sets a thread's cap for the length of a test and restores the one before.
class ThreadCap {
public:
    explicit ThreadCap(size_t bytes) : m_outer(SetBlockLimit(bytes)) {}
    ~ThreadCap() { SetBlockLimit(m_outer); }

private:
    size_t m_outer;
};

constexpr size_t kCap = 1 << 20;  // 1 MiB: 262,144 characters, 65,536 elements
constexpr size_t kChars = kCap / sizeof(OLECHAR);
constexpr size_t kElements = kCap / sizeof(VARIANT);

SAFEARRAY* Vector(size_t n) {
    SAFEARRAYBOUND bound{static_cast<ULONG>(n), 0};
    return SafeArrayCreate(VT_VARIANT, 1, &bound);
}

TEST(BlockLimit, SetReturnsThePreviousCapAndZeroLeavesTheRuntimeCap) {
    EXPECT_EQ(BlockLimit(), kMaxBlockBytes);
    EXPECT_EQ(SetBlockLimit(kCap), 0u);
    EXPECT_EQ(BlockLimit(), kCap);
    EXPECT_EQ(MaxStringLen(), kChars);
    EXPECT_EQ(MaxArrayElements(), kElements);
    EXPECT_EQ(SetBlockLimit(kMaxBlockBytes * 4), kCap);
    EXPECT_EQ(BlockLimit(), kMaxBlockBytes);  // never above the runtime's own cap
    EXPECT_EQ(SetBlockLimit(0), kMaxBlockBytes * 4);
    EXPECT_EQ(BlockLimit(), kMaxBlockBytes);
    EXPECT_EQ(MaxStringLen(), 256u << 20);
}

// The runtime-wide cap refuses a string before asking for its memory: the
// largest string a count can describe (16 GiB) fails at once.
TEST(BlockLimit, StringsPastTheRuntimeCapAreRefused) {
    EXPECT_THROW(SysAllocStringLen(nullptr, 0xFFFFFFFFu), std::bad_alloc);
    EXPECT_THROW(SysAllocStringLen(nullptr, static_cast<UINT>(kMaxStringLen + 1)), std::bad_alloc);
}

TEST(BlockLimit, StringsStopAtTheThreadsCap) {
    ThreadCap cap(kCap);
    BSTR full = SysAllocStringLen(nullptr, static_cast<UINT>(kChars));
    EXPECT_EQ(SysStringLen(full), kChars);
    SysFreeString(full);
    EXPECT_THROW(SysAllocStringLen(nullptr, static_cast<UINT>(kChars + 1)), std::bad_alloc);

    // Appending grows the string up to the cap, then refuses and leaves the
    // string as it was.
    const std::wstring piece(1000, L'x');
    BSTR s = SysAllocString(L"");
    size_t expected = 0;
    try {
        for (;;) {
            SysAppendAsCopy(&s, piece.data(), static_cast<UINT>(piece.size()));
            expected += piece.size();
        }
    } catch (const std::bad_alloc&) {
    }
    EXPECT_EQ(SysStringLen(s), expected);
    EXPECT_LE(expected, kChars);
    EXPECT_GT(expected + piece.size(), kChars);
    EXPECT_EQ(s[expected], 0);
    SysFreeString(s);
}

TEST(BlockLimit, AppendingByCountStopsAtTheThreadsCap) {
    ThreadCap cap(kCap);
    BSTR s = SysAllocStringLen(nullptr, static_cast<UINT>(kChars - 1));
    SysAppendLen(&s, L"a", 1);
    EXPECT_EQ(SysStringLen(s), kChars);
    EXPECT_THROW(SysAppendLen(&s, L"b", 1), std::bad_alloc);
    EXPECT_EQ(SysStringLen(s), kChars);
    EXPECT_EQ(s[kChars - 1], L'a');
    SysFreeString(s);
}

TEST(BlockLimit, ArraysStopAtTheThreadsCap) {
    SAFEARRAY* made_before = Vector(kElements + 1);
    ASSERT_NE(made_before, nullptr);
    {
        ThreadCap cap(kCap);
        SAFEARRAY* full = Vector(kElements);
        ASSERT_NE(full, nullptr);
        SafeArrayDestroy(full);
        EXPECT_EQ(Vector(kElements + 1), nullptr);
        // A copy is made where nobody checks: it fails like memory running out.
        SAFEARRAY* copy = nullptr;
        EXPECT_THROW(SafeArrayCopy(made_before, &copy), std::bad_alloc);
        EXPECT_EQ(copy, nullptr);
    }
    SAFEARRAY* copy = nullptr;
    EXPECT_EQ(SafeArrayCopy(made_before, &copy), S_OK);
    SafeArrayDestroy(copy);
    SafeArrayDestroy(made_before);
}

TEST(BlockLimit, EachThreadHasItsOwnCap) {
    ThreadCap cap(kCap);
    size_t other = 0;
    bool made = false;
    std::thread t([&] {
        other = BlockLimit();
        BSTR s = SysAllocStringLen(nullptr, static_cast<UINT>(kChars + 1));
        made = SysStringLen(s) == kChars + 1;
        SysFreeString(s);
    });
    t.join();
    EXPECT_EQ(other, kMaxBlockBytes);
    EXPECT_TRUE(made);
    EXPECT_EQ(BlockLimit(), kCap);
}

}  // namespace

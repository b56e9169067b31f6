#include "bstr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Bstr, NullIsTheEmptyString) {
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    EXPECT_STREQ(BstrText(nullptr), L"");
}

TEST(Bstr, CountPrecedesTheCharacters) {
    BSTR s = SysAllocString(L"h\u00E9llo");
    EXPECT_EQ(SysStringLen(s), 5u);
    EXPECT_EQ(*reinterpret_cast<int64_t*>(s - 2), 5);  // the 64-bit count sits just before
    EXPECT_EQ(std::wstring(s), L"h\u00E9llo");
    SysFreeString(s);
}

TEST(Bstr, AllocateByLength) {
    BSTR unset = SysAllocStringLen(nullptr, 3);
    EXPECT_EQ(SysStringLen(unset), 3u);
    EXPECT_EQ(unset[3], 0);
    SysFreeString(unset);

    BSTR part = SysAllocStringLen(L"abcdef", 3);
    EXPECT_EQ(std::wstring(part), L"abc");
    SysFreeString(part);

    BSTR zeros = SysAllocStringLen(L"a\0b", 3);  // embedded zeros are kept by count
    EXPECT_EQ(SysStringLen(zeros), 3u);
    EXPECT_EQ(zeros[2], L'b');
    SysFreeString(zeros);

    BSTR empty = SysAllocString(L"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);
}

TEST(Bstr, WrapperOwnsACopy) {
    wchar_t source[] = L"text";
    _bstr_t b(source);
    source[0] = L'n';
    EXPECT_STREQ(b, L"text");

    _bstr_t moved(std::move(b));
    EXPECT_STREQ(moved, L"text");
    EXPECT_EQ(b.m_s, nullptr);
    EXPECT_STREQ(b, L"");  // a null string reads as empty, never as a null pointer

    _bstr_t none(nullptr);
    EXPECT_STREQ(none, L"");
}

// Appending by count keeps zeros on both sides, as a new string of both
// would; a later append as a copy still cuts at the first zero.
TEST(Bstr, AppendByCountKeepsZeros) {
    BSTR s = SysAllocStringLen(L"a\0b", 3);
    std::wstring expected(L"a\0b", 3);
    for (int i = 0; i < 200; i++) {  // grows the block several times
        SysAppendLen(&s, L"x\0y", 3);
        expected.append(L"x\0y", 3);
    }
    SysAppendLen(&s, L"ignored", 0);
    ASSERT_EQ(SysStringLen(s), expected.size());
    EXPECT_EQ(std::wstring(s, SysStringLen(s)), expected);
    EXPECT_EQ(s[expected.size()], 0);
    SysAppendAsCopy(&s, L"z", 1);
    EXPECT_EQ(SysStringLen(s), 1u);
    EXPECT_STREQ(s, L"a");
    SysFreeString(s);
}

}  // namespace

#include "utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DecodeCase {
    const char* in;
    const wchar_t* out;
    size_t result;
};

TEST(Utf8Decode, SequencesAndCarriageReturns) {
    const DecodeCase cases[] = {
        {"", L"", 1},
        {"a\r\nb", L"a\nb", 4},  // CR LF becomes LF
        {"x\ry\r", L"xy", 3},    // lone CRs disappear
        {"\xC3\xA9t\xC3\xA9", L"\u00E9t\u00E9", 4},
        {"\xE2\x82\xAC", L"\u20AC", 2},
        {"\xF0\x9F\x98\x80!", L"\U0001F600!", 3},
        {"\xED\xA0\x80", L"\xD800", 2},  // surrogate values pass unchecked
    };
    for (const DecodeCase& c : cases) {
        wchar_t buf[16];
        EXPECT_EQ(utf8_wchar(buf, 16, c.in), c.result) << c.in;
        EXPECT_EQ(std::wstring(buf), c.out) << c.in;
        EXPECT_EQ(utf8_wchar(nullptr, 0, c.in), c.result) << "counting only: " << c.in;
    }
}

TEST(Utf8Decode, MalformedTextFailsWhole) {
    const char* bad[] = {
        "\xC3",          // cut short by the end of the text
        "ab\xE2\x82",    // cut short after two of three bytes
        "\x80",          // continuation byte without a lead
        "\xC3(",         // lead byte followed by a plain character
        "\xF8\x88\x80\x80\x80",  // five-byte lead
        "\xFF",
    };
    for (const char* in : bad) {
        wchar_t buf[16];
        EXPECT_EQ(utf8_wchar(buf, 16, in), 0u) << in;
    }
}

TEST(Utf8Decode, StopsAtOutputLimit) {
    wchar_t buf[3];
    EXPECT_EQ(utf8_wchar(buf, 3, "abcdef"), 3u);
    EXPECT_EQ(std::wstring(buf), L"ab");
}

struct EncodeCase {
    const wchar_t* in;
    const char* out;
};

TEST(Utf8Encode, OneToFourBytes) {
    const EncodeCase cases[] = {
        {L"", ""},
        {L"plain", "plain"},
        {L"\u00E9", "\xC3\xA9"},
        {L"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80"},
        {L"\uFFFF\U00010000", "\xEF\xBF\xBF\xF0\x90\x80\x80"},
        {L"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
    };
    for (const EncodeCase& c : cases) {
        char buf[32];
        size_t n = wchar_utf8(buf, sizeof buf, c.in);
        EXPECT_EQ(std::string(buf), c.out);
        EXPECT_EQ(n, std::string(c.out).size() + 1);
        EXPECT_EQ(wchar_utf8(nullptr, 0, c.in), n) << "size needed";
        // and back again
        wchar_t wide[16];
        ASSERT_NE(utf8_wchar(wide, 16, buf), 0u);
        EXPECT_EQ(std::wstring(wide), c.in);
    }
}

TEST(Utf8Encode, CutTextReportsAtLeastTheBufferSize) {
    char buf[4];
    EXPECT_GE(wchar_utf8(buf, 4, L"abcdef"), 4u);
    EXPECT_EQ(std::string(buf), "abc");

    // A character that does not fit whole is left out entirely.
    char small[4];
    EXPECT_GE(wchar_utf8(small, 4, L"ab\u20AC"), 4u);
    EXPECT_EQ(std::string(small), "ab");

    // Exactly fitting text is not cut.
    EXPECT_EQ(wchar_utf8(buf, 4, L"abc"), 4u);
    EXPECT_EQ(std::string(buf), "abc");
    EXPECT_EQ(wchar_utf8(buf, 4, L"ab"), 3u);
}

}  // namespace

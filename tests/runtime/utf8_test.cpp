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
        // the first and last character of each length, and around the surrogates
        {"\x7F\xC2\x80\xDF\xBF", L"\x7F\x80\u07FF", 4},
        {"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF", L"\u0800\uD7FF\uE000\uFFFF", 5},
        {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", L"\U00010000\U0010FFFF", 3},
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
        // Surrogates encoded on their own stand for no character.
        "\xED\xA0\x80", "a\xED\xBF\xBF" "b", "\xED\xA0\xBD\xED\xB8\x80",
        // Longer forms than a character needs.
        "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xE0\x9F\xBF", "\xF0\x80\x80\x80",
        "\xF0\x8F\xBF\xBF",
        // Beyond U+10FFFF.
        "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF7\xBF\xBF\xBF",
    };
    for (const char* in : bad) {
        wchar_t buf[16];
        EXPECT_EQ(utf8_wchar(buf, 16, in), 0u) << in;
    }
}

// The script scanner takes a lone CR as a line end of its own: for it, only
// the CR of CR LF goes.
TEST(Utf8Decode, LoneCarriageReturnsKeptOnRequest) {
    wchar_t buf[16];
    EXPECT_EQ(utf8_wchar(buf, 16, "a\rb\r\nc\r", CarriageReturns::lone_kept), 7u);
    EXPECT_EQ(std::wstring(buf), L"a\rb\nc\r");
    EXPECT_EQ(utf8_wchar(nullptr, 0, "\r\r\n", CarriageReturns::lone_kept), 3u);
    EXPECT_EQ(utf8_wchar(buf, 16, "\xC3\r", CarriageReturns::lone_kept), 0u);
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

// Paths of the file objects: a backslash separates folders, absolute forms
// lose their "." and ".." steps, last names and parents ignore trailing
// separators, joins put exactly one separator between.
#include <gtest/gtest.h>

#include "file_system.h"

using namespace files;

TEST(Paths, TakenApart) {
    const struct {
        const wchar_t* path;
        const wchar_t* slashed;
        const wchar_t* last;
        const wchar_t* parent;
    } cases[] = {
        {L"a/b/c.txt", L"a/b/c.txt", L"c.txt", L"a/b"},
        {L"a\\b\\c.txt", L"a/b/c.txt", L"c.txt", L"a/b"},
        {L"/x/y/", L"/x/y/", L"y", L"/x"},
        {L"/x//y", L"/x//y", L"y", L"/x"},
        {L"/top", L"/top", L"top", L"/"},
        {L"/", L"/", L"", L""},
        {L"name", L"name", L"name", L""},
        {L"", L"", L"", L""},
        {L"\\\\server\\share", L"//server/share", L"share", L"//server"},
    };
    for (const auto& c : cases) {
        const std::wstring p = Slashed(c.path);
        EXPECT_EQ(p, c.slashed) << c.path;
        EXPECT_EQ(LastName(p), c.last) << c.path;
        EXPECT_EQ(ParentOf(p), c.parent) << c.path;
    }
}

TEST(Paths, AbsoluteAndJoined) {
    const struct {
        const wchar_t* path;
        const wchar_t* absolute;
    } absolute[] = {
        {L"/a/./b/../c", L"/a/c"},
        {L"/a//b///", L"/a/b"},
        {L"/..", L"/"},
        {L"/../../a", L"/a"},
        {L"/", L"/"},
    };
    for (const auto& c : absolute) EXPECT_EQ(Absolute(c.path), c.absolute) << c.path;
    EXPECT_EQ(Absolute(L"x/../y"), Absolute(L".") + (Absolute(L".") == L"/" ? L"y" : L"/y"));

    const struct {
        const wchar_t *folder, *name, *joined;
    } joins[] = {
        {L"a", L"b", L"a/b"},
        {L"a/", L"b", L"a/b"},
        {L"a", L"/b", L"a/b"},
        {L"", L"b", L"b"},
        {L"/", L"b", L"/b"},
    };
    for (const auto& j : joins) EXPECT_EQ(Joined(j.folder, j.name), j.joined) << j.folder << " " << j.name;
}

// Names that are not UTF-8 still read, one character per byte.
TEST(Paths, BytesAndWide) {
    EXPECT_EQ(Bytes(L"caf\u00e9/\U0001F600"), "caf\xc3\xa9/\xf0\x9f\x98\x80");
    EXPECT_EQ(Wide("caf\xc3\xa9"), L"caf\u00e9");
    EXPECT_EQ(Wide("a\xff" "b"), L"a\u00ffb");
}

/*
 * Checks the text ImplementHere prints: "###" and the function name, "Implement here", the quoted
 * file and the position. An optional parenthesis follows, holding one tag, a "from->to" tag pair,
 * or wide text, where null text prints as empty parentheses.
 */
#include "notice.h"

#include <gtest/gtest.h>

#include "helpers.h"

namespace {

TEST(Notice, FourForms) {
    EXPECT_EQ(StdoutOf([] { ImplementHere("CLSIDFromString", "registry.cpp", 12); }),
              "###CLSIDFromString: Implement here 'registry.cpp' line 12.\n");
    EXPECT_EQ(StdoutOf([] { ImplementHere("VarNot", "ops.cpp", 7, VT_BSTR); }),
              "###VarNot: Implement here 'ops.cpp' line 7. (vt:8)\n");
    EXPECT_EQ(StdoutOf([] { ImplementHere("VarAdd", "ops.cpp", 9, VT_BSTR, VT_I8); }),
              "###VarAdd: Implement here 'ops.cpp' line 9. (vt:8->20)\n");
    EXPECT_EQ(StdoutOf([] { ImplementHere("GetIDsOfNames", "ARBOR", 3, L"naive"); }),
              "###GetIDsOfNames: Implement here 'ARBOR' line 3. (naive)\n");
    EXPECT_EQ(StdoutOf([] { ImplementHere("GetIDsOfNames", "x", 1, static_cast<const wchar_t*>(nullptr)); }),
              "###GetIDsOfNames: Implement here 'x' line 1. ()\n");
}

TEST(Notice, MacroNamesTheSourceFileAndLine) {
    // __LINE__ is taken on the same line as the macro, and the file appears without its directory.
    std::string out = StdoutOf([] { IMPLEMENT_HERE("Op", 5, 7); }); const int line = __LINE__;
    EXPECT_EQ(out, "###Op: Implement here 'notice_test.cpp' line " + std::to_string(line) + ". (vt:5->7)\n");
}

}  // namespace

// Control-flow and error statements: which keywords are joined into one
// word, with which word-table entry, and what stays a plain name.
#include <gtest/gtest.h>

#include "compiler_test_helpers.h"

namespace {

// Entries of the words between the leading ":" and the closing ": <end>".
std::string Entries(const CProgram& p) {
    std::string s;
    // Skips index 0, the leading colon, and the last two words, the closing colon and the end
    // word. The test i + 2 < size also leaves a body shorter than three words empty.
    for (size_t i = 1; i + 2 < p.m_code.size(); ++i) s += (s.empty() ? "" : " ") + EntryOf(p.m_code[i].p);
    return s;
}

struct FlowCase {
    const wchar_t* source;
    const char* entries;
};

class Flow : public testing::TestWithParam<FlowCase> {};

TEST_P(Flow, JoinsKeywords) {
    _prog_ptr_t p = Compile(GetParam().source);
    // On failure the words themselves are printed, to show what was pushed.
    EXPECT_EQ(Entries(*p), GetParam().entries) << Words(*p);
}

// Plain names show as @ and literals as @literal. Select without Case, and End before a word that
// is not a block keyword, are left unjoined.
INSTANTIATE_TEST_SUITE_P(Blocks, Flow, testing::Values(
    FlowCase{L"If x Then\ny\nElseIf z Then\nElse\nEnd If", "if @ then \\n @ \\n elseif @ then \\n else \\n end if"},
    FlowCase{L"If x Then y Else z", "if @ then @ else @"},
    FlowCase{L"END IF", "end if"},
    FlowCase{L"end if", "end if"},
    FlowCase{L"Select Case x\nCase 1, 2\nCase Else\nEnd Select",
             "select case @ \\n case @literal , @literal \\n case else \\n end select"},
    FlowCase{L"Case Else y", "case else @"},
    FlowCase{L"Select x", "@ @"},
    FlowCase{L"Do While x\nLoop", "do while @ \\n loop"},
    FlowCase{L"Do Until x\nLoop", "do until @ \\n loop"},
    FlowCase{L"Do\nLoop While x", "do \\n loop while @"},
    FlowCase{L"Do\nLoop Until x", "do \\n loop until @"},
    FlowCase{L"Do\nLoop", "do \\n loop"},
    FlowCase{L"While x\nWend", "while @ \\n wend"},
    FlowCase{L"For i = 1 To 10 Step 2\nNext", "for @ = @literal to @literal step @literal \\n next"},
    FlowCase{L"For Each item In list\nNext", "for each @ in @ \\n next"},
    FlowCase{L"With x\n.a = 1\nEnd With", "with @ \\n . @ = @literal \\n end with"},
    FlowCase{L"End x", "@ @"}));

// In these cases Exit is joined only with Do, For, Function and Sub. Exit Property and a lone Exit
// stay unjoined.
INSTANTIATE_TEST_SUITE_P(Exits, Flow, testing::Values(
    FlowCase{L"Exit Do", "exit do"},
    FlowCase{L"Exit For", "exit for"},
    FlowCase{L"Exit Function", "exit function"},
    FlowCase{L"Exit Sub", "exit sub"},
    FlowCase{L"Exit Property", "@"},
    FlowCase{L"Exit\nx", "@ \\n @"},
    FlowCase{L"GoTo 10", "goto @literal"},
    FlowCase{L"Return x", "return @"}));

// On Error is joined only with Resume Next, GoTo 0, GoTo Catch or Catch. A label, another number,
// a bare Resume or any other word leaves every word as it was.
INSTANTIATE_TEST_SUITE_P(OnError, Flow, testing::Values(
    FlowCase{L"On Error Resume Next", "on error resume next"},
    FlowCase{L"On Error GoTo 0", "on error goto 0"},
    FlowCase{L"On Error GoTo Catch", "on error goto catch"},
    FlowCase{L"On Error Catch", "on error catch"},
    FlowCase{L"on error goto catch\nx\nON ERROR CATCH\ny\nOn Error Goto 0",
             "on error goto catch \\n @ \\n on error catch \\n @ \\n on error goto 0"},
    FlowCase{L"On Error GoTo @handler", "@ @"},
    FlowCase{L"On Error GoTo 1", "@ @literal"},
    FlowCase{L"On Error Resume\nx", "@ \\n @"},
    FlowCase{L"On Error x", "@ @"},
    FlowCase{L"On x", "@ @"}));

TEST(Flow, JoinedWordsKeepTheLetterCaseAndLineOfTheSource) {
    _prog_ptr_t p = Compile(L"x\non ERROR resume NEXT\nEnD iF");
    EXPECT_EQ(Words(*p), ": x \\n on ERROR resume NEXT \\n EnD iF : <end>");
    EXPECT_EQ(Lines(*p), "0 0 0 1 1 2 2 2");
}

TEST(Flow, PartialKeywordsStayAsPushed) {
    _prog_ptr_t p = Compile(L"On Error GoTo @h\nOn\nDo\nFor Each\nCase");
    EXPECT_EQ(Words(*p), ": On Error GoTo @h \\n On \\n Do \\n For Each \\n Case : <end>");
}

// s_words maps keyword text to its handler, so equal entries show that these keywords share one
// handler. Then runs the same handler as a colon.
TEST(Flow, WhileAndDoWhileRunTheSameHandlers) {
    EXPECT_EQ(CProcessor::s_words.at(L"while"), CProcessor::s_words.at(L"do while"));
    EXPECT_EQ(CProcessor::s_words.at(L"wend"), CProcessor::s_words.at(L"loop"));
    EXPECT_EQ(CProcessor::s_words.at(L"exit sub"), CProcessor::s_words.at(L"exit function"));
    EXPECT_EQ(CProcessor::s_words.at(L"then"), CProcessor::s_words.at(L":"));
}

}  // namespace

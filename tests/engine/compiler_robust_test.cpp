// Compiling never fails: any text, cut anywhere, gives a well-formed tree.
// Each text is compiled from a heap block of exactly its size, so that a
// read past the terminator shows up under the address sanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "compiler_test_helpers.h"

namespace {

// Checks the shape every body has, whatever the text: a leading ":", a
// final ":" then the end word (a class keeps only the end word), slot
// indexes inside the slot table, one capture slot per captured name.
void ExpectWellFormed(const CProgram& p, bool is_class, const std::string& where) {
    ASSERT_FALSE(p.m_code.empty()) << where;
    EXPECT_EQ(p.m_code.back().s, L"") << where;
    EXPECT_EQ(p.m_code.back().p, CProgram::entries().end) << where;
    if (is_class) {
        EXPECT_EQ(p.m_code.size(), 1u) << where;
    } else {
        ASSERT_GE(p.m_code.size(), 2u) << where;
        EXPECT_EQ(p.m_code.front().p, CProgram::entries().colon) << where;
        EXPECT_EQ(p.m_code[p.m_code.size() - 2].p, CProgram::entries().colon) << where;
    }
    for (size_t i = 0; i + 1 < p.m_code.size(); ++i) EXPECT_NE(p.m_code[i].p, CProgram::entries().end) << where;
    for (const auto& d : p.m_dim_names) EXPECT_LT(d.second.i, p.m_dim_defs.size()) << where;
    for (const auto& l : p.m_labels) EXPECT_LT(l.second, p.m_code.size()) << where;
    EXPECT_EQ(p.m_clo_ids.size(), p.m_clo_names.size()) << where;
    EXPECT_EQ(p.m_clo_defs.size(), p.m_clo_names.size()) << where;
    for (const auto& f : p.m_funcs) ExpectWellFormed(*f.second.p, false, where);
    for (const auto& f : p.m_plets) ExpectWellFormed(*f.second.p, false, where);
    for (const auto& c : p.m_closures) ExpectWellFormed(*c, false, where);
    for (const auto& c : p.m_classes) ExpectWellFormed(*c.second, true, where);
}

// Compiles a copy of `text` held in a block of exactly its size.
void CompileExactly(const std::wstring& text) {
    std::unique_ptr<wchar_t[]> block(new wchar_t[text.size() + 1]);
    std::copy(text.begin(), text.end(), block.get());
    block[text.size()] = 0;
    const wchar_t* position = block.get();
    _prog_ptr_t p(new CProgram(position, &CProgram::parse_, nullptr), false);
    const std::string where = Narrow(text);
    EXPECT_GE(position, block.get()) << where;
    EXPECT_LE(position, block.get() + text.size()) << where;
    ExpectWellFormed(*p, false, where);
}

class Malformed : public testing::TestWithParam<const wchar_t*> {};

TEST_P(Malformed, CompilesToAWellFormedTree) { CompileExactly(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Texts, Malformed, testing::Values(
    L"\"abc", L"x = \"abc\"\"", L"\"", L"\"\"\"", L"#2020/01", L"#", L"x = {\"a\": [1, 2", L"{", L"}", L"[1, [2]",
    L"]", L"x = (1 + (2", L")))", L"_", L"x _", L"x = 1 _\n", L"_\n", L"End Class\nx = 1", L"End Function",
    L"End", L"Function", L"Function f(", L"Function f(a =", L"Function f(a = -", L"Function f(a = &H",
    L"Function f(a = 1.", L"Sub(", L"x = Function(", L"x = Sub(a) : ", L"Class", L"Class C", L"Class C\nPublic",
    L"Class C\nFunction", L"Dim", L"Dim a(", L"Dim a(1,", L"Dim (", L"Dim a(3\n", L"Const", L"Const X",
    L"Const X =", L"Const X = -", L"Const X = 1.", L"On", L"On Error", L"On Error GoTo", L"On Error Resume",
    L"Select", L"Exit", L"Do", L"Loop", L"For", L"For Each", L"Case", L"ReDim", L"Option", L"Public",
    L"Public Default", L"Private Property", L"Property Let", L"Property", L"&H", L"&B", L"&", L"1.", L".",
    L"x.", L"Rem", L"'", L"x = 1,", L"f a,", L"@", L"10", L"!==", L"===", L"!", L"?", L"\n\n", L":",
    L"x = \":\"", L"\t \t", L"Dim a(99999999999999999999, 99999999999999999999)", L"Dim a(1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1)",
    L"End Sub\nFunction f\nEnd Function", L"Function f\nClass C\nEnd Class\nEnd Function",
    L"@literal", L"x = @closure", L"_DUMP_"));

// A script using every construct, cut after each of its characters.
const wchar_t kScript[] =
    L"Option Explicit\n"
    L"Const Max = -5, Other = \"a\"\"b\"\n"
    L"Dim a, b(3), c(2, 4) ' comment\n"
    L"Public Default Function Add(x, y = -2.5, z = #2020/01/31#)\n"
    L"  Add = x + y + Max : If Add(1) Then Exit Function\n"
    L"End Function\n"
    L"Private Property Let Value(v)\nEnd Property\n"
    L"Class Point\n  Public x, y\n  Private z\n"
    L"  Public Default Property Get Item(i)\n     Item = x + g\n  End Property\nEnd Class\n"
    L"f = Function(n) : Return n * a + &HFF + &B101 + .5 + 1.5 : End Function\n"
    L"Rem remark\n"
    L"On Error GoTo Catch\nSet o = {\"k\": [1, {\"j\": \"}\"}]}\nOn Error Catch\nOn Error GoTo 0\n"
    L"On Error Resume Next\n@top\n"
    L"For Each item In [1, 2] : Next\nFor i = 1 To 3 Step 1 : Next\n"
    L"Select Case a\nCase 1, 2\nCase Else\nEnd Select\n"
    L"Do While a : Loop : Do Until b\nLoop While a\nWhile x : Wend\n"
    L"With o\n .k = 1\nEnd With\nReDim Preserve b(5)\n"
    L"Call f(1, _\n 2,\n 3) : x === y : x !== y : a ?? b : a?.b : i++ : j-- : k := 1\n"
    L"GoTo @top\n10 GoTo 10\n_DUMP_\n";

TEST(Truncated, EveryPrefixOfAScriptCompiles) {
    const std::wstring script(kScript);
    for (size_t n = 0; n <= script.size(); ++n) CompileExactly(script.substr(0, n));
}

TEST(Truncated, TheWholeScriptKeepsItsLines) {
    _prog_ptr_t p = Compile(kScript);
    // Every line feed is counted once: in separators, continuations, comments,
    // Rem, declarations, headers and literals alike.
    const std::wstring script(kScript);
    EXPECT_EQ(p->m_code.back().l, static_cast<size_t>(std::count(script.begin(), script.end(), L'\n')));
}

// Texts of random pieces of syntax, from a fixed seed so a failure repeats.
TEST(Soup, RandomTokenSequencesCompile) {
    static const wchar_t* const pieces[] = {
        L"Function ", L"Sub ", L"Class ", L"End ", L"Function", L"Property ", L"Let ", L"Get ", L"Public ",
        L"Private ", L"Default ", L"Dim ", L"Const ", L"ReDim ", L"Preserve ", L"Option ", L"Explicit ", L"On ",
        L"Error ", L"Resume ", L"Next ", L"GoTo ", L"Catch ", L"0 ", L"If ", L"Then ", L"Else ", L"Select ",
        L"Case ", L"Do ", L"Loop ", L"While ", L"For ", L"Each ", L"Exit ", L"Rem ", L"Set ", L"Call ", L"x",
        L"y ", L"@l ", L"10 ", L"1.5", L".", L"&H", L"&B1", L"\"", L"#", L"{", L"}", L"[", L"]", L"(", L")",
        L",", L"=", L"-", L"+", L":", L"\n", L"_", L"_\n", L"'", L" ", L"\t", L"===", L"!", L"?.",
    };
    std::mt19937_64 random(20240607);
    std::uniform_int_distribution<size_t> piece(0, sizeof pieces / sizeof *pieces - 1);
    std::uniform_int_distribution<int> length(0, 60);
    for (int i = 0; i < 3000; ++i) {
        std::wstring text;
        for (int n = length(random); n > 0; --n) text += pieces[piece(random)];
        CompileExactly(text);
    }
}

// Every crash found becomes a case here.
TEST(Regression, DeepNestingIsBoundedInsteadOfExhaustingTheStack) {
    // Each level compiled as a child would take one more call level in
    // compiling, binding and destruction alike.
    std::wstring closures = L"x = ";
    for (int i = 0; i < 20000; ++i) closures += L"Function() : y = ";
    CompileExactly(closures + L"1");
    std::wstring classes;
    for (int i = 0; i < 20000; ++i) classes += L"Class A\n";
    CompileExactly(classes);
}

TEST(Regression, NestingBelowTheLimitIsCompiledWhole) {
    std::wstring text = L"x = ";
    for (int i = 0; i < 150; ++i) text += L"Function() : Return ";
    text += L"1";
    for (int i = 0; i < 150; ++i) text += L" : End Function";
    _prog_ptr_t p = Compile(text.c_str());
    const CProgram* body = p.m_p;
    int depth = 0;
    for (; !body->m_closures.empty(); ++depth) body = body->m_closures[0];
    EXPECT_EQ(depth, 150);
    EXPECT_EQ(Words(*body), ": Return 1{@literal}=I8:1 : <end>");
}

}  // namespace

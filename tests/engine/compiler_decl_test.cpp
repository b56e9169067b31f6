// Declarations: Option Explicit, Dim / Public / Private with initialisers and
// array bounds, Const and ReDim.
#include <gtest/gtest.h>

#include "compiler_test_helpers.h"

namespace {

struct DeclCase {
    const wchar_t* source;
    // Slot names in slot order; an array shows its element counts.
    const char* slots;
    const char* words;
};

class Declarations : public testing::TestWithParam<DeclCase> {};

TEST_P(Declarations, FillSlotsAndLeaveWords) {
    _prog_ptr_t p = Compile(GetParam().source);
    EXPECT_EQ(Slots(*p), GetParam().slots) << Narrow(std::wstring(GetParam().source));
    EXPECT_EQ(Words(*p), GetParam().words) << Narrow(std::wstring(GetParam().source));
}

// An upper bound n makes n + 1 elements, so a(3) gives ARRAY(4) and a(2, 4) gives ARRAY(3,5). A
// repeated name, in any letter case, keeps one slot. An initialiser stays behind as an assignment
// to the slot.
INSTANTIATE_TEST_SUITE_P(Dim, Declarations, testing::Values(
    DeclCase{L"Dim a, b, c", "a b c", ": <end>"},
    DeclCase{L"Dim a, A, b", "a b", ": <end>"},
    DeclCase{L"Dim x = 5", "x", ": x{@dim}=I8:0 = 5{@literal}=I8:5 : <end>"},
    DeclCase{L"Dim x := 5, y", "x", ": x{@dim}=I8:0 := 5{@literal}=I8:5 , y : <end>"},
    DeclCase{L"Dim x As Integer", "x As Integer", ": <end>"},
    DeclCase{L"Dim a : b = 1", "a", ": b = 1{@literal}=I8:1 : <end>"},
    DeclCase{L"x = 1\nDim x", "x", ": x{@dim}=I8:0 = 1{@literal}=I8:1 \\n : <end>"},
    DeclCase{L"Dim a(3)", "a=ARRAY(4)", ": <end>"},
    DeclCase{L"Dim a(2, 4), b", "a=ARRAY(3,5) b", ": <end>"},
    DeclCase{L"Dim a()", "a=ARRAY(0)", ": <end>"},
    DeclCase{L"Dim a(n)", "a=ARRAY(1)", ": <end>"},
    DeclCase{L"Dim a\nDim b, a(5)", "a=ARRAY(6) b", ": <end>"},
    // An array too large to describe leaves the slot as it was.
    DeclCase{L"Dim a(4294967295)", "a", ": <end>"},
    DeclCase{L"Dim a(99999999999999999999)", "a", ": <end>"},
    // A statement that has named no variable declares and assigns nothing.
    DeclCase{L"Dim x\nDim (3)", "x", ": <end>"},
    DeclCase{L"Dim = 5", "", ": = 5{@literal}=I8:5 : <end>"},
    // A line feed inside the bounds ends the statement.
    DeclCase{L"Dim a(3\nb = 1", "a=ARRAY(4)", ": b = 1{@literal}=I8:1 : <end>"}));

// Private marks every name of its list, arrays included.
INSTANTIATE_TEST_SUITE_P(PublicPrivate, Declarations, testing::Values(
    DeclCase{L"Public a, b", "a b", ": <end>"},
    DeclCase{L"Private items(10), count", "items(private)=ARRAY(11) count(private)", ": <end>"},
    DeclCase{L"Private x = 2", "x(private)", ": x{@dim}=I8:0 = 2{@literal}=I8:2 : <end>"},
    DeclCase{L"Public Const X = 1", "Const X", ": X{@dim}=I8:1 = 1{@literal}=I8:1 : <end>"},
    DeclCase{L"Public Default x", "x", ": default : <end>"},
    DeclCase{L"Private Default", "Default(private)", ": <end>"}));

// Option Explicit leaves only its line break, while Option Base keeps its words. ReDim is kept
// word for word, with only its literals bound.
INSTANTIATE_TEST_SUITE_P(OptionRedim, Declarations, testing::Values(
    DeclCase{L"Option Explicit\nx", "", ": \\n x : <end>"},
    DeclCase{L"Option Base 1", "", ": Option Base 1{@literal}=I8:1 : <end>"},
    DeclCase{L"ReDim a(5)", "", ": ReDim a ( 5{@literal}=I8:5 ) : <end>"},
    DeclCase{L"ReDim Preserve a(n, 2)", "", ": ReDim Preserve a ( n , 2{@literal}=I8:2 ) : <end>"},
    DeclCase{L"REDIM PRESERVE a", "", ": REDIM PRESERVE a : <end>"}));

// The flag is set wherever Option Explicit appears and in any letter case; Option Base does not
// set it.
TEST(Declarations, OptionExplicitAnywhereSetsTheFlag) {
    EXPECT_TRUE(Compile(L"x = 1\ny = 2\noption explicit")->m_option_explicit);
    EXPECT_FALSE(Compile(L"Option Base 1")->m_option_explicit);
    EXPECT_FALSE(Compile(L"x = 1")->m_option_explicit);
}

// The words ": ReDim a ( 1 ) line-break" fill indexes 0 to 6, so the second ReDim is index 7.
// Preserve is joined into it under its own entry.
TEST(Declarations, RedimWordsHaveTheirEntries) {
    _prog_ptr_t p = Compile(L"ReDim a(1)\nReDim Preserve a(2)");
    EXPECT_EQ(EntryOf(p->m_code[1].p), "redim");
    EXPECT_EQ(EntryOf(p->m_code[7].p), "redim preserve");
}

struct ConstCase {
    const wchar_t* source;
    const char* consts;
};

class Consts : public testing::TestWithParam<ConstCase> {};

// Every program also holds the built-in true as a constant, whatever the source defines.
TEST_P(Consts, DefineTheFirstValue) {
    _prog_ptr_t p = Compile(GetParam().source);
    // The leading :: reaches the helper Consts, which the fixture class of the same name hides
    // inside the test body.
    EXPECT_EQ(::Consts(*p), GetParam().consts) << Narrow(std::wstring(GetParam().source));
    EXPECT_EQ(ValueOf(p->m_consts.at(L"true")), "BOOL:-1");
}

// Signs fold into the first literal, but a hex or binary literal keeps its positive value: -&HFF
// gives 255. Only the first value of an expression counts, so 1 + 2 gives 1, and a name gives no
// value. A repeated name keeps its first definition in any case, and True and Null are not
// redefined.
INSTANTIATE_TEST_SUITE_P(Values, Consts, testing::Values(
    ConstCase{L"Const N = 5", "N=I8:5"},
    ConstCase{L"Const N = -5", "N=I8:-5"},
    ConstCase{L"Const N = - 5", "N=I8:-5"},
    ConstCase{L"Const N = -+5", "N=I8:5"},
    ConstCase{L"Const F = -1.5", "F=R8:-1.5"},
    ConstCase{L"Const F = -.25", "F=R8:-0.25"},
    ConstCase{L"Const F := 2.", "F=R8:2"},
    ConstCase{L"Const H = -&HFF", "H=I8:255"},
    ConstCase{L"Const B = -&B11", "B=I8:3"},
    ConstCase{L"Const S = \"a\"\"b\"", "S=BSTR:a\"b"},
    ConstCase{L"Const D = #2020/01/31#", "D=DATE:43861"},
    ConstCase{L"Const D = #nonsense#", "D=DATE:0"},
    ConstCase{L"Const A = 1 + 2", "A=I8:1"},
    ConstCase{L"Const A = 1, B = 2", "A=I8:1 B=I8:2"},
    ConstCase{L"Const A = -1, B = \"x\", C = 1 + 2", "A=I8:-1 B=BSTR:x C=I8:1"},
    ConstCase{L"Const A = B", "A="},
    ConstCase{L"Const A = 1\nConst a = 2", "A=I8:1"},
    ConstCase{L"Const A = 1 : Const B = 2", "A=I8:1 B=I8:2"},
    ConstCase{L"Const True = 2, Null = 3", ""},
    ConstCase{L"Const\nx = 1", ""}));

TEST(Consts, LeaveNoWords) {
    _prog_ptr_t p = Compile(L"Const A = 1.5\nConst B = \"x\" : y");
    EXPECT_EQ(Words(*p), ": y : <end>");
    EXPECT_EQ(Lines(*p), "0 1 1 1");
}

TEST(Consts, WithoutANameTheLineIsCountedAndCompiled) {
    _prog_ptr_t p = Compile(L"Const\nx = 1");
    EXPECT_EQ(Words(*p), ": \\n x = 1{@literal}=I8:1 : <end>");
    EXPECT_EQ(Lines(*p), "0 0 1 1 1 1 1");
}

}  // namespace

// A Dim bound is a number or a constant; any other name refuses the script,
// reporting the first mistake and its line. Parameters named by a word of the
// language are refused the same way.
struct RefusalCase {
    const wchar_t* source;
    const char* refusal;  // "" when the script is fit to run
    // Counted from 1 at the first line of the text, 0 when nothing is refused.
    size_t line;
};

class Refusals : public testing::TestWithParam<RefusalCase> {};

// Only the first refusal is kept.
TEST_P(Refusals, NameTheFirstMistakeAndItsLine) {
    _prog_ptr_t p = Compile(GetParam().source);
    EXPECT_EQ(Narrow(p->m_refusal), GetParam().refusal) << Narrow(std::wstring(GetParam().source));
    EXPECT_EQ(p->m_refusal_line, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Compile, Refusals, testing::Values(
    RefusalCase{L"Dim a(3), b(2, 1)", "", 0},
    RefusalCase{L"Const N = 4\nDim a(N)\nSub s\n  Dim b(N, 1)\nEnd Sub", "", 0},
    RefusalCase{L"n = 3\nDim a(n)", "Dim bound 'n' is not a constant (use ReDim)", 2},
    RefusalCase{L"Const S = \"x\"\nDim a(S)", "Dim bound 'S' is not a constant (use ReDim)", 2},
    RefusalCase{L"Class C\n  Private q(size)\nEnd Class\nDim a(m)", "Dim bound 'size' is not a constant (use ReDim)", 2},
    RefusalCase{L"Function f(a, byval b, byref c)\nEnd Function", "", 0},
    RefusalCase{L"x = 1\nFunction f(value, return)\nEnd Function",
                "'return' is a word of the language, not a parameter name", 2},
    RefusalCase{L"Sub s(Me)\nEnd Sub", "'Me' is a word of the language, not a parameter name", 1},
    RefusalCase{L"f = Function(a, Nothing) : End Function",
                "'Nothing' is a word of the language, not a parameter name", 1},
    RefusalCase{L"Sub s(error, each, until)\nEnd Sub", "", 0}));

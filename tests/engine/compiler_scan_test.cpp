// The scanner and the main mode: which words a text compiles to, with their
// entries, values and lines.
#include <gtest/gtest.h>

#include "compiler_test_helpers.h"

namespace {

// One case: a source text and the Words rendering it must compile to, in which each word shows its
// text, then {entry} when its entry is not the one its text maps to, then =value.
struct WordsCase {
    const wchar_t* source;
    // Every expected string here opens with a ":" separator word and closes with ": <end>", even
    // for the empty source.
    const char* words;
};

class ScanWords : public testing::TestWithParam<WordsCase> {};

TEST_P(ScanWords, CompilesTo) {
    _prog_ptr_t p = Compile(GetParam().source);
    // Narrowing the source into the message makes a failing case name its own input.
    EXPECT_EQ(Words(*p), GetParam().words) << Narrow(std::wstring(GetParam().source));
}

// Runs of line feeds or colons collapse to one word. A "_" right before a line end, or a comma
// right before it, joins the lines, but a space between them keeps the line feed. Rem and ' drop
// everything to the line end, and Set and Call leave no word.
INSTANTIATE_TEST_SUITE_P(Basics, ScanWords, testing::Values(
    WordsCase{L"", ": <end>"},
    WordsCase{L"x = 1", ": x = 1{@literal}=I8:1 : <end>"},
    WordsCase{L"x\t=\t1", ": x = 1{@literal}=I8:1 : <end>"},
    WordsCase{L"x = 1\n", ": x = 1{@literal}=I8:1 \\n : <end>"},
    WordsCase{L"a\n\n\nb", ": a \\n b : <end>"},
    WordsCase{L"a : : b", ": a : b : <end>"},
    WordsCase{L"a :\n b", ": a : \\n b : <end>"},
    WordsCase{L"f a, _\nb", ": f a , b : <end>"},
    WordsCase{L"f a _ \nb", ": f a _ \\n b : <end>"},
    WordsCase{L"f a,\nb", ": f a , b : <end>"},
    WordsCase{L"f a, \nb", ": f a , \\n b : <end>"},
    WordsCase{L"Rem a comment: x = 1\ny", ": \\n y : <end>"},
    WordsCase{L"' a comment: x = 1\ny", ": \\n y : <end>"},
    WordsCase{L"y ' trailing\n", ": y \\n : <end>"},
    WordsCase{L"Remark = 1", ": Remark = 1{@literal}=I8:1 : <end>"},
    WordsCase{L"Set x = y", ": x = y : <end>"},
    WordsCase{L"Call f(1)", ": f ( 1{@literal}=I8:1 ) : <end>"},
    WordsCase{L"a.b(c)?.d", ": a . b ( c ) ?. d : <end>"},
    WordsCase{L"_DUMP_", ": _DUMP_ : <end>"}));

// Digits stop at the first one that does not belong, so "&H0x1F" yields &H0 and the word x1F, and
// "1.5e3" leaves e3 as a name. A minus is its own word, and an integer too large is clamped to
// 9223372036854775807. A JSON literal keeps its text without the outer brackets. Its end is found
// by counting brackets only, so a "}" inside a quoted string ends it early.
INSTANTIATE_TEST_SUITE_P(Literals, ScanWords, testing::Values(
    WordsCase{L"x = 10", ": x = 10{@literal}=I8:10 : <end>"},
    WordsCase{L"x = &HFF", ": x = &HFF{@literal}=I8:255 : <end>"},
    WordsCase{L"x = &hff", ": x = &hff{@literal}=I8:255 : <end>"},
    WordsCase{L"x = &B101", ": x = &B101{@literal}=I8:5 : <end>"},
    WordsCase{L"x = &H0x1F", ": x = &H0{@literal}=I8:0 x1F : <end>"},
    WordsCase{L"x = &Hg", ": x = &H{@literal}=I8:0 g : <end>"},
    WordsCase{L"x = 1.5", ": x = 1.5{@literal}=R8:1.5 : <end>"},
    WordsCase{L"x = .5", ": x = .5{@literal}=R8:0.5 : <end>"},
    WordsCase{L"x = 3.x", ": x = 3.{@literal}=R8:3 x : <end>"},
    WordsCase{L"x = 1.5e3", ": x = 1.5{@literal}=R8:1.5 e3 : <end>"},
    WordsCase{L"x = 1E5", ": x = 1{@literal}=I8:1 E5 : <end>"},
    WordsCase{L"x = -1", ": x = - 1{@literal}=I8:1 : <end>"},
    WordsCase{L"x = 99999999999999999999", ": x = 99999999999999999999{@literal}=I8:9223372036854775807 : <end>"},
    WordsCase{L"x = a.b", ": x = a . b : <end>"},
    WordsCase{L"s = \"a\"\"b\"", ": s = a\"b{@literal}=BSTR:a\"b : <end>"},
    WordsCase{L"s = \"\"", ": s = <end>{@literal}=BSTR: : <end>"},
    WordsCase{L"s = \"it's\"", ": s = it's{@literal}=BSTR:it's : <end>"},
    WordsCase{L"s = \"a:b\" & c", ": s = a:b{@literal}=BSTR:a:b & c : <end>"},
    WordsCase{L"d = #2020/01/31#", ": d = 2020/01/31{@literal}=DATE:43861 : <end>"},
    WordsCase{L"d = #not a date#", ": d = not a date{@literal}=DATE:0 : <end>"},
    WordsCase{L"o = {\"a\": [1, {\"b\": 2}]}", ": o = \"a\": [1, {\"b\": 2}]{@json_obj} : <end>"},
    WordsCase{L"o = {\"a\": \"}\"}", ": o = \"a\": \"{@json_obj} \"} : <end>"},
    WordsCase{L"o = [1, [2], \"]\"]", ": o = 1, [2], \"{@json_ary} \"] : <end>"},
    WordsCase{L"o = {}", ": o = <end>{@json_obj} : <end>"}));

// The longest operator wins ("===", "!=="). A "!" after a name is part of the name, which is why
// "a!==b" reads a! then ==.
INSTANTIATE_TEST_SUITE_P(Operators, ScanWords, testing::Values(
    WordsCase{L"a===b !==c", ": a === b !== c : <end>"},
    WordsCase{L"a<=b>=c<>d==e", ": a <= b >= c <> d == e : <end>"},
    WordsCase{L"a++:b--", ": a ++ : b -- : <end>"},
    WordsCase{L"a:=b??c", ": a := b ?? c : <end>"},
    WordsCase{L"a=b+c-d^e*f/g& x<i>j?k", ": a = b + c - d ^ e * f / g & x < i > j ? k : <end>"},
    WordsCase{L"a!==b", ": a! == b : <end>"},
    WordsCase{L"x@y;z_1!w = 1", ": x@y;z_1!w = 1{@literal}=I8:1 : <end>"},
    WordsCase{L"If a Mod b Then c Else d", ": If a Mod b Then c Else d : <end>"}));

// A label at a statement's start leaves no word. GoTo to a label gets a UI8 literal, the index of
// the separator before the labelled statement; in the second case that is the ":" at index 4. A
// numeric label gives an ordinary I8 literal, and an undefined label stays a plain word.
INSTANTIATE_TEST_SUITE_P(Labels, ScanWords, testing::Values(
    WordsCase{L"@top\nx = 1\nGoTo @top", ": \\n x = 1{@literal}=I8:1 \\n GoTo @top{@literal}=UI8:0 : <end>"},
    WordsCase{L"x = 1 : @here : GoTo @here", ": x = 1{@literal}=I8:1 : GoTo @here{@literal}=UI8:4 : <end>"},
    WordsCase{L"10 x = 1\nGoTo 10", ": x = 1{@literal}=I8:1 \\n GoTo 10{@literal}=I8:10 : <end>"},
    WordsCase{L"GoTo @nowhere", ": GoTo @nowhere : <end>"},
    WordsCase{L"x = @a", ": x = @a : <end>"}));

TEST(Scan, LabelsRecordTheSeparatorBeforeTheStatement) {
    // Words run ":" 0, "\n" 1, x 2, = 3, 1 4, "\n" 5, so the numeric label 20 records 5, and
    // @start records the leading ":" at 0.
    _prog_ptr_t p = Compile(L"@start\nx = 1\n20 y = 2\n@start\n");
    // The first definition of a label wins.
    EXPECT_EQ(Labels(*p), "20@5 @start@0");
}

// This source holds no JSON, whose words carry an entry their text does not map to.
TEST(Scan, EveryPushedWordMapsItsTextUnlessItIsALiteral) {
    _prog_ptr_t p = Compile(L"If x Then\n y = \"s\" & 1.5\nElseIf z Then\nEnd If");
    for (const word_t& w : p->m_code)
        if (w.p != CProgram::entries().literal) {
            EXPECT_EQ(w.p, CProgram::map_word(w.s)) << Narrow(w.s);
        }
}

// One case: a source text and the expected line of each word in order, counted from 0.
struct LinesCase {
    const wchar_t* source;
    const char* lines;
};

class ScanLines : public testing::TestWithParam<LinesCase> {};

TEST_P(ScanLines, CountsLines) {
    _prog_ptr_t p = Compile(GetParam().source);
    EXPECT_EQ(Lines(*p), GetParam().lines) << Words(*p);
}

INSTANTIATE_TEST_SUITE_P(Lines, ScanLines, testing::Values(
    // The separator belongs to the line it ends.
    LinesCase{L"a\n\n\nb", "0 0 0 3 3 3"},
    LinesCase{L"f a, _\nb", "0 0 0 0 1 1 1"},
    LinesCase{L"f a,\nb", "0 0 0 0 1 1 1"},
    LinesCase{L"Rem x\nb", "0 0 1 1 1"},
    LinesCase{L"' x\nb", "0 0 1 1 1"},
    // A literal over several lines carries the line where it ends.
    LinesCase{L"x = {\n\"a\": 1,\n\"b\": 2}\ny", "0 0 0 2 2 3 3 3"},
    LinesCase{L"x = [\n1]\ny", "0 0 0 1 1 2 2 2"},
    LinesCase{L"s = \"a\nb\"\ny", "0 0 0 1 1 2 2 2"},
    LinesCase{L"d = #a\nb#\ny", "0 0 0 1 1 2 2 2"},
    LinesCase{L"Dim a\nb", "0 1 1 1"},
    LinesCase{L"Const c = 1\nb", "0 1 1 1"}));

// A lone CR ends a line as LF does, and so does CR LF: every program below
// compiles to the same words on the same lines whichever line end it uses.
// Regression: a lone CR joined its two lines into one.
TEST(Scan, EveryLineEndReadsAsLineFeed) {
    // The sources cover continuations, comments, labels, declarations, procedures, classes,
    // blocks, and bare heads such as a lone Const or Sub.
    const wchar_t* sources[] = {
        L"x = 1\ny = 2\n\n\nz = 3\n",
        L"WScript.Echo 5 _\n  + 1\nf a,\n  b\nf a, \nb",
        L"Rem a comment: x = 1\ny ' trailing\n' whole line\nz",
        L"ab\ncd\n@label\nGoTo @label",
        L"Dim a, b(2\nc = 1\nConst k = 1\nReDim b(3)\nOption Explicit\nd",
        L"Sub s(a, b = 1\n  x = a\nEnd Sub\nFunction f\n  f = (Function(y)\n  Return y\nEnd Function)\nEnd Function\n",
        L"Class C\n  Public p\n  Private q\n  Public Default Property Get v\n    v = 1\n  End Property\nEnd Class\nClass\nx",
        L"If a Then\n  b\nElse\n  c\nEnd If\nSelect Case x\nCase 1\nEnd Select\nDo While y\nLoop\n",
        L"Const\nSub\nx = 1",
    };
    for (const wchar_t* source : sources) {
        const std::wstring lf = source;
        _prog_ptr_t expected = Compile(lf.c_str());
        // Each LF is replaced first by a lone CR, then by CR LF, and each variant is compared
        // against the LF compile.
        for (const wchar_t* end : {L"\r", L"\r\n"}) {
            std::wstring other;
            for (wchar_t c : lf)
                if (c == L'\n') other += end;
                else other += c;
            _prog_ptr_t p = Compile(other.c_str());
            EXPECT_EQ(Words(*p), Words(*expected)) << Narrow(other);
            EXPECT_EQ(Lines(*p), Lines(*expected)) << Narrow(other);
        }
    }
}

// Inside a string or date literal a CR is dropped and ends no line (a line
// feed there is part of the text); in a JSON literal it is dropped from the
// text but ends a line.
INSTANTIATE_TEST_SUITE_P(CarriageReturnsInLiterals, ScanWords, testing::Values(
    WordsCase{L"s = \"a\rb\"", ": s = ab{@literal}=BSTR:ab : <end>"},
    WordsCase{L"d = #2020/01/31\r#", ": d = 2020/01/31{@literal}=DATE:43861 : <end>"},
    WordsCase{L"o = {\"a\":\r\"b\rc\"}", ": o = \"a\":\"bc\"{@json_obj} : <end>"}));

INSTANTIATE_TEST_SUITE_P(CarriageReturnsInLiterals, ScanLines, testing::Values(
    LinesCase{L"s = \"a\rb\"\ry", "0 0 0 0 0 1 1 1"},
    LinesCase{L"x = {\r\"a\": 1}\ry", "0 0 0 1 1 2 2 2"}));

TEST(Scan, JsonTextKeepsItsLineFeeds) {
    _prog_ptr_t p = Compile(L"x = {\n\"a\": 1\n}");
    // The six words are ":" x = the JSON literal ":" <end>, which puts the literal at index 3.
    ASSERT_EQ(p->m_code.size(), 6u);
    // Only the outer braces are removed; the inner line feeds stay in the text.
    EXPECT_EQ(p->m_code[3].s, L"\n\"a\": 1\n");
    EXPECT_EQ(p->m_code[3].p, CProgram::entries().json_obj);
}

TEST(Scan, PositionStopsAtTheEndOfTheText) {
    const wchar_t* text = L"x = 1\ny = 2";
    const wchar_t* position = text;
    // The constructor takes the position by reference and moves it to where scanning stopped.
    CProgram p(position, &CProgram::parse_, nullptr);
    // With no error in the text, scanning stops at its terminating null.
    EXPECT_EQ(position, text + wcslen(text));
}

TEST(Scan, BuiltInConstantsArePresetInEveryProgram) {
    _prog_ptr_t p = Compile(L"");
    ASSERT_EQ(p->m_consts.size(), 5u);
    // Constant keys compare without case, so "TRUE" and "false" find the built-in entries. True is
    // stored as -1.
    EXPECT_EQ(ValueOf(p->m_consts.at(L"TRUE")), "BOOL:-1");
    EXPECT_EQ(ValueOf(p->m_consts.at(L"false")), "BOOL:0");
    EXPECT_EQ(ValueOf(p->m_consts.at(L"Empty")), "");
    EXPECT_EQ(ValueOf(p->m_consts.at(L"null")), "NULL");
    // Nothing is a dispatch value holding a null pointer.
    EXPECT_EQ(ValueOf(p->m_consts.at(L"Nothing")), "DISPATCH:0");
    // A main program has no parent, names itself as its granpa, and is held only by the pointer
    // Compile returned.
    EXPECT_EQ(p->m_parent, nullptr);
    EXPECT_EQ(p->m_granpa, p.m_p);
    EXPECT_EQ(p->m_refc, 1u);
}

}  // namespace

// Procedures, closures and classes: headers, parameters and defaults, the
// tables a body is filed in, and where the parent goes on afterwards.
#include <gtest/gtest.h>

#include "compiler_test_helpers.h"

namespace {

// The lookup in m_funcs ignores letter case; at() throws when the name is absent.
const CProgram& Func(const CProgram& p, const wchar_t* name) { return *p.m_funcs.at(name).p; }

struct HeaderCase {
    const wchar_t* source;  // declares a procedure named f
    const char* slots;
    const char* params;
};

class Headers : public testing::TestWithParam<HeaderCase> {};

TEST_P(Headers, DeclareSlotsAndParameters) {
    _prog_ptr_t p = Compile(GetParam().source);
    // ASSERT stops the test here when no f was filed, before Func would throw.
    ASSERT_EQ(p->m_funcs.count(L"f"), 1u) << Narrow(std::wstring(GetParam().source));
    const CProgram& f = Func(*p, L"f");
    EXPECT_EQ(Slots(f), GetParam().slots) << Narrow(std::wstring(GetParam().source));
    std::string params;
    // Parameter names in header order, separated by spaces.
    for (const istring& s : f.m_params) params += (params.empty() ? "" : " ") + Narrow(s);
    EXPECT_EQ(params, GetParam().params);
}

// Slot 0 holds the procedure's own name, followed by its parameters. A parameter with no default
// holds ERROR:0. Defaults fold signs as Const does, and a constant name such as G is not resolved.
INSTANTIATE_TEST_SUITE_P(Procedures, Headers, testing::Values(
    HeaderCase{L"Function f(a, b)\nEnd Function", "f a=ERROR:0 b=ERROR:0", "a b"},
    HeaderCase{L"Sub f\nEnd Sub", "f", ""},
    HeaderCase{L"Sub F()\nEnd Sub", "F", ""},
    HeaderCase{L"Function f(x = 10, y = -2.5, s = \"a\")\nEnd Function", "f x=I8:10 y=R8:-2.5 s=BSTR:a", "x y s"},
    HeaderCase{L"Function f(n = &HFF, m)\nEnd Function", "f n=I8:255 m=ERROR:0", "n m"},
    HeaderCase{L"Function f(n = -&HFF, d = -.5, e = +3)\nEnd Function", "f n=I8:255 d=R8:-0.5 e=I8:3", "n d e"},
    HeaderCase{L"Function f(t = #2020/01/31#)\nEnd Function", "f t=DATE:43861", "t"},
    HeaderCase{L"Function f(flag = True, o = nothing)\nEnd Function", "f flag=BOOL:-1 o=DISPATCH:0", "flag o"},
    HeaderCase{L"Const G = 1\nFunction f(v = G)\nEnd Function", "f v=ERROR:0", "v"},
    HeaderCase{L"Function f(ByVal x)\nEnd Function", "f x=ERROR:0", "x"},
    HeaderCase{L"Function f(ByRef a, byval b = 2)\nEnd Function", "f a=ERROR:0 b=I8:2", "a b"},
    HeaderCase{L"Function f(x, y)\nDim z, x\nEnd Function", "f x=ERROR:0 y=ERROR:0 z", "x y"},
    // A repeated name takes a new slot; later variables still get fresh ones.
    HeaderCase{L"Function f(a, a)\nDim b\nEnd Function", "f ?=ERROR:0 a=ERROR:0 b", "a a"},
    HeaderCase{L"Function f(f)\nDim b\nEnd Function", "? f=ERROR:0 b", "f"},
    // A default with no parameter before it has nowhere to go.
    HeaderCase{L"Function f(= 5)\nEnd Function", "f", ""},
    // A header broken by a line feed ends there.
    HeaderCase{L"Function f(a =\nx = 1\nEnd Function", "f a=ERROR:0", "a"},
    HeaderCase{L"Sub f : x = 1\nEnd Sub", "f :=ERROR:0 x=I8:1", ": x"}));

// The Get and Function headers go to m_funcs, and the Let and Set properties go to m_plets. A
// Property Get and a Property Let of one name are filed apart, each with its own scope, and an
// unmarked one is public.
TEST(Procedures, ScopeDefaultAndPropertyKindComeFromTheMarkers) {
    _prog_ptr_t p = Compile(
        L"Public Default Property Get Item(i)\nEnd Property\n"
        L"Private Property Let Value(v)\nEnd Property\n"
        L"Property Get Value\nEnd Property\n"
        L"Private Sub Hidden\nEnd Sub\n"
        L"Public Function Shown\nEnd Function\n"
        L"Property Set X\nEnd Property\n"
        L"y");
    // The markers leave no words behind.
    EXPECT_EQ(Words(*p), ": \\n y : <end>");
    ASSERT_EQ(p->m_funcs.size(), 4u);
    EXPECT_EQ(p->m_funcs.at(L"item").s, CProgram::DSC_PUBLIC);
    EXPECT_EQ(p->m_default.m_p, p->m_funcs.at(L"item").p.m_p);
    EXPECT_EQ(p->m_funcs.at(L"value").s, CProgram::DSC_PUBLIC);
    EXPECT_EQ(p->m_funcs.at(L"hidden").s, CProgram::DSC_PRIVATE);
    EXPECT_EQ(p->m_funcs.at(L"shown").s, CProgram::DSC_PUBLIC);
    // Property Set is filed with the Lets, under its own name.
    EXPECT_EQ(p->m_funcs.count(L"set"), 0u);
    ASSERT_EQ(p->m_plets.size(), 2u);
    EXPECT_EQ(p->m_plets.at(L"value").s, CProgram::DSC_PRIVATE);
    EXPECT_EQ(Slots(*p->m_plets.at(L"value").p), "Value v=ERROR:0");
    EXPECT_EQ(p->m_plets.at(L"x").s, CProgram::DSC_PUBLIC);
    EXPECT_EQ(Slots(*p->m_plets.at(L"x").p), "X");
    // The default procedure has two references, its m_funcs entry and m_default. A procedure held
    // only by m_funcs, as in the next test, has one.
    EXPECT_EQ(p->m_default->m_refc, 2u);
}

TEST(Procedures, TheFirstDefinitionOfANameWins) {
    // F and f are one name, so the second header is dropped whole, slots and words included, and
    // the first keeps its spelling.
    _prog_ptr_t p = Compile(L"Function F(a)\nEnd Function\nFunction f(b, c)\nEnd Function\nx");
    ASSERT_EQ(p->m_funcs.size(), 1u);
    EXPECT_EQ(Slots(Func(*p, L"f")), "F a=ERROR:0");
    EXPECT_EQ(Words(*p), ": \\n x : <end>");
    EXPECT_EQ(p->m_funcs.at(L"f").p->m_refc, 1u);
}

TEST(Procedures, BodyWordsAndLines) {
    _prog_ptr_t p = Compile(L"Sub Show\n  x = 1\nEnd Sub\n\ny");
    const CProgram& f = Func(*p, L"show");
    EXPECT_EQ(Words(f), ": \\n x = 1{@literal}=I8:1 \\n : <end>");
    EXPECT_EQ(Lines(f), "0 0 1 1 1 1 2 2");
    EXPECT_EQ(f.m_name, L"Show");
    // A procedure of the main program has the main program as both parent and granpa.
    EXPECT_EQ(f.m_parent, p.m_p);
    EXPECT_EQ(f.m_granpa, p.m_p);
    EXPECT_EQ(Words(*p), ": \\n y : <end>");
    EXPECT_EQ(Lines(*p), "0 2 4 4 4");
}

TEST(Procedures, AnyEndKeywordEndsAnyBody) {
    // End Sub closes Function f and End Class closes Function g; neither leaves words in the main
    // program.
    _prog_ptr_t p = Compile(L"Function f\nx = 1\nEnd Sub\ny = 2\nFunction g\nEnd Class\nz");
    EXPECT_EQ(Words(Func(*p, L"f")), ": \\n x = 1{@literal}=I8:1 \\n : <end>");
    EXPECT_EQ(Words(*p), ": \\n y = 2{@literal}=I8:2 \\n z : <end>");
}

TEST(Procedures, AHeaderWithoutANameDeclaresNothing) {
    _prog_ptr_t p = Compile(L"Function\nx = 1\nClass\ny");
    EXPECT_TRUE(p->m_funcs.empty());
    EXPECT_TRUE(p->m_classes.empty());
    EXPECT_EQ(Words(*p), ": \\n x = 1{@literal}=I8:1 \\n y : <end>");
    EXPECT_EQ(Lines(*p), "0 0 1 1 1 1 3 3 3");
}

TEST(Closures, LeaveOneWordThatPointsAtTheChild) {
    _prog_ptr_t p = Compile(L"x = 1\nx = Function(a) : Return a * 2 : End Function\ny");
    EXPECT_EQ(Words(*p), ": x = 1{@literal}=I8:1 \\n x = closure{@closure} \\n y : <end>");
    ASSERT_EQ(p->m_closures.size(), 1u);
    const CProgram& c = *p->m_closures[0];
    // The words ": x = 1 line-break x =" fill indexes 0 to 6, so the closure word is index 7.
    const word_t& w = p->m_code[7];
    EXPECT_EQ(w.v.vt, VT_EMPTY);
    EXPECT_EQ(w.v.wReserved1, VTX_CLOSURE);
    // vt stays VT_EMPTY, so the word is recognised by its wReserved1 tag and points at the child
    // through byref.
    EXPECT_EQ(w.v.byref, &c);
    EXPECT_EQ(w.l, 1u);
    EXPECT_EQ(c.m_refc, 1u);  // the word holds no reference
    EXPECT_EQ(c.m_name, L"");
    // The closure's slot 0 has no name, so the list starts with a space before its parameter.
    EXPECT_EQ(Slots(c), " a=ERROR:0");
    EXPECT_EQ(Words(c), ": Return a{@dim}=I8:1 * 2{@literal}=I8:2 : <end>");
}

TEST(Closures, NestInsideProceduresAndKeepTheirOrder) {
    _prog_ptr_t p = Compile(
        L"Function outer\n"
        L"  f = Sub() : End Sub\n"
        L"  g = Function(x,\n y)\n    Return x\n  End Function\n"
        L"End Function");
    const CProgram& outer = Func(*p, L"outer");
    ASSERT_EQ(outer.m_closures.size(), 2u);
    EXPECT_EQ(Slots(*outer.m_closures[0]), "");
    EXPECT_EQ(Slots(*outer.m_closures[1]), " x=ERROR:0 y=ERROR:0");
    EXPECT_EQ(outer.m_closures[1]->m_parent, &outer);
    EXPECT_EQ(outer.m_closures[1]->m_granpa, p.m_p);
    EXPECT_EQ(Lines(outer), "0 0 1 1 1 1 2 2 2 5 6 6");
}

TEST(Classes, KeepDeclarationsAndProceduresButNoCode) {
    _prog_ptr_t p = Compile(
        L"Class Point\n"
        L"  Public x, y\n"
        L"  Private z(2)\n"
        L"  Const K = 3\n"
        L"  x = 1\n"
        L"  Public Default Function Len()\n  End Function\n"
        L"  Property Let Pos(v)\n  End Property\n"
        L"End Class\n"
        L"Class point\n  Dim other\nEnd Class\n"
        L"q");
    // The second Class point is the same name in another letter case, so only the first class is
    // kept.
    ASSERT_EQ(p->m_classes.size(), 1u);
    const CProgram& c = *p->m_classes.at(L"POINT");
    EXPECT_EQ(c.m_name, L"Point");
    EXPECT_EQ(Slots(c), "x y z(private)=ARRAY(3)");
    // A class keeps no code of its own: x = 1 inside it leaves only the end word.
    EXPECT_EQ(Words(c), "<end>");
    EXPECT_EQ(::Consts(c), "K=I8:3");
    EXPECT_EQ(c.m_funcs.size(), 1u);
    EXPECT_EQ(c.m_plets.size(), 1u);
    EXPECT_EQ(c.m_default.m_p, c.m_funcs.at(L"len").p.m_p);
    EXPECT_EQ(c.m_funcs.at(L"len").p->m_parent, &c);
    EXPECT_EQ(c.m_funcs.at(L"len").p->m_granpa, p.m_p);
    EXPECT_EQ(Words(*p), ": \\n q : <end>");
    EXPECT_EQ(p->m_code[2].l, 13u);
}

TEST(Classes, EndClassInTheMainProgramEndsCompiling) {
    const wchar_t* text = L"x = 1\nEnd Class\ny = 2";
    const wchar_t* position = text;
    // Compiling from a raw position lets the test see where parsing stopped.
    _prog_ptr_t p(new CProgram(position, &CProgram::parse_, nullptr), false);
    EXPECT_EQ(Words(*p), ": x = 1{@literal}=I8:1 \\n : <end>");
    // "x = 1" with its line feed is 6 characters and End Class is 9, hence 15.
    EXPECT_EQ(position, text + 15);  // right after "Class"
}

}  // namespace

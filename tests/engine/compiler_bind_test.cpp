// Binding: which plain names become constants, slots of this body, of the
// parent, of the main program, closure captures or code positions.
#include <gtest/gtest.h>

#include "compiler_test_helpers.h"

namespace {

// at() throws std::out_of_range when no procedure has that name, so a missing declaration fails
// the test loudly.
const CProgram& Func(const CProgram& p, const wchar_t* name) { return *p.m_funcs.at(name).p; }

// Slots follow declaration order, not first use: y takes slot 0 and x slot 1. Uses written before
// the Dim are already bound.
TEST(Bind, VariablesBindToTheirSlotEvenBeforeTheirDeclaration) {
    _prog_ptr_t p = Compile(L"y = x\nDim y, x");
    EXPECT_EQ(Words(*p), ": y{@dim}=I8:0 = x{@dim}=I8:1 \\n : <end>");
}

// Slot 0 is the procedure's own name and n is slot 1. A bare f binds to slot 0, but f with an
// argument list stays a plain name.
TEST(Bind, AProcedureCallingItselfStaysAName) {
    _prog_ptr_t p = Compile(L"Function f(n)\nf = f(n - 1) + f\nEnd Function");
    EXPECT_EQ(Words(Func(*p, L"f")),
              ": \\n f{@dim}=I8:0 = f ( n{@dim}=I8:1 - 1{@literal}=I8:1 ) + f{@dim}=I8:0 \\n : <end>");
}

// Constants of every enclosing level win over variables. g's own Dim x loses to the main Const x,
// and Const a wins over the later Dim a.
TEST(Bind, ConstantsOfEveryLevelComeBeforeVariables) {
    _prog_ptr_t p = Compile(
        L"Const x = 7\nDim v\n"
        L"Function g\nDim x\ng = x + v\nEnd Function\n"
        L"Class C\nConst K = 3\nFunction m\nm = K + x\nEnd Function\nEnd Class\n"
        L"Const a = 1\nDim a\nz = a");
    // v is the main program's slot 0 because Const x takes no slot.
    EXPECT_EQ(Words(Func(*p, L"g")), ": \\n g{@dim}=I8:0 = x{@literal}=I8:7 + v{@pdim}=I8:0 \\n : <end>");
    const CProgram& m = Func(*p->m_classes.at(L"c"), L"m");
    EXPECT_EQ(Words(m), ": \\n m{@dim}=I8:0 = K{@literal}=I8:3 + x{@literal}=I8:7 \\n : <end>");
    EXPECT_EQ(Words(*p), ": \\n z = a{@literal}=I8:1 : <end>");
}

// Built-in constants match in any letter case, in a procedure body as in the main program.
TEST(Bind, BuiltInConstantsBindInEveryBody) {
    _prog_ptr_t p = Compile(L"x = TRUE : x = false\nSub s\nx = Empty : x = NULL : x = Nothing\nEnd Sub");
    EXPECT_EQ(Words(*p), ": x = TRUE{@literal}=BOOL:-1 : x = false{@literal}=BOOL:0 \\n : <end>");
    EXPECT_EQ(Words(Func(*p, L"s")),
              ": \\n x = Empty{@literal} : x = NULL{@literal}=NULL : x = Nothing{@literal}=DISPATCH:0 \\n : <end>");
}

// mem is the class's slot 0 and g is the main program's slot 1, after pad. The undeclared other
// stays plain.
TEST(Bind, MethodsReachClassMembersThroughTheParentAndGlobalsThroughTheMain) {
    _prog_ptr_t p = Compile(
        L"Dim pad, g\n"
        L"Class C\nDim mem\nFunction Get1\nGet1 = mem + g + other\nEnd Function\nEnd Class\n"
        L"Sub s\ns2 = g\nEnd Sub");
    const CProgram& m = Func(*p->m_classes.at(L"c"), L"get1");
    EXPECT_EQ(Words(m), ": \\n Get1{@dim}=I8:0 = mem{@pdim}=I8:0 + g{@gdim}=I8:1 + other \\n : <end>");
    // A procedure of the main program: its parent is the main program.
    EXPECT_EQ(Words(Func(*p, L"s")), ": \\n s2 = g{@pdim}=I8:1 \\n : <end>");
}

// y is used twice but gets one capture slot (0), and a takes the next (1). The closure's own
// parameter q keeps slot 1 of its own table.
TEST(Bind, AClosureCapturesEachNameOnce) {
    _prog_ptr_t p = Compile(
        L"Function outer(a)\nDim y\n"
        L"f = Function(q) : Return y + y * a + q : End Function\n"
        L"End Function");
    const CProgram& c = *Func(*p, L"outer").m_closures.at(0);
    EXPECT_EQ(Words(c), ": Return y{@cdim}=I8:0 + y{@cdim}=I8:0 * a{@cdim}=I8:1 + q{@dim}=I8:1 : <end>");
    // Each entry is that capture's slot in the parent. outer has its own name at 0, a at 1 and y
    // at 2, hence {2, 1}.
    EXPECT_EQ(c.m_clo_ids, (std::vector<size_t>{2, 1}));
    EXPECT_EQ(c.m_clo_defs.size(), 2u);
    EXPECT_EQ(c.m_clo_names.at(L"Y"), 0u);
}

// a comes from the outer closure's slot 1. g is a main-program variable, so it is reached as a
// global rather than captured.
TEST(Bind, AClosureInAClosureCapturesFromItsDirectParentOnly) {
    _prog_ptr_t p = Compile(
        L"Dim g\n"
        L"f = Function(a) : h = Function() : Return a + g : End Function : End Function");
    const CProgram& outer = *p->m_closures.at(0);
    EXPECT_EQ(Slots(outer), " a=ERROR:0");
    const CProgram& inner = *outer.m_closures.at(0);
    EXPECT_EQ(Words(inner), ": Return a{@cdim}=I8:0 + g{@gdim}=I8:0 : <end>");
    EXPECT_EQ(inner.m_clo_ids, (std::vector<size_t>{1}));
    // The outer closure's own words use neither name: it captures nothing.
    EXPECT_TRUE(outer.m_clo_ids.empty());
}

// Labels belong to one body, so GoTo @again inside s names a main-program label and stays plain.
TEST(Bind, LabelReferencesBecomeCodePositions) {
    _prog_ptr_t p = Compile(L"x = 1\n@again\nx = x + 1\nGoTo @again\nSub s\n@l : GoTo @l\nGoTo @again\nEnd Sub");
    EXPECT_EQ(Words(*p).substr(Words(*p).find("GoTo")), "GoTo @again{@literal}=UI8:4 \\n : <end>");
    EXPECT_EQ(Words(Func(*p, L"s")), ": \\n : GoTo @l{@literal}=UI8:1 \\n GoTo @again \\n : <end>");
}

TEST(Bind, NamesNoRuleMatchesStayPlain) {
    _prog_ptr_t p = Compile(L"Function f\nEnd Function\nClass K\nEnd Class\nx = f + K + wscript");
    EXPECT_EQ(Words(*p), ": \\n x = f + K + wscript : <end>");
}

// Option Explicit written at the end of the main text still sets the flag in every nested body.
TEST(Bind, OptionExplicitOfTheMainProgramHoldsInEveryBody) {
    _prog_ptr_t on = Compile(
        L"Function f\nx = Function() : End Function\nEnd Function\n"
        L"Class C\nSub s\nEnd Sub\nEnd Class\nOption Explicit");
    const CProgram& c = *on->m_classes.at(L"c");
    EXPECT_TRUE(on->m_option_explicit);
    EXPECT_TRUE(Func(*on, L"f").m_option_explicit);
    EXPECT_TRUE(Func(*on, L"f").m_closures.at(0)->m_option_explicit);
    EXPECT_TRUE(c.m_option_explicit);
    EXPECT_TRUE(Func(c, L"s").m_option_explicit);

    // Written inside a function, it sets the flag neither there nor in the main program.
    _prog_ptr_t off = Compile(L"Function f\nOption Explicit\nEnd Function");
    EXPECT_FALSE(off->m_option_explicit);
    EXPECT_FALSE(Func(*off, L"f").m_option_explicit);
}

}  // namespace

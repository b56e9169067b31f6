// The check before running: malformed programs are refused with the text and
// line of their first mistake; programs the engine runs pass untouched.
#include <gtest/gtest.h>

#include "compiler_test_helpers.h"

namespace {

struct CheckCase {
    const wchar_t* source;
    const char* refusal;  // "" when the script is fit to run
    size_t line;
};

class Check : public testing::TestWithParam<CheckCase> {};

TEST_P(Check, RefusesTheFirstMistakeAtItsLine) {
    _prog_ptr_t p = Compile(GetParam().source);
    EXPECT_EQ(Narrow(p->m_refusal), GetParam().refusal) << Narrow(std::wstring(GetParam().source));
    EXPECT_EQ(p->m_refusal_line, GetParam().line) << Narrow(std::wstring(GetParam().source));
}

INSTANTIATE_TEST_SUITE_P(Accepted, Check, testing::Values(
    // One-line Ifs (a statement after Then) open nothing; their Else is theirs.
    CheckCase{L"If a Then b = 1\nIf a Then b = 1 Else b = 2\nIf a Then If b Then c = 1 Else c = 2", "", 0},
    // "Then" followed by ":" keeps the block form, as script pages write it.
    CheckCase{L"If a Then:b = 1:Else:b = 2:End If", "", 0},
    // A script page's blocks joined into one line: an If spread over them.
    CheckCase{L"Response.WriteBlock(0):If a Then:Response.WriteBlock(1):Else:"
              L"Response.WriteBlock(2):End If:Response.WriteBlock(3):", "", 0},
    CheckCase{L"If a Then\nb = 1\nElseIf c Then\nb = 2\nElse\nb = 3\nEnd If", "", 0},
    CheckCase{L"For i = 1 To 2\nFor Each v In a\nNext\nNext i", "", 0},
    CheckCase{L"Do\nLoop\nDo While a\nLoop\nDo Until a\nLoop\nDo\nLoop While a\nDo\nLoop Until a", "", 0},
    CheckCase{L"While a\nWend", "", 0},
    CheckCase{L"Select Case a\nCase 1\nIf b Then\nc = 1\nEnd If\nCase Else\nEnd Select", "", 0},
    CheckCase{L"With o\n.x = 1\nEnd With", "", 0},
    // Parentheses may close on a continued line; declarations keep theirs.
    CheckCase{L"x = f(1, _\n2)\nDim a(3)\nSub s(p, q)\nEnd Sub", "", 0},
    // Any End closes any body; one in the main program ends the text.
    CheckCase{L"Function f\nEnd Sub\nSub g() : End Function", "", 0},
    CheckCase{L"x = 1\nEnd Function\nIf ( \" junk", "", 0},
    CheckCase{L"s = \"a \"\"quoted\"\" word\"\nt = \"two\nlines\"", "", 0},
    CheckCase{L"f = Function(a) : Return a : End Function\ng = Sub(m)\nx = m\nEnd Sub", "", 0}));

INSTANTIATE_TEST_SUITE_P(Refused, Check, testing::Values(
    CheckCase{L"x = 0\nIf x = 1 Then\n  y = 1\nz = 2", "'If' without 'End If'", 2},
    CheckCase{L"If a Then\nb = 1\nElse\nb = 2", "'If' without 'End If'", 1},
    CheckCase{L"End If", "'End If' without 'If'", 1},
    CheckCase{L"x = 1\nElse\nx = 2", "'Else' without 'If'", 2},
    CheckCase{L"ElseIf a Then", "'ElseIf' without 'If'", 1},
    CheckCase{L"For i = 1 To 2\nNext\nNext", "'Next' without 'For'", 3},
    CheckCase{L"For Each v In a\nx = v", "'For' without 'Next'", 1},
    CheckCase{L"Do\nx = 1", "'Do' without 'Loop'", 1},
    CheckCase{L"Loop", "'Loop' without 'Do'", 1},
    CheckCase{L"x = 1\nLoop Until x", "'Loop Until' without 'Do'", 2},
    CheckCase{L"While a\nLoop", "'Loop' without 'Do'", 2},
    CheckCase{L"Do While a\nWend", "'Wend' without 'While'", 2},
    CheckCase{L"Select Case a\nCase 1", "'Select Case' without 'End Select'", 1},
    CheckCase{L"Case 1", "'Case' without 'Select Case'", 1},
    CheckCase{L"Case Else", "'Case Else' without 'Select Case'", 1},
    CheckCase{L"End Select", "'End Select' without 'Select Case'", 1},
    CheckCase{L"With o\n.x = 1", "'With' without 'End With'", 1},
    CheckCase{L"End With", "'End With' without 'With'", 1},
    // Blocks closed out of order: the innermost open one is named.
    CheckCase{L"For i = 1 To 2\nIf i Then\nNext\nEnd If", "'If' without 'End If'", 2},
    CheckCase{L"Select Case a\nCase 1\nDo\nCase 2\nEnd Select", "'Do' without 'Loop'", 3},
    // Bodies that run into the end of the text.
    CheckCase{L"x = 1\nSub Foo(\ny = 2", "'Sub' without 'End Sub'", 2},
    CheckCase{L"Function F()\nF = 1", "'Function' without 'End Function'", 1},
    CheckCase{L"Class C\nPublic x", "'Class' without 'End Class'", 1},
    CheckCase{L"Property Get P\nP = 1", "'Property' without 'End Property'", 1},
    CheckCase{L"Sub S\nIf a Then\nEnd Sub", "'If' without 'End If'", 2},
    CheckCase{L"Response.WriteBlock(0):If a Then:Response.WriteBlock(1):", "'If' without 'End If'", 1},
    // Strings and parentheses.
    CheckCase{L"x = 1\ny = \"abc\nz = 2", "unclosed string", 2},
    CheckCase{L"If a Then\ny = \"abc", "unclosed string", 2},
    CheckCase{L"x = (1 + 2\ny = 3", "Expected ')'", 1},
    CheckCase{L"x = 1 )", "Unexpected ')'", 1},
    CheckCase{L"x = f(1))\ny = (2", "Unexpected ')'", 1},
    // The first mistake by line.
    CheckCase{L"x = (1\nFor i = 1 To 2", "Expected ')'", 1}));

}  // namespace

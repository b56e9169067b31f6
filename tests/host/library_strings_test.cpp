// String functions: main paths, clamping of positions and counts, compare
// modes, and refusals of arguments of the wrong type.
#include "library_harness.h"

namespace {
// One row of a table test: the function name, its arguments in script order, and the expected
// result. The Refusals rows leave the expected result default-built and never read it.
struct Case {
    const wchar_t* fn;
    std::vector<_variant_t> args;
    _variant_t expect;  // VT_I8 or VT_BSTR
};
}  // namespace

using StringFunctions = Lib;

// Each row is run through call, and the test checks the status, then the result tag, then the
// value. Positions are 1-based, so Mid("abcdef", 2, 3) starts at "b" and takes three characters,
// giving "bcd". Negative counts wrap as unsigned: Left("abcdef", -1) asks for 4294967295
// characters and gets all six, and a Mid start of -5 lands far past the end and gives "". Hex(-1)
// shows all 64 bits as sixteen F digits, and Oct(-1) shows them as "1" followed by twenty-one 7s,
// that is 1 + 63 bits.
TEST_F(StringFunctions, Table) {
    // InStrRev with a negative start counts from the end: for "abcabc" and -3 the start is 6 +
    // (-3) = 3, so the "c" at 3 is found. A match must also end by the start, which is why "bc"
    // from 6 gives 5. Replace returns only the text from its start onward: from 3 it keeps "cabc"
    // and gives "caXc". Its matches never overlap, so "aa" in "aaa" gives "ba". AscW(65) reads the
    // number as the text "65" and returns the code of "6", which is 54.
    const Case cases[] = {
        {L"Len", {L"abc"}, 3},
        {L"Len", {L"\u00e9\U0001F600"}, 2},  // counted in UTF-32 characters
        // Left, Right and Mid take positions and counts as unsigned 32 bits.
        {L"Left", {L"abcdef", 2}, L"ab"},
        {L"Left", {L"abcdef", 10}, L"abcdef"},
        {L"Left", {L"abcdef", -1}, L"abcdef"},
        {L"Left", {L"abcdef", 0}, L""},
        {L"Right", {L"abcdef", 2}, L"ef"},
        {L"Right", {L"abcdef", 10}, L"abcdef"},
        {L"Right", {L"abcdef", -1}, L"abcdef"},
        {L"Mid", {L"abcdef", 2, 3}, L"bcd"},
        {L"Mid", {L"abcdef", 2}, L"bcdef"},
        {L"Mid", {L"abcdef", 0}, L""},
        {L"Mid", {L"abcdef", 7}, L""},
        {L"Mid", {L"abcdef", 3, 100}, L"cdef"},
        {L"Mid", {L"abcdef", 2, -1}, L"bcdef"},
        {L"Mid", {L"abcdef", -5, 2}, L""},
        // Only ASCII letters change case; only spaces are trimmed.
        {L"UCase", {L"abc-XYZ-\u00e9"}, L"ABC-XYZ-\u00e9"},
        {L"LCase", {L"\u00c0BC-xyz"}, L"\u00c0bc-xyz"},
        {L"LTrim", {L"  a b  "}, L"a b  "},
        {L"RTrim", {L"  a b  "}, L"  a b"},
        {L"Trim", {L"  a b  "}, L"a b"},
        {L"Trim", {L"   "}, L""},
        {L"Trim", {L"\t a \t"}, L"\t a \t"},
        {L"StrReverse", {L"abc"}, L"cba"},
        {L"StrReverse", {L""}, L""},
        // InStr(text, sought) or InStr(start, text, sought[, compare]).
        {L"InStr", {L"abcabc", L"c"}, 3},
        {L"InStr", {4, L"abcabc", L"c"}, 6},
        {L"InStr", {1, L"ABC", L"b", 1}, 2},
        {L"InStr", {L"ABC", L"b"}, 0},
        {L"InStr", {L"abc", L""}, 1},
        {L"InStr", {4, L"abc", L""}, 4},
        {L"InStr", {5, L"abc", L""}, 0},
        {L"InStr", {L"abc", L"abcd"}, 0},
        {L"InStr", {2, L"abcabc", L"abc"}, 4},
        {L"InStr", {1, L"x\u00c9y", L"\u00e9", 1}, 2},  // case folding beyond ASCII
        {L"InStr", {1, L"x\u00c9y", L"\u00e9", 0}, 0},
        {L"InStr", {1, L"ABC", L"c", -1}, 3},           // any non-zero mode folds case
        {L"InStr", {7, L"abcabc", L"c"}, 0},            // start past the end plus one
        {L"InStr", {1000000, L"abc", L"c"}, 0},
        {L"InStrRev", {L"abcabc", L"b"}, 5},
        {L"InStrRev", {L"abcabc", L"b", 4}, 2},
        {L"InStrRev", {L"abcabc", L"abc"}, 4},
        {L"InStrRev", {L"abcabc", L"x"}, 0},
        {L"InStrRev", {L"abcabc", L"bc", 6}, 5},
        {L"InStrRev", {L"ABCabc", L"B", -1, 1}, 5},
        {L"InStrRev", {L"ABCabc", L"B"}, 2},
        {L"InStrRev", {L"abcabc", L"c", -3}, 3},        // from len + start
        {L"InStrRev", {L"abc", L"c", -100}, 0},
        {L"InStrRev", {L"abc", L"c", 4}, 0},            // start past the end: nothing
        {L"StrComp", {L"a", L"b"}, -1},
        {L"StrComp", {L"b", L"a"}, 1},
        {L"StrComp", {L"abc", L"ABC"}, 1},
        {L"StrComp", {L"abc", L"ABC", 1}, 0},
        {L"StrComp", {L"a", L"B", 1}, -1},
        {L"StrComp", {L"\u00c9", L"\u00e9", 1}, 0},
        {L"StrComp", {L"", L"a"}, -1},
        // Replace(text, find, replacement[, start[, count[, compare]]]).
        {L"Replace", {L"abcd", L"bc", L"X"}, L"aXd"},
        {L"Replace", {L"aaaa", L"a", L"b", 1, 2}, L"bbaa"},
        {L"Replace", {L"abcabc", L"b", L"X", 3}, L"caXc"},
        {L"Replace", {L"abc", L"", L"X"}, L"abc"},
        {L"Replace", {L"abc", L"b", L""}, L"ac"},
        {L"Replace", {L"Hello hello", L"HELLO", L"x", 1, -1, 1}, L"x x"},
        {L"Replace", {L"Hello hello", L"HELLO", L"x"}, L"Hello hello"},
        {L"Replace", {L"aaa", L"aa", L"b"}, L"ba"},
        {L"Replace", {L"abc", L"b", L"X", 4}, L""},
        {L"Replace", {L"abc", L"b", L"X", 99}, L""},
        {L"Replace", {L"aaa", L"a", L"b", 1, 0}, L"aaa"},
        {L"Replace", {L"abc", L"", L"X", 2}, L"bc"},
        {L"String", {3, L"ab"}, L"aaa"},
        {L"String", {3, 65}, L"AAA"},
        {L"String", {0, L"x"}, L""},
        {L"Space", {3}, L"   "},
        {L"Space", {0}, L""},
        {L"ChrW", {233}, L"\u00e9"},
        {L"ChrW", {128512}, L"\U0001F600"},
        {L"AscW", {L"\U0001F600"}, 128512},
        {L"AscW", {L"abc"}, 97},
        {L"AscW", {L""}, 0},
        {L"Hex", {255}, L"FF"},
        {L"Hex", {-1}, L"FFFFFFFFFFFFFFFF"},
        {L"Hex", {0}, L"0"},
        {L"Oct", {8}, L"10"},
        {L"Oct", {-1}, L"1777777777777777777777"},
        // Arguments of other kinds: numbers, Booleans and Empty where text is
        // wanted; doubles, numeric text and Empty where a number is wanted.
        {L"Len", {123}, 3},
        {L"Len", {_variant_t()}, 0},
        {L"Len", {2.5}, 3},
        {L"Left", {12345, 2}, L"12"},
        {L"Left", {L"abc", 1.0}, L"a"},
        {L"Left", {L"abcdef", 2.5}, L"ab"},  // halves to even
        {L"Left", {L"abcdef", 3.5}, L"abcd"},
        {L"Right", {true, 1}, L"1"},
        {L"Mid", {L"abcdef", L"2", 1}, L"b"},
        {L"Mid", {5, 1}, L"5"},
        {L"Mid", {L"abc", 1, 1.0}, L"a"},
        {L"UCase", {1}, L"1"},
        {L"Replace", {123, 2, 9}, L"193"},
        {L"Replace", {L"abc", L"b", 1}, L"a1c"},
        {L"Replace", {L"abc", L"b", L"X", 1, 1.0}, L"aXc"},
        {L"InStr", {1.0, L"a", L"a"}, 1},
        {L"InStr", {1, L"a", L"A", true}, 1},  // True (-1) is not 0: text compare
        {L"InStr", {12345, 34}, 3},
        {L"InStrRev", {L"a1", 1}, 2},
        {L"StrComp", {L"1", 1}, 0},
        {L"String", {2, 65.0}, L"AA"},
        {L"Space", {L"3"}, L"   "},
        {L"ChrW", {L"65"}, L"A"},
        {L"AscW", {65}, 54},
        {L"Hex", {255.5}, L"100"},
        {L"Chr", {65}, L"A"},
        {L"Chr", {L"233"}, L"\u00e9"},
        {L"Asc", {L"\u00e9t\u00e9"}, 233},
        {L"Asc", {7}, 55},
        {L"Escape", {L"a b+\u00fc\u20ac"}, L"a%20b+%FC%u20AC"},
        {L"Escape", {L"\U0001F600"}, L"%uD83D%uDE00"},
        {L"Unescape", {L"a%20b%FC%u20AC%uD83D%uDE00"}, L"a b\u00fc\u20ac\U0001F600"},
        {L"Unescape", {L"100% %zz %u12"}, L"100% %zz %u12"},
    };
    // Iterating by reference lets &c - cases give the row index used in the trace.
    for (const auto& c : cases) {
        Call r = call(c.fn, c.args);
        // The trace is created after the call but still labels every assertion after it in this
        // iteration.
        SCOPED_TRACE(testing::Message() << "function " << c.fn << " case " << (&c - cases));
        // An ASSERT failure ends the whole test, so rows after the first bad status or tag are not
        // run.
        ASSERT_EQ(r.hr, S_OK);
        // The tag is compared first, so llVal is read only when both sides are VT_I8; every other
        // row is compared as text.
        ASSERT_EQ(r.v.vt, c.expect.vt);
        if (c.expect.vt == VT_I8) {
            EXPECT_EQ(r.v.llVal, c.expect.llVal);
        } else {
            EXPECT_EQ(Text(r.v), Text(c.expect));
        }
    }
}

// String with an empty text repeats character zero. The length is read with SysStringLen, which
// counts embedded zeros instead of stopping at the first one.
TEST_F(StringFunctions, StringOfAnEmptyTextRepeatsCharacterZero) {
    Call r = call(L"String", {2, L""});
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_EQ(SysStringLen(r.v.bstrVal), 2u);
    EXPECT_EQ(r.v.bstrVal[0], 0);
}

// Null text gives Null; a Null count or position is error 94; text where a
// number is wanted must read as one.
TEST_F(StringFunctions, NullAndUnreadableArguments) {
    // Null in a text position passes through: each of these calls succeeds and returns VT_NULL,
    // including InStr when Null is the sought text.
    for (const auto& c : std::vector<std::pair<const wchar_t*, std::vector<_variant_t>>>{
             {L"Len", {Null()}}, {L"Left", {Null(), 2}}, {L"UCase", {Null()}}, {L"InStr", {L"a", Null()}},
             {L"Replace", {Null(), L"a", L"b"}}, {L"Escape", {Null()}}}) {
        SCOPED_TRACE(testing::Message() << "function " << c.first);
        Call r = call(c.first, c.second);
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(r.v.vt, VT_NULL);
    }
    EXPECT_FAILS(call(L"Left", {L"abc", Null()}), CTL_E_INVALIDUSEOFNULL);
    EXPECT_FAILS(call(L"Mid", {L"abc", L"x"}), DISP_E_TYPEMISMATCH);
    // 1e30 reads as a number but lies beyond the range of a count, so it overflows rather than
    // mismatching.
    EXPECT_FAILS(call(L"Space", {1e30}), DISP_E_OVERFLOW);
}

// A VT_BSTR with a null pointer acts as an empty text: Len gives 0, InStr finds "" at 1 as it does
// in any text, and AscW gives 0.
TEST_F(StringFunctions, NullStringsReadAsEmpty) {
    _variant_t null_str;
    null_str.vt = VT_BSTR;
    null_str.bstrVal = nullptr;
    EXPECT_I8(call(L"Len", {null_str}), 0);
    EXPECT_STR(call(L"Mid", {null_str, 1}), L"");
    EXPECT_I8(call(L"InStr", {null_str, L""}), 1);
    EXPECT_I8(call(L"AscW", {null_str}), 0);
}

// No conversion: a string must be VT_BSTR and a number VT_I8. Starts below 1
// and negative repeat counts are refused too.
TEST_F(StringFunctions, Refusals) {
    // Each row must fail with kInvalid. The rows cover too few arguments, an array as text, and
    // starts of 0 and -1 for InStr and Replace, while Mid with start 0 gives "". They also cover
    // negative or huge repeat counts, Chr outside 0..255, and Asc of an empty text, where AscW("")
    // gives 0.
    const Case cases[] = {
        {L"Len", {Values({})}, {}},
        {L"Left", {L"abc"}, {}},
        {L"Trim", {}, {}},
        {L"InStr", {L"a"}, {}},
        {L"InStr", {0, L"abc", L"a"}, {}},
        {L"InStr", {-1, L"abc", L"a"}, {}},
        {L"Replace", {L"abc", L"b", L"X", 0}, {}},
        {L"String", {-1, L"x"}, {}},
        {L"String", {1LL << 40, L"x"}, {}},
        {L"Space", {-3}, {}},
        {L"Oct", {}, {}},
        {L"Chr", {256}, {}},
        {L"Chr", {-1}, {}},
        {L"Asc", {L""}, {}},
        {L"Escape", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "function " << c.fn << " case " << (&c - cases));
        // Only the status is checked here; the expected field of these rows is left unused.
        EXPECT_FAILS(call(c.fn, c.args), kInvalid);
    }
}

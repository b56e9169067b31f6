// Type reports, type tests and the C conversions.
#include "library_harness.h"

namespace {
// Builds a VT_UI1 value by hand: TypeName reports "Byte", and VarDump shows its number.
_variant_t Byte(unsigned char b) {
    _variant_t v;
    v.vt = VT_UI1;
    v.bVal = b;
    return v;
}
// Retags a value built from a long long as VT_I4 without converting it, so TypeName reports "Long"
// and VarDump reports "Long(-7)".
_variant_t Long(long long n) {
    _variant_t v(n);
    v.vt = VT_I4;
    return v;
}
// A VT_DISPATCH with a null pointer: TypeName reports "Nothing", and IsObject still returns true.
_variant_t Nothing() {
    _variant_t v;
    v.vt = VT_DISPATCH;
    v.pdispVal = nullptr;
    return v;
}
// Any tag over a zeroed payload, so whichever field the tag selects reads as zero, as in VarDump's
// "Integer(0)" and "Longlong(0)".
_variant_t Tagged(VARTYPE vt) {
    _variant_t v;
    v.vt = vt;
    v.llVal = 0;
    return v;
}
}  // namespace

using Types = Lib;

TEST_F(Types, TypeNameNamesTheBaseType) {
    struct {
        _variant_t v;
        const wchar_t* name;
    } cases[] = {
        {_variant_t(), L"Empty"}, {Null(), L"Null"}, {1, L"Longlong"}, {1.5, L"Double"},
        {L"s", L"String"}, {true, L"Boolean"}, {Nothing(), L"Nothing"}, {Byte(1), L"Byte"},
        {Long(1), L"Long"}, {Date(1), L"Date"}, {Tagged(VT_UI8), L"Longlong"},
        {Tagged(VT_I2), L"Integer"}, {Tagged(VT_R4), L"Single"}, {Tagged(VT_CY), L"Currency"},
        {Tagged(VT_ERROR), L"Error"}, {Tagged(VT_UNKNOWN), L"Unknown"},
        {Values({1, 2}), L"Variant()"}, {Values({}), L"Variant()"},
    };
    // An empty array from Values({}) still reports "Variant()", the same as a filled one.
    for (auto& c : cases) EXPECT_STR(call(L"TypeName", {c.v}), c.name);
    // VT_I8 + 10 is tag 30.
    EXPECT_FAILS(call(L"TypeName", {Tagged(VT_I8 + 10)}), E_FAIL);  // an unnamed base type
}

TEST_F(Types, TypeNameOfAnObject) {
    Call o = call(L"CreateObject", {L"TestMod.Thing"});
    ASSERT_EQ(o.hr, S_OK);
    EXPECT_STR(call(L"TypeName", {o.v}), L"Object");
}

// Doubles print with at most 15 significant digits, so 1/3 becomes "0.333333333333333", and large
// values print in exponent form. A date has no dump form and shows "[Unknown]", even though
// TypeName names it "Date".
TEST_F(Types, VarDumpDescribesOneValue) {
    struct {
        _variant_t v;
        const wchar_t* text;
    } cases[] = {
        {_variant_t(), L"Empty"}, {Null(), L"Null"}, {3, L"Longlong(3)"},
        {-5, L"Longlong(-5)"}, {2.5, L"Double(2.5)"}, {1e20, L"Double(1e+20)"}, {1.0 / 3, L"Double(0.333333333333333)"},
        {L"ab", L"String(2) \"ab\""}, {L"", L"String(0) \"\""}, {true, L"Boolean(true)"},
        {false, L"Boolean(false)"}, {Nothing(), L"Nothing"}, {Byte(200), L"Byte(200)"},
        {Long(-7), L"Long(-7)"}, {Tagged(VT_UI8), L"Longlong(0)"}, {Date(1), L"[Unknown]"},
        {Tagged(VT_I2), L"Integer(0)"}, {Values({1, L"x", 2.5}), L"Variant Array(3)"},
    };
    for (auto& c : cases) EXPECT_STR(call(L"VarDump", {c.v}), c.text);
}

// The result is VT_UI8. The value 8204 is VT_ARRAY (8192) plus VT_VARIANT (12), 20 is VT_I8, and 7
// is VT_DATE.
TEST_F(Types, VarTypeIsTheWholeTagUnsigned) {
    Call c = call(L"VarType", {Values({})});
    EXPECT_EQ(c.v.vt, VT_UI8);
    EXPECT_EQ(c.v.ullVal, 8204u);
    EXPECT_EQ(call(L"VarType", {1}).v.ullVal, 20u);
    EXPECT_EQ(call(L"VarType", {Date(0)}).v.ullVal, 7u);
}

TEST_F(Types, TagTests) {
    EXPECT_BOOL(call(L"IsArray", {Values({})}), true);
    EXPECT_BOOL(call(L"IsArray", {L"a"}), false);
    EXPECT_BOOL(call(L"IsObject", {Nothing()}), true);
    EXPECT_BOOL(call(L"IsObject", {1}), false);
    EXPECT_BOOL(call(L"IsEmpty", {_variant_t()}), true);
    EXPECT_BOOL(call(L"IsEmpty", {L""}), false);
    EXPECT_BOOL(call(L"IsNull", {Null()}), true);
    EXPECT_BOOL(call(L"IsNull", {_variant_t()}), false);
}

// IsDate accepts numbers as day counts and slashed dates, but not the dotted form. IsNumeric
// accepts text that starts with a number, Empty and True, but not Null.
TEST_F(Types, IsDateAndIsNumericTryConversions) {
    EXPECT_BOOL(call(L"IsDate", {L"2020/1/2"}), true);
    EXPECT_BOOL(call(L"IsDate", {5}), true);
    EXPECT_BOOL(call(L"IsDate", {L"29.02.2020"}), false);
    EXPECT_BOOL(call(L"IsDate", {1.5}), true);  // a day count
    EXPECT_BOOL(call(L"IsDate", {Null()}), false);

    EXPECT_BOOL(call(L"IsNumeric", {L"12abc"}), true);
    EXPECT_BOOL(call(L"IsNumeric", {L".5"}), true);  // not an integer, but a double
    EXPECT_BOOL(call(L"IsNumeric", {_variant_t()}), true);
    EXPECT_BOOL(call(L"IsNumeric", {L"abc"}), false);
    EXPECT_BOOL(call(L"IsNumeric", {true}), true);  // -1
    EXPECT_BOOL(call(L"IsNumeric", {Null()}), false);
}

// For integers CByte wraps instead of overflowing: 300 gives 300 - 256 = 44. CDate("2020/02/29")
// is day 43890 on the scale where 1.5 is noon on 1899/12/31.
TEST_F(Types, ConversionsGiveTheirTargetTag) {
    Call c = call(L"CLnglng", {L"42"});
    EXPECT_I8(c, 42);
    EXPECT_STR(call(L"CStr", {true}), L"-1");
    EXPECT_STR(call(L"CStr", {1234567.0}), L"1234567");
    EXPECT_STR(call(L"CStr", {123456789.123}), L"123456789.123");
    EXPECT_BOOL(call(L"CBool", {L"TRUE"}), true);
    EXPECT_EQ(call(L"CByte", {256}).v.vt, VT_UI1);
    EXPECT_EQ(call(L"CByte", {300}).v.bVal, 44);
    EXPECT_R8(call(L"CDbl", {L"12abc"}), 12.0);
    Call l = call(L"CLng", {5});
    EXPECT_EQ(l.v.vt, VT_I4);
    EXPECT_EQ(l.v.llVal, 5);
    Call d = call(L"CDate", {L"2020/02/29"});
    EXPECT_EQ(d.v.vt, VT_DATE);
    EXPECT_EQ(d.v.date, 43890.0);
    // Already of the target tag: a copy.
    EXPECT_EQ(call(L"CInt", {Tagged(VT_I2)}).v.vt, VT_I2);
    EXPECT_EQ(call(L"CCur", {Tagged(VT_CY)}).v.vt, VT_CY);
    EXPECT_EQ(call(L"CSng", {Tagged(VT_R4)}).v.vt, VT_R4);
}

// Function x argument kind -> result tag and text, or the failure code.
TEST_F(Types, ConversionsOfEveryKind) {
    // kInvalid, used further down, comes from the harness and is separate from these three codes.
    const HRESULT kMismatch = DISP_E_TYPEMISMATCH, kOverflow = DISP_E_OVERFLOW,
                  kNull = CTL_E_INVALIDUSEOFNULL;
    // Halves round to even: CInt gives 2 for 2.5, 4 for 3.5 and -2 for -2.5, and CByte gives 254
    // for 254.5. 32768 is one past the largest VT_I2 value, so it overflows. CCur and CSng give
    // VT_R8 here, and CCur keeps four decimals, so 1.23456789 becomes 1.2346.
    struct {
        const wchar_t* fn;
        _variant_t v;
        VARTYPE vt;          // of the result
        const wchar_t* text;  // CStr of the result, or null for a failure
        HRESULT hr;
    } cases[] = {
        {L"CInt", L"4", VT_I2, L"4", S_OK},          {L"CInt", 5, VT_I2, L"5", S_OK},
        {L"CInt", 2.5, VT_I2, L"2", S_OK},           {L"CInt", 3.5, VT_I2, L"4", S_OK},
        {L"CInt", -2.5, VT_I2, L"-2", S_OK},         {L"CInt", true, VT_I2, L"-1", S_OK},
        {L"CInt", _variant_t(), VT_I2, L"0", S_OK},  {L"CInt", 32768, 0, nullptr, kOverflow},
        {L"CInt", L"x", 0, nullptr, kMismatch},      {L"CInt", Null(), 0, nullptr, kNull},
        {L"CLng", L"4", VT_I4, L"4", S_OK},          {L"CLng", 2.7, VT_I4, L"3", S_OK},
        {L"CLng", Date(1.5), VT_I4, L"2", S_OK},     {L"CLng", 3e9, 0, nullptr, kOverflow},
        {L"CLng", 5000000000LL, VT_I4, L"5000000000", S_OK},  // integers keep their value
        {L"CByte", L"5", VT_UI1, L"5", S_OK},        {L"CByte", 254.5, VT_UI1, L"254", S_OK},
        {L"CByte", -1.0, 0, nullptr, kOverflow},     {L"CByte", Null(), 0, nullptr, kNull},
        {L"CCur", 5, VT_R8, L"5", S_OK},             {L"CCur", 1.23456789, VT_R8, L"1.2346", S_OK},
        {L"CCur", L"2.5", VT_R8, L"2.5", S_OK},      {L"CCur", 1e16, 0, nullptr, kOverflow},
        {L"CSng", 1.5, VT_R8, L"1.5", S_OK},         {L"CSng", 1e39, 0, nullptr, kOverflow},
        {L"CDbl", true, VT_R8, L"-1", S_OK},         {L"CDbl", Date(2), VT_R8, L"2", S_OK},
        {L"CDbl", L"abc", 0, nullptr, kMismatch},    {L"CDbl", Null(), 0, nullptr, kNull},
        {L"CDate", 1.5, VT_DATE, L"1899/12/31 12:00:00", S_OK},
        {L"CDate", L"x", 0, nullptr, kMismatch},     {L"CBool", 0.5, VT_BOOL, L"-1", S_OK},
        {L"CBool", L"0", VT_BOOL, L"0", S_OK},       {L"CBool", L"yes", 0, nullptr, kMismatch},
        {L"CStr", 0.1, VT_BSTR, L"0.1", S_OK},       {L"CStr", Null(), 0, nullptr, kNull},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.fn)));
        Call r = call(c.fn, {c.v});
        // No conversion in this table writes anything to the call's output text.
        EXPECT_EQ(r.out, "");
        if (!c.text) {
            EXPECT_FAILS(r, c.hr);
            continue;
        }
        EXPECT_EQ(r.v.vt, c.vt);
        // The result is checked through CStr, so CStr must also accept every result tag this table
        // produces.
        EXPECT_STR(call(L"CStr", {r.v}), c.text);
    }
    // A VT_ERROR argument fails with kInvalid, and the output names the tags of the attempted
    // change, 10 to 2 (VT_ERROR to VT_I2).
    Call error = call(L"CInt", {Tagged(VT_ERROR)});
    EXPECT_FAILS(error, kInvalid);
    EXPECT_NE(error.out.find("(vt:10->2)"), std::string::npos);
}

// Each of these takes exactly one argument: calls with none and with two are both refused.
TEST_F(Types, FixedArityFunctionsTakeExactlyOneArgument) {
    for (const wchar_t* fn : {L"TypeName", L"VarDump", L"VarType", L"IsArray", L"IsObject",
                              L"IsEmpty", L"IsNull", L"IsDate", L"IsNumeric", L"CBool", L"CByte",
                              L"CCur", L"CDate", L"CDbl", L"CInt", L"CLng", L"CLnglng", L"CSng",
                              L"CStr"}) {
        SCOPED_TRACE(testing::Message() << fn);
        EXPECT_FAILS(call(fn), kInvalid);
        EXPECT_FAILS(call(fn, {1, 2}), kInvalid);
    }
}

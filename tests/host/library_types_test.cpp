// Type reports, type tests and the C conversions.
#include "library_harness.h"

namespace {
_variant_t Byte(unsigned char b) {
    _variant_t v;
    v.vt = VT_UI1;
    v.bVal = b;
    return v;
}
_variant_t Long(long long n) {
    _variant_t v(n);
    v.vt = VT_I4;
    return v;
}
_variant_t Nothing() {
    _variant_t v;
    v.vt = VT_DISPATCH;
    v.pdispVal = nullptr;
    return v;
}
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
    for (auto& c : cases) EXPECT_STR(call(L"TypeName", {c.v}), c.name);
    EXPECT_FAILS(call(L"TypeName", {Tagged(VT_I8 + 10)}), E_FAIL);  // an unnamed base type
}

TEST_F(Types, TypeNameOfAnObject) {
    Call o = call(L"CreateObject", {L"TestMod.Thing"});
    ASSERT_EQ(o.hr, S_OK);
    EXPECT_STR(call(L"TypeName", {o.v}), L"Object");
}

TEST_F(Types, VarDumpDescribesOneValue) {
    struct {
        _variant_t v;
        const wchar_t* text;
    } cases[] = {
        {_variant_t(), L"Empty"}, {Null(), L"Null"}, {3, L"Longlong(3)"},
        {-5, L"Longlong(-5)"}, {2.5, L"Double(2.5)"}, {1e20, L"Double(1e+20)"},
        {L"ab", L"String(2) \"ab\""}, {L"", L"String(0) \"\""}, {true, L"Boolean(true)"},
        {false, L"Boolean(false)"}, {Nothing(), L"Nothing"}, {Byte(200), L"Byte(200)"},
        {Long(-7), L"Long(-7)"}, {Tagged(VT_UI8), L"Longlong(0)"}, {Date(1), L"[Unknown]"},
        {Tagged(VT_I2), L"[Unknown]"}, {Values({1, L"x", 2.5}), L"Variant Array(3)"},
    };
    for (auto& c : cases) EXPECT_STR(call(L"VarDump", {c.v}), c.text);
}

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

TEST_F(Types, IsDateAndIsNumericTryConversions) {
    EXPECT_BOOL(call(L"IsDate", {L"2020/1/2"}), true);
    EXPECT_BOOL(call(L"IsDate", {5}), true);
    EXPECT_BOOL(call(L"IsDate", {L"29.02.2020"}), false);
    Call d = call(L"IsDate", {1.5});
    EXPECT_BOOL(d, false);
    EXPECT_NE(d.out.find("(vt:5->7)"), std::string::npos);

    EXPECT_BOOL(call(L"IsNumeric", {L"12abc"}), true);
    EXPECT_BOOL(call(L"IsNumeric", {L".5"}), true);  // not an integer, but a double
    EXPECT_BOOL(call(L"IsNumeric", {_variant_t()}), true);
    EXPECT_BOOL(call(L"IsNumeric", {L"abc"}), false);
    Call b = call(L"IsNumeric", {true});
    EXPECT_BOOL(b, false);
    EXPECT_NE(b.out.find("(vt:11->20)"), std::string::npos);
    EXPECT_NE(b.out.find("(vt:11->5)"), std::string::npos);
}

TEST_F(Types, ConversionsGiveTheirTargetTag) {
    Call c = call(L"CLnglng", {L"42"});
    EXPECT_I8(c, 42);
    EXPECT_STR(call(L"CStr", {true}), L"-1");
    EXPECT_STR(call(L"CStr", {1234567.0}), L"1.23457e+06");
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

TEST_F(Types, ConversionsOutsideTheSupportedPairsFail) {
    struct {
        const wchar_t* fn;
        _variant_t v;
        const char* tags;
    } cases[] = {
        {L"CInt", 5, "(vt:20->2)"},    {L"CSng", 1.5, "(vt:5->4)"},
        {L"CCur", 1, "(vt:20->6)"},    {L"CLng", L"5", "(vt:8->3)"},
        {L"CDate", 1.5, "(vt:5->7)"},  {L"CStr", Null(), "(vt:1->8)"},
    };
    for (auto& c : cases) {
        Call r = call(c.fn, {c.v});
        EXPECT_FAILS(r, kInvalid);
        EXPECT_NE(r.out.find(std::string("###VariantChangeType: Implement here '")), std::string::npos);
        EXPECT_NE(r.out.find(c.tags), std::string::npos) << r.out;
    }
    Call quiet = call(L"CDbl", {L"abc"});
    EXPECT_FAILS(quiet, kInvalid);
    EXPECT_EQ(quiet.out, "");
}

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

/*
 * Checks VariantChangeType against tables of rows, each giving a source value, a target tag and
 * the expected outcome. Check runs every row twice. The first run is in this process and tests the
 * HRESULT and the result, which Show renders as "tag:value" text. The second, only for rows that
 * expect failure, runs in a child process through StdoutOf to capture the notice the conversion
 * prints. The tables cover text, Boolean, double, the integer widths and dates as targets, then
 * tags outside the table, arrays, references, objects read through their default member, and
 * objects that fail or return themselves.
 */
#include "conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "helpers.h"

namespace {

// Infinity and quiet NaN, for rows that feed them in as doubles or expect their text.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The converted value in a comparable text form: tag, then the value.
std::wstring Show(const VARIANT& v) {
    // 96 wide characters hold the longest render: a tag, then a negative 64-bit number or a
    // 17-digit double with its exponent.
    wchar_t buf[96];
    switch (v.vt) {
    case VT_BSTR:
        return L"8:" + std::wstring(BstrText(v.bstrVal));
    case VT_R8:
    case VT_DATE:
        // Seventeen significant digits tell any two distinct doubles apart, so rows compare exact
        // values.
        swprintf(buf, 96, L"%d:%.17g", v.vt, v.dblVal);
        return buf;
    case VT_BOOL:
        swprintf(buf, 96, L"11:%d", v.boolVal);
        return buf;
    case VT_UI1:
        swprintf(buf, 96, L"17:%d", v.bVal);
        return buf;
    case VT_I2:
        swprintf(buf, 96, L"2:%d", v.iVal);
        return buf;
    default:
        // Every other tag, VT_I4 and VT_NULL included, prints the whole 64-bit field, so a
        // conversion that only retags keeps its upper bits visible: an I8 5000000000 turned into
        // VT_I4 shows as "3:5000000000".
        swprintf(buf, 96, L"%d:%lld", v.vt, static_cast<long long>(v.llVal));
        return buf;
    }
}

// One table row. A row that expects a notice but names no code expects the default E_INVALIDARG.
struct Case {
    _variant_t src;
    VARTYPE to;
    const wchar_t* result;  // Show() of the result, or null for failure
    const char* notice;     // the tag pair of the notice on failure, or "" for none
    HRESULT fail = E_INVALIDARG;  // the failure code
};

// Short names for the three failure codes the tables expect besides E_INVALIDARG.
const HRESULT kMismatch = DISP_E_TYPEMISMATCH;
const HRESULT kOverflow = DISP_E_OVERFLOW;
const HRESULT kNull = CTL_E_INVALIDUSEOFNULL;

void Check(const Case& c, size_t row) {
    // A sentinel in the destination shows whether a failure left it untouched.
    VARIANT dest;
    VariantInit(&dest);
    // Flags 0. The source stays owned by the Case, and only the destination receives a new value.
    HRESULT hr = VariantChangeType(&dest, &c.src, 0, c.to);
    if (c.result) {
        EXPECT_EQ(hr, S_OK) << "row " << row;
        EXPECT_EQ(Show(dest), c.result) << "row " << row;
        // Cleared here so that a result string or object is freed before the next row.
        VariantClear(&dest);
        return;
    }
    // A failure must return the row's code and leave the destination as VariantInit made it.
    EXPECT_EQ(hr, c.fail) << "row " << row;
    EXPECT_EQ(dest.vt, VT_EMPTY) << "row " << row;
    // The same conversion runs again in a child, because the notice is printed with the wide print
    // that this process's stdout drops. The child's result is thrown away.
    std::string out = StdoutOf([&c] {
        VARIANT d;
        VariantInit(&d);
        VariantChangeType(&d, &c.src, 0, c.to);
    });
    if (*c.notice) {
        // Only the start and the end are compared, since the position printed between them depends
        // on the conversion source and not on this test.
        const std::string head = "###VariantChangeType: Implement here 'conversion.cpp' line ";
        const std::string tail = std::string(". (vt:") + c.notice + ")\n";
        EXPECT_EQ(out.compare(0, head.size(), head), 0) << "row " << row << ": " << out;
        // The output must be longer than head plus tail so that something stands between them. For
        // the row "10->8" it must end with ". (vt:10->8)" and a newline.
        EXPECT_TRUE(out.size() > head.size() + tail.size() &&
                    out.compare(out.size() - tail.size(), tail.size(), tail) == 0)
            << "row " << row << ": " << out;
    }
    else
        EXPECT_EQ(out, "") << "row " << row;
}

// Runs the rows in list order. The zero-based index in each failure message points back at the
// row.
void CheckAll(const std::initializer_list<Case>& cases) {
    size_t row = 0;
    for (const Case& c : cases) Check(c, row++);
}

// Text: the empty value gives the empty string, and integers print in decimal. VT_UI8 is read
// unsigned, so all bits set gives 18446744073709551615, and true prints as -1. Doubles keep 15
// significant digits, so 0.1 + 0.2 shows 0.3. Dates print the date, the time or both: 43890 alone
// is 2020/02/29, 0.75 alone is 18:00:00, and -0.25 is 1899/12/29 18:00:00, six hours before day 0.
// VT_NULL fails with its own code and no notice.
TEST(Conversion, ToText) {
    CheckAll({
        {_variant_t(), VT_BSTR, L"8:", ""},
        {_variant_t(-42LL), VT_BSTR, L"8:-42", ""},
        {Tagged(VT_UI8, -1), VT_BSTR, L"8:18446744073709551615", ""},
        {Tagged(VT_UI8, 0), VT_BSTR, L"8:0", ""},
        {_variant_t(0LL), VT_BSTR, L"8:0", ""},
        {_variant_t(7LL), VT_BSTR, L"8:7", ""},
        {_variant_t(-9LL), VT_BSTR, L"8:-9", ""},
        {_variant_t(1000000LL), VT_BSTR, L"8:1000000", ""},
        {Tagged(VT_I8, INT64_MAX), VT_BSTR, L"8:9223372036854775807", ""},
        {Tagged(VT_I8, INT64_MIN), VT_BSTR, L"8:-9223372036854775808", ""},
        {Tagged(VT_I2, -32768), VT_BSTR, L"8:-32768", ""},
        {Tagged(VT_I4, 5000000000LL), VT_BSTR, L"8:5000000000", ""},
        {Tagged(VT_UI1, 255), VT_BSTR, L"8:255", ""},
        {_variant_t(true), VT_BSTR, L"8:-1", ""},
        {_variant_t(false), VT_BSTR, L"8:0", ""},
        {Real(0.1), VT_BSTR, L"8:0.1", ""},
        // Up to 15 significant digits; exponent form below 1e-4 and from 1e15.
        {Real(1.0 / 3), VT_BSTR, L"8:0.333333333333333", ""},
        {Real(0.1 + 0.2), VT_BSTR, L"8:0.3", ""},
        {Real(123456789.123), VT_BSTR, L"8:123456789.123", ""},
        {Real(-2.0 / 3), VT_BSTR, L"8:-0.666666666666667", ""},
        {Real(1e20), VT_BSTR, L"8:1e+20", ""},
        {Real(100000), VT_BSTR, L"8:100000", ""},
        {Real(1000000), VT_BSTR, L"8:1000000", ""},
        {Real(1234567.0), VT_BSTR, L"8:1234567", ""},
        {Real(999999999999999.0), VT_BSTR, L"8:999999999999999", ""},
        {Real(1e15), VT_BSTR, L"8:1e+15", ""},
        {Real(0.0001), VT_BSTR, L"8:0.0001", ""},
        {Real(0.00001), VT_BSTR, L"8:1e-05", ""},
        {Real(kNaN), VT_BSTR, L"8:nan", ""},
        {Real(kInf), VT_BSTR, L"8:inf", ""},
        {Real(-kInf), VT_BSTR, L"8:-inf", ""},
        {Date(43890), VT_BSTR, L"8:2020/02/29", ""},
        {Date(43890.5), VT_BSTR, L"8:2020/02/29 12:00:00", ""},
        {Date(0.75), VT_BSTR, L"8:18:00:00", ""},
        {Date(0), VT_BSTR, L"8:00:00:00", ""},
        {Date(-0.25), VT_BSTR, L"8:1899/12/29 18:00:00", ""},
        {Date(1), VT_BSTR, L"8:1899/12/31", ""},
        {Text(L"same"), VT_BSTR, L"8:same", ""},
        {Tagged(VT_NULL), VT_BSTR, nullptr, "", kNull},
        {Tagged(VT_ERROR), VT_BSTR, nullptr, "10->8"},
        {Tagged(VT_UNKNOWN), VT_BSTR, nullptr, "13->8"},
        {Tagged(VT_I2, -3), VT_BSTR, L"8:-3", ""},
        {Tagged(VT_R4), VT_BSTR, nullptr, "4->8"},
        {Tagged(VT_CY), VT_BSTR, nullptr, "6->8"},
    });
}

// Booleans: zero and the empty value give 0 and other numbers give -1. Text matches TRUE or FALSE
// in any case but without surrounding blanks. Other text is read as a number, so "1" is true and
// "0.0" is false.
TEST(Conversion, ToBoolean) {
    CheckAll({
        {_variant_t(), VT_BOOL, L"11:0", ""},
        {_variant_t(0LL), VT_BOOL, L"11:0", ""},
        {_variant_t(-7LL), VT_BOOL, L"11:-1", ""},
        {Text(L"TRUE"), VT_BOOL, L"11:-1", ""},
        {Text(L"False"), VT_BOOL, L"11:0", ""},
        {Text(L"TRUE "), VT_BOOL, nullptr, "", kMismatch},
        {Text(L" true"), VT_BOOL, nullptr, "", kMismatch},
        {Text(L"1"), VT_BOOL, L"11:-1", ""},  // other text reads as a number
        {Text(L"0.0"), VT_BOOL, L"11:0", ""},
        {Tagged(VT_BSTR), VT_BOOL, nullptr, "", kMismatch},  // the null string is the empty one
        {Real(1.0), VT_BOOL, L"11:-1", ""},
        {Real(0.0), VT_BOOL, L"11:0", ""},
        {Date(0.5), VT_BOOL, L"11:-1", ""},
        {Tagged(VT_NULL), VT_BOOL, nullptr, "", kNull},
        {Tagged(VT_I4, 1), VT_BOOL, L"11:-1", ""},
        {Tagged(VT_ERROR), VT_BOOL, nullptr, "10->11"},
    });
}

// Text gives its leading number and ignores the rest: " -1.5e2" is -150, "12abc" is 12, "0x10" is
// 16 and "inf" is infinity. Text with no number, blanks only included, is a mismatch.
// 9007199254740993 is 2^53 + 1, which no double holds, so it becomes 2^53.
TEST(Conversion, ToDouble) {
    CheckAll({
        {_variant_t(), VT_R8, L"5:0", ""},
        {_variant_t(3LL), VT_R8, L"5:3", ""},
        {_variant_t(9007199254740993LL), VT_R8, L"5:9007199254740992", ""},  // nearest double
        {Text(L"12abc"), VT_R8, L"5:12", ""},
        {Text(L" -1.5e2"), VT_R8, L"5:-150", ""},
        {Text(L"0x10"), VT_R8, L"5:16", ""},
        {Text(L"inf"), VT_R8, L"5:inf", ""},
        {Text(L""), VT_R8, nullptr, "", kMismatch},
        {Text(L"abc"), VT_R8, nullptr, "", kMismatch},
        {Text(L"  "), VT_R8, nullptr, "", kMismatch},
        {Tagged(VT_BSTR), VT_R8, nullptr, "", kMismatch},
        {_variant_t(true), VT_R8, L"5:-1", ""},
        {Date(1.5), VT_R8, L"5:1.5", ""},
        {Tagged(VT_I4, 1), VT_R8, L"5:1", ""},
        {Tagged(VT_NULL), VT_R8, nullptr, "", kNull},
        {Tagged(VT_DISPATCH), VT_R8, nullptr, "9->5"},
    });
}

TEST(Conversion, ToInteger) {
    CheckAll({
        {_variant_t(), VT_I8, L"20:0", ""},
        {Text(L" 42xyz"), VT_I8, L"20:42", ""},
        {Text(L"0x10"), VT_I8, L"20:0", ""},
        {Text(L"3.9"), VT_I8, L"20:3", ""},
        {Text(L"-17"), VT_I8, L"20:-17", ""},
        {Text(L"99999999999999999999"), VT_I8, L"20:9223372036854775807", ""},
        {Text(L"-99999999999999999999"), VT_I8, L"20:-9223372036854775808", ""},
        {Text(L"-"), VT_I8, nullptr, "", kMismatch},
        {Text(L""), VT_I8, nullptr, "", kMismatch},
        {Tagged(VT_BSTR), VT_I8, nullptr, "", kMismatch},
        {Tagged(VT_I4, -5), VT_I8, L"20:-5", ""},
        {Tagged(VT_UI1, 200), VT_I8, L"20:200", ""},
        {Real(-2.9), VT_I8, L"20:-2", ""},
        {Real(2.9), VT_I8, L"20:2", ""},
        {Real(kNaN), VT_I8, L"20:-9223372036854775808", ""},
        {Real(1e30), VT_I8, L"20:-9223372036854775808", ""},
        {Real(-1e30), VT_I8, L"20:-9223372036854775808", ""},
        {_variant_t(true), VT_I8, L"20:-1", ""},
        {Date(1.75), VT_I8, L"20:1", ""},  // truncated, like a double
        {Tagged(VT_UI8, 1), VT_I8, L"20:1", ""},
        {Tagged(VT_NULL), VT_I8, nullptr, "", kNull},
    });
}

// VT_I4, VT_I2 and VT_UI1 round halves to even: 2.5 gives 2 and 3.5 gives 4. 2147483647.5 would
// give 2147483648 and so overflows, while -2147483648.5 gives the even -2147483648, which fits.
// 64-bit sources are range-checked for VT_I2, where 32768 overflows, but wrap for VT_UI1, where
// 256 gives 0 and -1 gives 255. Text dates are read only in the year-first form.
TEST(Conversion, ToSmallIntegersAndDates) {
    CheckAll({
        {_variant_t(), VT_I4, L"3:0", ""},
        {_variant_t(5000000000LL), VT_I4, L"3:5000000000", ""},  // no range test
        // Doubles, text and dates round halves to even and must fit.
        {Real(1), VT_I4, L"3:1", ""},
        {Real(2.5), VT_I4, L"3:2", ""},
        {Real(3.5), VT_I4, L"3:4", ""},
        {Real(-2.5), VT_I4, L"3:-2", ""},
        {Text(L"2.7"), VT_I4, L"3:3", ""},
        {Real(2147483647.4), VT_I4, L"3:2147483647", ""},
        {Real(2147483647.5), VT_I4, nullptr, "", kOverflow},
        {Real(-2147483648.5), VT_I4, L"3:-2147483648", ""},
        {Text(L"x"), VT_I4, nullptr, "", kMismatch},
        {Tagged(VT_NULL), VT_I4, nullptr, "", kNull},
        {_variant_t(true), VT_I4, L"3:-1", ""},
        {_variant_t(), VT_I2, L"2:0", ""},
        {_variant_t(5LL), VT_I2, L"2:5", ""},
        {_variant_t(32768LL), VT_I2, nullptr, "", kOverflow},
        {Real(-32768.5), VT_I2, L"2:-32768", ""},
        {Real(kNaN), VT_I2, nullptr, "", kOverflow},
        {Text(L"4"), VT_I2, L"2:4", ""},
        {_variant_t(), VT_UI1, L"17:0", ""},
        {_variant_t(255LL), VT_UI1, L"17:255", ""},
        {_variant_t(256LL), VT_UI1, L"17:0", ""},
        {_variant_t(-1LL), VT_UI1, L"17:255", ""},
        {Text(L"1"), VT_UI1, L"17:1", ""},
        {Real(255.5), VT_UI1, nullptr, "", kOverflow},
        {Real(-0.5), VT_UI1, L"17:0", ""},
        {_variant_t(true), VT_UI1, nullptr, "", kOverflow},
        {_variant_t(), VT_DATE, L"7:0", ""},
        {_variant_t(43890LL), VT_DATE, L"7:43890", ""},
        {Text(L"2020/02/29"), VT_DATE, L"7:43890", ""},
        {Text(L"29.02.2020"), VT_DATE, nullptr, "", kMismatch},
        {Tagged(VT_BSTR), VT_DATE, nullptr, "", kMismatch},
        {Real(1.5), VT_DATE, L"7:1.5", ""},
        {_variant_t(true), VT_DATE, L"7:-1", ""},
        {Tagged(VT_NULL), VT_DATE, nullptr, "", kNull},
    });
}

// Targets outside the table print the notice with the source and target tags. A target equal to
// the source tag copies the value, even for VT_NULL.
TEST(Conversion, OtherTargetsAndSameTag) {
    CheckAll({
        {_variant_t(5LL), VT_R4, nullptr, "20->4"},
        {Text(L"1"), VT_CY, nullptr, "8->6"},
        {_variant_t(5LL), VT_NULL, nullptr, "20->1"},
        {Tagged(VT_I2, 3), VT_I2, L"2:3", ""},  // the same tag is a copy
        {Real(2.5), VT_R8, L"5:2.5", ""},
        {Tagged(VT_NULL), VT_NULL, L"1:0", ""},
    });
}

TEST(Conversion, ArraysDoNotConvert) {
    // One dimension of two elements, starting at index 0.
    SAFEARRAYBOUND b = {2, 0};
    _variant_t arr;
    // VT_ARRAY | VT_VARIANT is 0x2000 + 12 = 8204, the tag the notice prints.
    arr.vt = VT_ARRAY | VT_VARIANT;
    arr.parray = SafeArrayCreate(VT_VARIANT, 1, &b);
    Check({arr, VT_BSTR, nullptr, "8204->8"}, 0);
}

TEST(Conversion, FollowsOneReference) {
    _variant_t target(5LL);
    // A by-reference value whose pvarVal points at target. Both conversions read the 5 held in
    // target through it.
    _variant_t ref = Tagged(VT_BYREF | VT_VARIANT);
    ref.pvarVal = &target;
    Check({ref, VT_BSTR, L"8:5", ""}, 0);
    Check({ref, VT_I8, L"20:5", ""}, 1);
}

TEST(Conversion, ObjectsBecomeTextThroughTheirDefaultMember) {
    FakeObject inner;
    // inner's default member gives text, and outer's gives inner itself, so converting outer
    // follows two objects to reach "inner". number gives 7, which becomes the text "7".
    inner.m_value = Text(L"inner");
    FakeObject outer;
    outer.m_value = _variant_t(static_cast<IDispatch*>(&inner));
    FakeObject number;
    number.m_value = _variant_t(7LL);

    struct Row {
        FakeObject* obj;
        const wchar_t* text;
    };
    for (Row r : {Row{&inner, L"inner"}, Row{&outer, L"inner"}, Row{&number, L"7"}}) {
        _variant_t src(static_cast<IDispatch*>(r.obj));
        _variant_t dest;
        EXPECT_EQ(VariantChangeType(&dest, &src, 0, VT_BSTR), S_OK);
        EXPECT_EQ(TextOf(dest), r.text);
    }
    EXPECT_EQ(inner.m_refc, 2u);  // the temporary result was released; outer still holds one

    FakeObject failing;
    // A negative m_hr makes the default member fail. For text, that code is returned unchanged and
    // the destination stays empty.
    failing.m_hr = DISP_E_MEMBERNOTFOUND;
    _variant_t src(static_cast<IDispatch*>(&failing));
    _variant_t dest;
    EXPECT_EQ(VariantChangeType(&dest, &src, 0, VT_BSTR), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(dest.vt, VT_EMPTY);

    // Numbers, dates and Booleans look through objects too; an object
    // without a default member stays outside their table (the notice).
    Check({_variant_t(static_cast<IDispatch*>(&number)), VT_I8, L"20:7", ""}, 0);
    Check({_variant_t(static_cast<IDispatch*>(&number)), VT_R8, L"5:7", ""}, 1);
    // outer resolves to the text "inner", which is neither TRUE, FALSE nor a number, hence the
    // mismatch.
    Check({_variant_t(static_cast<IDispatch*>(&outer)), VT_BOOL, nullptr, "", kMismatch}, 2);
    // For a 64-bit target the member's error is not passed on: the row expects the notice "9->20"
    // and the default E_INVALIDARG.
    Check({_variant_t(static_cast<IDispatch*>(&failing)), VT_I8, nullptr, "9->20"}, 3);
}

TEST(Conversion, NothingAndSelfReferringObjectsFailCleanly) {
    // A null object pointer fails with E_INVALIDARG and prints no notice.
    Check({_variant_t(static_cast<IDispatch*>(nullptr)), VT_BSTR, nullptr, ""}, 0);

    // An object whose default member returns itself would recurse forever.
    FakeObject loop;
    loop.m_self_value = &loop;
    _variant_t src(static_cast<IDispatch*>(&loop));
    _variant_t dest;
    // Each call to loop's default member hands back loop with one more reference, so the
    // conversion has to stop on its own and report E_INVALIDARG.
    EXPECT_EQ(VariantChangeType(&dest, &src, 0, VT_BSTR), E_INVALIDARG);
    EXPECT_EQ(loop.m_refc, 2u);  // every intermediate result was released
}

}  // namespace

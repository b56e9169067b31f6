// The clock, date parts, DateAdd and the placeholder functions.
#include <cmath>
#include <regex>

#include "library_harness.h"

namespace {
// Parses with locale 0 and no flags. A parse failure is recorded with EXPECT rather than ASSERT,
// so the test goes on with whatever d then holds.
_variant_t D(const wchar_t* text) {
    DATE d = 0;
    EXPECT_EQ(VarDateFromStr(text, 0, 0, &d), S_OK) << "bad date text in a test";
    return Date(d);
}

// Renders through VariantChangeType with default flags, the form the DateAdd expectations use:
// year/month/day, then hh:mm:ss only when the time part is non-zero. Anything but VT_DATE, or a
// failed conversion (a negative HRESULT), gives a marker that matches no expectation.
std::wstring DateText(const VARIANT& v) {
    _variant_t s;
    if (v.vt != VT_DATE || VariantChangeType(&s, &v, 0, VT_BSTR) < 0) return L"<not a date>";
    return Text(s);
}
}  // namespace

using Dates = Lib;

// Weekday counts 1 for Sunday up to 7 for Saturday. Negative day counts run back from day 0:
// Date(-1) is 1899-12-29, so its year is 1899 and its day 29.
TEST_F(Dates, Parts) {
    _variant_t d = D(L"2020-02-29 13:05:09");
    EXPECT_I8(call(L"Year", {d}), 2020);
    EXPECT_I8(call(L"Month", {d}), 2);
    EXPECT_I8(call(L"Day", {d}), 29);
    EXPECT_I8(call(L"Hour", {d}), 13);
    EXPECT_I8(call(L"Minute", {d}), 5);
    EXPECT_I8(call(L"Second", {d}), 9);
    EXPECT_I8(call(L"Weekday", {d}), 7);                   // Saturday
    EXPECT_I8(call(L"Weekday", {D(L"2000-01-01")}), 7);
    EXPECT_I8(call(L"Weekday", {Date(1)}), 1);             // 1899-12-31, a Sunday
    EXPECT_I8(call(L"Weekday", {D(L"2024-01-01"), 2}), 2);  // a first day of the week is ignored
    EXPECT_I8(call(L"Year", {Date(-1)}), 1899);
    EXPECT_I8(call(L"Day", {Date(-1)}), 29);
}

// Date functions take dates only: nothing is converted.
// Text reads as a date, numbers as a day count, Null gives Null.
TEST_F(Dates, PartsReadTextAndNumbers) {
    EXPECT_I8(call(L"Year", {L"2020/01/02"}), 2020);
    // 43890 is 2020-02-29 as a day count, so the month is 2.
    EXPECT_I8(call(L"Month", {43890}), 2);
    EXPECT_I8(call(L"Day", {_variant_t()}), 30);  // day 0 is 1899-12-30
    // 0.75 of a day is 18 hours.
    EXPECT_I8(call(L"Hour", {0.75}), 18);
    EXPECT_EQ(call(L"Minute", {Null()}).v.vt, VT_NULL);
    // Text that does not parse is a type mismatch, unlike the missing argument below, which is an
    // invalid argument.
    EXPECT_FAILS(call(L"Second", {L"noon"}), DISP_E_TYPEMISMATCH);
    EXPECT_FAILS(call(L"Weekday"), kInvalid);
}

// DateAdd adds to one field and counts on linearly, in both directions:
// whole years are carried out of months; days, hours, minutes and seconds
// run past their field's range.
TEST_F(Dates, DateAdd) {
    // Each row holds the interval, an amount, a start in D's text and the expected result in
    // DateText's form. Counting on: q 1 from 2020-11-30 reaches 2021-02-30, and with 28 days in
    // that February the two extra days land on 2021-03-02. Likewise yyyy 1 from 2020-02-29 reaches
    // 2021-02-29 and so 2021-03-01. The y and w intervals add single days here.
    struct {
        const wchar_t* interval;
        long long n;
        const wchar_t* from;
        const wchar_t* to;
    } cases[] = {
        {L"m", 1, L"2020-01-31", L"2020/03/02"},  // 31 February, counted on
        {L"M", 1, L"2020-01-31", L"2020/03/02"},
        {L"d", 1, L"2020-02-28", L"2020/02/29"},
        {L"yyyy", 1, L"2020-02-29", L"2021/03/01"},
        {L"m", 1, L"2020-12-15", L"2021/01/15"},
        {L"q", 1, L"2020-11-30", L"2021/03/02"},
        {L"ww", 1, L"2020-02-25", L"2020/03/03"},
        {L"d", 100, L"2020-01-01", L"2020/04/10"},
        {L"y", 1, L"2020-01-31", L"2020/02/01"},
        {L"w", 1, L"2020-01-31", L"2020/02/01"},
        {L"h", 2, L"2020-03-01 23:00:00", L"2020/03/02 01:00:00"},
        {L"n", 90, L"2020-01-01 23:00:00", L"2020/01/02 00:30:00"},
        {L"s", 61, L"2020-01-01 23:59:30", L"2020/01/02 00:00:31"},
        {L"d", 1, L"2020-01-01 12:34:56", L"2020/01/02 12:34:56"},
        // Below a field's current value.
        {L"d", -1, L"2020-03-05", L"2020/03/04"},
        {L"d", -5, L"2020-03-01", L"2020/02/25"},
        {L"m", -1, L"2020-01-15", L"2019/12/15"},
        {L"m", -13, L"2020-01-15", L"2018/12/15"},
        {L"m", -1, L"2020-03-31", L"2020/03/02"},
        {L"q", -4, L"2020-05-10", L"2019/05/10"},
        {L"yyyy", -1, L"2020-02-29", L"2019/03/01"},
        {L"h", -25, L"2020-01-02", L"2019/12/31 23:00:00"},
        {L"n", -1, L"2020-01-01", L"2019/12/31 23:59:00"},
        {L"s", -86401, L"2020-01-01", L"2019/12/30 23:59:59"},
        // Month totals above 14 and amounts past 16 bits.
        {L"m", 25, L"2020-01-15", L"2022/02/15"},
        {L"m", 1200, L"2020-06-30", L"2120/06/30"},
        {L"d", 70000, L"2000-01-01", L"2191/08/27"},
        {L"s", 100000, L"2020-01-01", L"2020/01/02 03:46:40"},
        {L"h", 1000000, L"2000-01-01", L"2114/01/29 16:00:00"},
        {L"yyyy", 70000, L"2000-01-01", L"72000/01/01"},
    };
    // An ASSERT inside the loop ends the whole test at the first row whose call fails, so later
    // rows then go unchecked. SCOPED_TRACE names the row index.
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        Call r = call(L"DateAdd", {c.interval, c.n, D(c.from)});
        ASSERT_EQ(r.hr, S_OK);
        EXPECT_EQ(DateText(r.v), c.to);
    }
}

TEST_F(Dates, DateAddDropsMillisecondsAndRefuses) {
    // 12:00:00.4 with nothing added comes back as exactly noon: the fraction of a second is not
    // kept.
    Call r = call(L"DateAdd", {L"d", 0, Date(0.5 + 0.4 / 86400)});
    EXPECT_EQ(r.v.date, 0.5);
    // An amount of 2^62 years still yields a VT_DATE rather than a failure.
    EXPECT_EQ(call(L"DateAdd", {L"yyyy", 1LL << 62, Date(0)}).v.vt, VT_DATE);  // no overflow
    EXPECT_FAILS(call(L"DateAdd", {L"x", 1, Date(1)}), kInvalid);
    EXPECT_FAILS(call(L"DateAdd", {L"mm", 1, Date(1)}), kInvalid);
    // The text is read as 2020-01-01, day 43831, and one day on is 43832.
    EXPECT_EQ(call(L"DateAdd", {L"d", 1, L"2020-01-01"}).v.date, 43832.0);
    // 1.5 rounds half to even, giving 2 days, so day 1 becomes day 3.
    EXPECT_EQ(call(L"DateAdd", {L"d", 1.5, Date(1)}).v.date, 3.0);  // halves to even
    // An interval given as a number rather than as text is refused.
    EXPECT_FAILS(call(L"DateAdd", {1, 1, Date(1)}), kInvalid);
}

// Clock readings are checked for shape, not against a clock.
TEST_F(Dates, Clock) {
    // Date is called with two arguments here and still answers a date.
    Call n = call(L"Now"), d = call(L"Date", {1, 2}), t = call(L"Time");
    ASSERT_EQ(n.v.vt, VT_DATE);
    ASSERT_EQ(d.v.vt, VT_DATE);
    ASSERT_EQ(t.v.vt, VT_DATE);
    EXPECT_EQ(d.v.date, std::floor(d.v.date));
    EXPECT_TRUE(t.v.date >= 0 && t.v.date < 1);
    // Multiplying by 86400 turns the day fraction into seconds, and Now must land within a
    // millisecond of a whole second.
    EXPECT_NEAR(n.v.date * 86400, std::round(n.v.date * 86400), 1e-3);  // whole seconds
    // Now, Date and Time come from separate calls, so the check allows two seconds between Now and
    // Date plus Time.
    EXPECT_NEAR(n.v.date, d.v.date + t.v.date, 2.0 / 86400);
    Call timer = call(L"Timer");
    // Timer is a double of seconds, checked to lie within one day.
    ASSERT_EQ(timer.v.vt, VT_R8);
    EXPECT_TRUE(timer.v.dblVal >= 0 && timer.v.dblVal < 86400);
}

// Function x arguments -> the text of the result (dates as CStr writes
// them), or the failure code.
TEST_F(Dates, ArithmeticAndFormatting) {
    // A null text means the call must fail with hr, which defaults to S_OK for the success rows.
    // DateSerial(2020, 3, 0) is the day before 1 March, 2020/02/29. DateSerial(2020, -1, 31)
    // counts back to November 2019, whose 31st runs on to 2019/12/01. FormatNumber(2.5, 0) gives 3
    // and -2.5 gives -3, so halves go away from zero, unlike in DateAdd.
    struct {
        const wchar_t* fn;
        std::vector<_variant_t> args;
        const wchar_t* text;
        HRESULT hr = S_OK;
    } cases[] = {
        {L"DateSerial", {2020, 2, 29}, L"2020/02/29"},
        {L"DateSerial", {2020, 13, 1}, L"2021/01/01"},
        {L"DateSerial", {2020, 3, 0}, L"2020/02/29"},
        {L"DateSerial", {2020, -1, 31}, L"2019/12/01"},
        {L"DateSerial", {20, 1, 1}, L"2020/01/01"},
        {L"DateSerial", {99, 1, 1}, L"1999/01/01"},
        {L"TimeSerial", {13, 5, 0}, L"13:05:00"},
        {L"TimeSerial", {12, -1, 0}, L"11:59:00"},
        {L"TimeSerial", {0, 0, 90}, L"00:01:30"},
        {L"DateValue", {L"2020/02/29 13:05"}, L"2020/02/29"},
        {L"TimeValue", {L"2020/02/29 13:05"}, L"13:05:00"},
        {L"DateValue", {L"noon"}, nullptr, DISP_E_TYPEMISMATCH},
        {L"DateDiff", {L"d", Date(43831), Date(43891)}, L"60"},
        {L"DateDiff", {L"d", Date(43891), Date(43831)}, L"-60"},
        {L"DateDiff", {L"m", Date(43861), Date(43862)}, L"1"},  // 31 January to 1 February
        {L"DateDiff", {L"yyyy", Date(43830), Date(43831)}, L"1"},
        {L"DateDiff", {L"q", Date(43831), Date(43922)}, L"1"},
        {L"DateDiff", {L"h", Date(43831 + 10.99 / 24), Date(43831 + 11.0 / 24)}, L"1"},
        {L"DateDiff", {L"n", Date(43831), Date(43831.5)}, L"720"},
        {L"DateDiff", {L"s", L"2020/01/01", L"2020/01/01 00:01:00"}, L"60"},
        {L"DateDiff", {L"w", Date(43831), Date(43844)}, L"1"},
        {L"DateDiff", {L"ww", Date(43834), Date(43835)}, L"1"},  // Saturday to Sunday
        {L"DateDiff", {L"ww", Date(43834), Date(43835), 7}, L"0"},  // weeks from Saturday
        {L"DateDiff", {L"x", Date(1), Date(2)}, nullptr, kInvalid},
        {L"DatePart", {L"yyyy", Date(43890)}, L"2020"},
        {L"DatePart", {L"q", Date(43890)}, L"1"},
        {L"DatePart", {L"y", Date(43891)}, L"61"},
        {L"DatePart", {L"w", Date(43890)}, L"7"},
        {L"DatePart", {L"w", Date(43890), 2}, L"6"},
        {L"DatePart", {L"ww", Date(43835)}, L"2"},
        {L"DatePart", {L"ww", L"2021/01/01", 2, 2}, L"53"},  // four-day rule: last week of 2020
        {L"DatePart", {L"ww", L"2021/01/01", 1, 3}, L"52"},  // first full week
        {L"DatePart", {L"n", L"2020/01/01 13:05:07"}, L"5"},
        {L"FormatNumber", {1234567.891}, L"1,234,567.89"},
        {L"FormatNumber", {2.5, 0}, L"3"},
        {L"FormatNumber", {-2.5, 0}, L"-3"},
        {L"FormatNumber", {-0.001}, L"0.00"},
        {L"FormatNumber", {0.5, 2, 0}, L".50"},
        {L"FormatNumber", {-1234.5, 1, -1, -1, 0}, L"(1234.5)"},
        {L"FormatNumber", {L"3"}, L"3.00"},
        {L"FormatNumber", {L"x"}, nullptr, DISP_E_TYPEMISMATCH},
        {L"FormatCurrency", {-1234.5}, L"-$1,234.50"},
        {L"FormatCurrency", {5, 0, -2, -1}, L"$5"},
        {L"FormatCurrency", {-5, 0, -2, -1}, L"($5)"},
        {L"FormatPercent", {0.125}, L"12.50%"},
        {L"FormatPercent", {0.125, 1}, L"12.5%"},
        {L"FormatDateTime", {Date(43890.5)}, L"2020/02/29 12:00:00"},
        {L"FormatDateTime", {Date(43890.5), 1}, L"Saturday, 2020 February 29"},
        {L"FormatDateTime", {Date(43890.5), 2}, L"2020/02/29"},
        {L"FormatDateTime", {Date(43890.5), 3}, L"12:00:00"},
        {L"FormatDateTime", {Date(43890.5), 4}, L"12:00"},
        {L"FormatDateTime", {Date(43890.5), 5}, nullptr, kInvalid},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        Call r = call(c.fn, c.args);
        // Every row, refused or not, must print nothing.
        EXPECT_EQ(r.out, "");
        if (!c.text) {
            EXPECT_FAILS(r, c.hr);
            continue;
        }
        ASSERT_EQ(r.hr, S_OK);
        // The result is rendered through CStr itself, so the expected texts are CStr's forms for
        // dates, times and numbers.
        EXPECT_STR(call(L"CStr", {r.v}), c.text);
    }
}

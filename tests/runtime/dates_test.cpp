/*
 * Checks the day-number form of dates in both directions, through tm_double from struct tm fields
 * and double_tm back. In this form 0 is 1899-12-30 at midnight and the fraction is the time of
 * day. The cases cover weekdays, rounding to the nearest second, proleptic Gregorian years before
 * year 1 and values out of range. The file also checks the SYSTEMTIME conversions, GetLocalTime
 * against localtime_r, and the text shapes VarDateFromStr accepts.
 */
#include "dates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Builds a struct tm from calendar numbers, with tm_year counted from 1900 and tm_mon from 0 as in
// the C library. Every other field is zero.
struct tm Fields(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    struct tm t = {};
    t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d;
    t.tm_hour = h, t.tm_min = mi, t.tm_sec = s;
    return t;
}

void ExpectFields(const struct tm& t, int y, int mo, int d, int h, int mi, int s) {
    EXPECT_EQ(t.tm_year + 1900, y);
    EXPECT_EQ(t.tm_mon + 1, mo);
    EXPECT_EQ(t.tm_mday, d);
    EXPECT_EQ(t.tm_hour, h);
    EXPECT_EQ(t.tm_min, mi);
    EXPECT_EQ(t.tm_sec, s);
}

TEST(Dates, ReferencePoints) {
    struct Row {
        int y, mo, d;
        double value;
        int wday;
    };
    // 1900 is not a leap year here: 1900-01-01 is 2, and 31 January days plus 28 February days put
    // 1900-03-01 at 61. wday counts from 0 for Sunday.
    const Row rows[] = {
        {1899, 12, 30, 0, 6},   {1900, 1, 1, 2, 1},        {2000, 1, 1, 36526, 6},
        {2020, 2, 29, 43890, 6}, {1, 1, 1, -693593, 1},     {9999, 12, 31, 2958465, 5},
        {1900, 3, 1, 61, 4},     {2100, 3, 1, 73110, 1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(tm_double(Fields(r.y, r.mo, r.d)), r.value) << r.y << "-" << r.mo << "-" << r.d;
        struct tm t = double_tm(r.value);
        ExpectFields(t, r.y, r.mo, r.d, 0, 0, 0);
        EXPECT_EQ(t.tm_wday, r.wday) << r.y << "-" << r.mo << "-" << r.d;
        // For these dates double_tm leaves tm_yday and tm_isdst at zero.
        EXPECT_EQ(t.tm_yday, 0);
        EXPECT_EQ(t.tm_isdst, 0);
    }
}

TEST(Dates, LinearAcrossZero) {
    ExpectFields(double_tm(-0.25), 1899, 12, 29, 18, 0, 0);
    ExpectFields(double_tm(-1.5), 1899, 12, 28, 12, 0, 0);
    EXPECT_EQ(tm_double(Fields(1899, 12, 29, 18)), -0.25);
}

TEST(Dates, RoundTripEveryDayFromYearOne) {
    // Every day of years 1 to 9999 with a time that changes from day to day.
    struct tm start = Fields(1, 1, 1);
    long long first = static_cast<long long>(tm_double(start));
    long long last = static_cast<long long>(tm_double(Fields(9999, 12, 31)));
    int failures = 0;
    // Stops after five failures, so an error repeated on every day does not print millions of
    // lines.
    for (long long day = first; day <= last && failures < 5; day++) {
        // The added 86400 and the second modulo keep the seconds non-negative for negative days.
        // For day -1, -7919 becomes 78481.
        int secs = static_cast<int>((day * 7919) % 86400 + 86400) % 86400;
        struct tm t = double_tm(static_cast<double>(day) + secs / 86400.0);
        struct tm back = double_tm(tm_double(t));
        if (back.tm_year != t.tm_year || back.tm_mon != t.tm_mon || back.tm_mday != t.tm_mday ||
            back.tm_hour * 3600 + back.tm_min * 60 + back.tm_sec != secs) {
            ADD_FAILURE() << "day " << day << " second " << secs;
            failures++;
        }
    }
    struct tm t = double_tm(tm_double(Fields(2021, 6, 15, 20, 24, 50)));
    ExpectFields(t, 2021, 6, 15, 20, 24, 50);
}

TEST(Dates, WithinHalfASecondOfMidnightIsTheNextDay) {
    // 86399.6 seconds rounds up to a whole day, giving midnight of 2020-03-01, a Sunday. 86399.4
    // seconds rounds down to 23:59:59.
    ExpectFields(double_tm(43890 + 86399.6 / 86400), 2020, 3, 1, 0, 0, 0);
    ExpectFields(double_tm(43890 + 86399.4 / 86400), 2020, 2, 29, 23, 59, 59);
    EXPECT_EQ(double_tm(43890 + 86399.6 / 86400).tm_wday, 0);  // Sunday
    // A tiny negative value rounds to midnight of day 0 and not to the last second of the day
    // before.
    ExpectFields(double_tm(-1e-9), 1899, 12, 30, 0, 0, 0);
}

TEST(Dates, BeforeYearOneStayProleptic) {
    // Year 0 (1 BC) is a leap year; the day before 0001-01-01 is 0000-12-31.
    ExpectFields(double_tm(-693594), 0, 12, 31, 0, 0, 0);
    for (struct tm t : {Fields(0, 2, 29, 6), Fields(0, 1, 1), Fields(-1, 12, 31, 23, 59, 59), Fields(-400, 3, 1)}) {
        struct tm back = double_tm(tm_double(t));
        ExpectFields(back, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    }
    // 0000-02-29 lies between the two dates, so the gap is two days.
    EXPECT_EQ(tm_double(Fields(0, 3, 1)) - tm_double(Fields(0, 2, 28)), 2);
}

TEST(Dates, ValuesOutOfRangeDoNotCrash) {
    for (double d : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), 1e300, -1e300}) {
        struct tm t = double_tm(d);
        EXPECT_GE(t.tm_mon, 0);
        EXPECT_LE(t.tm_mon, 11);
        EXPECT_GE(t.tm_wday, 0);
    }
    // NaN maps to day 0.
    ExpectFields(double_tm(std::numeric_limits<double>::quiet_NaN()), 1899, 12, 30, 0, 0, 0);
}

TEST(Dates, SystemTime) {
    // SYSTEMTIME fields in order are year, month, day of week, day, hour, minute, second and
    // milliseconds. Day of week and milliseconds are ignored on the way in and recomputed on the
    // way back.
    SYSTEMTIME st = {2020, 2, 3 /* ignored */, 29, 13, 5, 7, 999 /* ignored */};
    double v = 0;
    // 1 is TRUE, success.
    EXPECT_EQ(SystemTimeToVariantTime(&st, &v), 1);
    EXPECT_DOUBLE_EQ(v, 43890 + (13 * 3600 + 5 * 60 + 7) / 86400.0);

    SYSTEMTIME back = {};
    EXPECT_EQ(VariantTimeToSystemTime(v, &back), 1);
    EXPECT_EQ(back.wYear, 2020);
    EXPECT_EQ(back.wMonth, 2);
    EXPECT_EQ(back.wDay, 29);
    EXPECT_EQ(back.wDayOfWeek, 6);
    EXPECT_EQ(back.wHour, 13);
    EXPECT_EQ(back.wMinute, 5);
    EXPECT_EQ(back.wSecond, 7);
    EXPECT_EQ(back.wMilliseconds, 0);
}

TEST(Dates, LocalTimeIsNow) {
    // now is read before GetLocalTime, so the clock reading may be up to two seconds ahead but not
    // behind.
    time_t now = time(nullptr);
    SYSTEMTIME st;
    GetLocalTime(&st);
    struct tm t;
    localtime_r(&now, &t);
    EXPECT_EQ(st.wYear, t.tm_year + 1900);
    EXPECT_EQ(st.wDayOfWeek, t.tm_wday);
    EXPECT_LT(st.wMilliseconds, 1000);
    EXPECT_LT(st.wHour, 24);
    int diff = (st.wHour * 3600 + st.wMinute * 60 + st.wSecond) - (t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec);
    EXPECT_TRUE(diff >= 0 && diff <= 2) << diff;
}

TEST(DateParse, Formats) {
    struct Row {
        const wchar_t* text;
        double value;
    };
    // 47100 seconds is 13:05 and 47107 is 13:05:07. These rows accept a year-first date with / or
    // -, optionally followed by hours and minutes with or without seconds, or a time with seconds
    // alone. Anything after a complete form is ignored.
    const Row rows[] = {
        {L"2020/02/29", 43890},
        {L"2020-2-29 13:05", 43890 + 47100 / 86400.0},
        {L"2020/02/29 13:05:07", 43890 + 47107 / 86400.0},
        {L"2020-02-29 13:05:07", 43890 + 47107 / 86400.0},
        {L"2020/02/29 13:05", 43890 + 47100 / 86400.0},
        {L"13:05:00", 47100 / 86400.0},
        {L"2020/02/29xyz", 43890},           // the rest is ignored
        {L"2020/02/29 13:05:xx", 43890 + 47100 / 86400.0},
        {L"1899/12/30", 0},
    };
    for (const Row& r : rows) {
        DATE d = -1;
        EXPECT_EQ(VarDateFromStr(r.text, 0, 0, &d), S_OK) << r.text;
        EXPECT_DOUBLE_EQ(d, r.value) << r.text;
    }
}

TEST(DateParse, RefusesOtherTextAndLeavesTheResult) {
    // A time without seconds is refused, although a date followed by such a time is accepted. A
    // null pointer is refused too, and d must keep 123 each time.
    for (const wchar_t* text : {L"29.02.2020", L"", L"noon", L"13:05", static_cast<const wchar_t*>(nullptr)}) {
        DATE d = 123;
        EXPECT_EQ(VarDateFromStr(text, 0, 0, &d), E_INVALIDARG) << (text ? text : L"(null)");
        EXPECT_EQ(d, 123);
    }
}

TEST(DateParse, TimeReadsBack) {
    DATE d = 0;
    ASSERT_EQ(VarDateFromStr(L"20:24:50", 0, 0, &d), S_OK);
    struct tm t = double_tm(d);
    EXPECT_EQ(t.tm_hour, 20);
    EXPECT_EQ(t.tm_min, 24);
    EXPECT_EQ(t.tm_sec, 50);
}

}  // namespace

// Date values and calendar fields. Day numbers count from 0000-03-01 of the
// proleptic Gregorian calendar with years starting in March, which puts the
// leap day at the end of the year; 1899-12-30 (date value 0) is day 693899.
#include "dates.h"

#include <sys/time.h>

#include <cmath>

namespace {

constexpr long long kEpochDay = 693899;  // day number of 1899-12-30
constexpr double kSecondsPerDay = 86400.0;

// Beyond this many days from the epoch (about 270 million years) a value is
// clamped, so that the day number and the year stay in range.
constexpr double kMaxDays = 1e11;

// Division and remainder rounding toward minus infinity. For the dates of
// years from 1 on they equal the truncating ones; before year 1 they keep
// the calendar proleptic (year 0 is 1 BC) instead of bending it.
long long floor_div(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
long long floor_mod(long long a, long long b) { return a - floor_div(a, b) * b; }

}  // namespace

double tm_double(struct tm t) {
    long long y = t.tm_year + 1900LL;
    long long m = t.tm_mon + 1LL;
    if (m <= 2) y -= 1, m += 12;  // years start in March
    long long days = 365 * y + floor_div(y, 4) - floor_div(y, 100) + floor_div(y, 400) +
                     (153 * (m - 3) + 2) / 5 + t.tm_mday - 1;
    long long seconds = t.tm_hour * 3600LL + t.tm_min * 60LL + t.tm_sec;
    return static_cast<double>(seconds) / kSecondsPerDay + static_cast<double>(days - kEpochDay);
}

struct tm double_tm(double d) {
    if (std::isnan(d)) d = 0;
    d = std::fmax(-kMaxDays, std::fmin(kMaxDays, d));
    double a = d + static_cast<double>(kEpochDay);
    double whole = std::floor(a);
    long long n = static_cast<long long>(whole);
    long long seconds = std::llround((a - whole) * kSecondsPerDay);
    if (seconds >= 86400) {  // within half a second of midnight: the next day begins
        seconds = 0;
        n += 1;
    }

    long long q400 = floor_div(n, 146097);
    long long r = floor_mod(n, 146097);
    long long q100 = r / 36524;
    if (q100 > 3) q100 = 3;
    r -= 36524 * q100;
    long long q4 = r / 1461;
    r %= 1461;
    long long q1 = r / 365;
    if (q1 > 3) q1 = 3;
    r -= 365 * q1;
    long long year = 400 * q400 + 100 * q100 + 4 * q4 + q1;
    long long month = (5 * r + 2) / 153 + 3;  // 3 (March) to 14 (February)
    long long day = r - (153 * (month - 3) + 2) / 5 + 1;
    if (month > 12) month -= 12, year += 1;

    struct tm t = {};
    t.tm_year = static_cast<int>(year - 1900);
    t.tm_mon = static_cast<int>(month - 1);
    t.tm_mday = static_cast<int>(day);
    t.tm_hour = static_cast<int>(seconds / 3600);
    t.tm_min = static_cast<int>(seconds % 3600 / 60);
    t.tm_sec = static_cast<int>(seconds % 60);
    t.tm_wday = static_cast<int>(floor_mod(n + 3, 7));  // day 693899 was a Saturday
    return t;
}

INT SystemTimeToVariantTime(LPSYSTEMTIME lpSystemTime, DOUBLE* pvtime) {
    struct tm t = {};
    t.tm_year = lpSystemTime->wYear - 1900;
    t.tm_mon = lpSystemTime->wMonth - 1;
    t.tm_mday = lpSystemTime->wDay;
    t.tm_hour = lpSystemTime->wHour;
    t.tm_min = lpSystemTime->wMinute;
    t.tm_sec = lpSystemTime->wSecond;
    *pvtime = tm_double(t);
    return 1;
}

INT VariantTimeToSystemTime(DOUBLE vtime, LPSYSTEMTIME lpSystemTime) {
    struct tm t = double_tm(vtime);
    lpSystemTime->wYear = static_cast<WORD>(t.tm_year + 1900);
    lpSystemTime->wMonth = static_cast<WORD>(t.tm_mon + 1);
    lpSystemTime->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    lpSystemTime->wDay = static_cast<WORD>(t.tm_mday);
    lpSystemTime->wHour = static_cast<WORD>(t.tm_hour);
    lpSystemTime->wMinute = static_cast<WORD>(t.tm_min);
    lpSystemTime->wSecond = static_cast<WORD>(t.tm_sec);
    lpSystemTime->wMilliseconds = 0;
    return 1;
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm t;
    localtime_r(&tv.tv_sec, &t);
    lpSystemTime->wYear = static_cast<WORD>(t.tm_year + 1900);
    lpSystemTime->wMonth = static_cast<WORD>(t.tm_mon + 1);
    lpSystemTime->wDay = static_cast<WORD>(t.tm_mday);
    lpSystemTime->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    lpSystemTime->wHour = static_cast<WORD>(t.tm_hour);
    lpSystemTime->wMinute = static_cast<WORD>(t.tm_min);
    lpSystemTime->wSecond = static_cast<WORD>(t.tm_sec);
    lpSystemTime->wMilliseconds = static_cast<WORD>(tv.tv_usec / 1000);
}

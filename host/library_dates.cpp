// The clock (Now, Date, Time, Timer), the date parts and DateAdd. Date
// functions take VT_DATE values only; nothing is converted.
#include <cmath>
#include <cwchar>

#include "library.h"

using namespace vbs;

namespace {

typedef __int128 wide;  // DateAdd's arithmetic: any 64-bit amount, no overflow

wide floor_div(wide a, wide b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The date value of year y, month m (1-12), day d (counted on linearly from
// the first of the month) and secs seconds (counted on linearly from
// midnight). The calendar rule is the one of the date conversions (years
// start in March), with floor division so that it also holds below year 1.
double linear_date(wide y, wide m, wide d, wide secs) {
    if (m <= 2) y -= 1, m += 12;
    wide days = 365 * y + floor_div(y, 4) - floor_div(y, 100) + floor_div(y, 400) +
                (153 * (m - 3) + 2) / 5 + d - 1;
    days += floor_div(secs, 86400);
    secs -= floor_div(secs, 86400) * 86400;
    return static_cast<double>(secs) / 86400.0 + static_cast<double>(days) - 693899.0;
}

double now() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    double d = 0;
    SystemTimeToVariantTime(&st, &d);  // milliseconds are dropped
    return d;
}

// The argument broken into calendar fields; false when it is not a date.
bool date_arg(const DISPPARAMS* dp, UINT n, SYSTEMTIME* st) {
    const VARIANT* v = arg(dp, n);
    if (v->vt != VT_DATE) return false;
    VariantTimeToSystemTime(v->date, st);
    return true;
}

}  // namespace

VBS_HANDLER(Now) {
    put_date(result, now());
    return S_OK;
}

VBS_HANDLER(Date) {
    put_date(result, std::floor(now()));
    return S_OK;
}

VBS_HANDLER(Time) {
    double d = now();
    put_date(result, d - std::floor(d));
    return S_OK;
}

VBS_HANDLER(Timer) {
    SYSTEMTIME st;
    GetLocalTime(&st);
    put_r8(result, st.wHour * 3600.0 + st.wMinute * 60.0 + st.wSecond + st.wMilliseconds / 1000.0);
    return S_OK;
}

// Further arguments (such as a first day of the week) are ignored.
#define DATE_PART(name, field)                           \
    VBS_HANDLER(name) {                                  \
        SYSTEMTIME st;                                   \
        if (!date_arg(dp, 1, &st)) return E_INVALIDARG;  \
        put_i8(result, field);                           \
        return S_OK;                                     \
    }
DATE_PART(Year, st.wYear)
DATE_PART(Month, st.wMonth)
DATE_PART(Day, st.wDay)
DATE_PART(Hour, st.wHour)
DATE_PART(Minute, st.wMinute)
DATE_PART(Second, st.wSecond)
DATE_PART(Weekday, st.wDayOfWeek + 1)  // 1 = Sunday ... 7 = Saturday
#undef DATE_PART

// DateAdd(interval, n, date): adds n to one calendar field and counts on
// linearly: whole years are carried out of months, and days, hours, minutes
// and seconds run past their field's range in both directions (31 January
// plus one month is 31 February, that is 2 March). Milliseconds are lost.
VBS_HANDLER(DateAdd) {
    const VARIANT *iv = arg(dp, 1), *nv = arg(dp, 2);
    SYSTEMTIME st;
    if (iv->vt != VT_BSTR || nv->vt != VT_I8 || !date_arg(dp, 3, &st)) return E_INVALIDARG;
    const wchar_t* interval = text(iv);
    wide n = nv->llVal;
    wide year = st.wYear, month = st.wMonth - 1, day = st.wDay;
    wide secs = st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
    if (!wcscasecmp(interval, L"yyyy"))
        year += n;
    else if (!wcscasecmp(interval, L"q"))
        month += 3 * n;
    else if (!wcscasecmp(interval, L"m"))
        month += n;
    else if (!wcscasecmp(interval, L"y") || !wcscasecmp(interval, L"d") ||
             !wcscasecmp(interval, L"w"))
        day += n;
    else if (!wcscasecmp(interval, L"ww"))
        day += 7 * n;
    else if (!wcscasecmp(interval, L"h"))
        secs += 3600 * n;
    else if (!wcscasecmp(interval, L"n"))
        secs += 60 * n;
    else if (!wcscasecmp(interval, L"s"))
        secs += n;
    else
        return E_INVALIDARG;
    year += floor_div(month, 12);
    month -= floor_div(month, 12) * 12;
    put_date(result, linear_date(year, month + 1, day, secs));
    return S_OK;
}

namespace {

const wchar_t* const kMonths[] = {L"January", L"February", L"March",     L"April",
                                  L"May",     L"June",     L"July",      L"August",
                                  L"September", L"October", L"November", L"December"};
const wchar_t* const kWeekdays[] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                    L"Thursday", L"Friday", L"Saturday"};

// The name, or its first three letters when abbreviate (a Boolean or a
// number, default False) is true.
HRESULT put_name(VARIANT* result, const wchar_t* name, const VARIANT* abbreviate) {
    bool shortened = false;
    if (!missing(abbreviate)) {
        _variant_t b;
        HRESULT hr = VariantChangeType(&b, abbreviate, 0, VT_BOOL);
        if (hr < 0) return hr;
        shortened = b.boolVal == VARIANT_TRUE;
    }
    put_bstr(result, name, shortened ? 3 : wcslen(name));
    return S_OK;
}

}  // namespace

// MonthName(month[, abbreviate]): month 1-12.
VBS_HANDLER(MonthName) {
    VBS_ARGS("nx");
    const VARIANT* m = arg(dp, 1);
    if (m->vt != VT_I8 || m->llVal < 1 || m->llVal > 12) return E_INVALIDARG;
    return put_name(result, kMonths[m->llVal - 1], arg(dp, 2));
}

// WeekdayName(day[, abbreviate[, firstdayofweek]]): day 1-7 counted from
// the first day of the week (1 = Sunday, the default; 0, the system's
// choice, is Sunday too).
VBS_HANDLER(WeekdayName) {
    VBS_ARGS("nxn");
    const VARIANT* d = arg(dp, 1);
    long long first;
    if (d->vt != VT_I8 || d->llVal < 1 || d->llVal > 7 || !opt_i8(arg(dp, 3), 1, &first) || first < 0 ||
        first > 7)
        return E_INVALIDARG;
    if (first == 0) first = 1;
    return put_name(result, kWeekdays[(d->llVal - 1 + first - 1) % 7], arg(dp, 2));
}

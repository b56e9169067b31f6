// The clock (Now, Date, Time, Timer), the date parts, DateAdd and the names
// of months and weekdays. A date argument may also be text (read as a date)
// or a number (a day count); Null gives Null.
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
        VBS_ARGS("d");                                   \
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
    VBS_ARGS("snd");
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

// DateSerial(year, month, day): parts outside their range carry into the
// next larger unit (month 13 is January of the next year, day 0 the last
// day of the month before). Years 0-29 mean 2000-2029, 30-99 1930-1999.
VBS_HANDLER(DateSerial) {
    VBS_ARGS("nnn");
    const VARIANT *y = arg(dp, 1), *m = arg(dp, 2), *d = arg(dp, 3);
    if (y->vt != VT_I8 || m->vt != VT_I8 || d->vt != VT_I8) return E_INVALIDARG;
    wide year = y->llVal, month = static_cast<wide>(m->llVal) - 1;
    if (year >= 0 && year < 30) year += 2000;
    else if (year >= 30 && year < 100) year += 1900;
    year += floor_div(month, 12);
    month -= floor_div(month, 12) * 12;
    put_date(result, linear_date(year, month + 1, d->llVal, 0));
    return S_OK;
}

// TimeSerial(hour, minute, second): the time of day, carried the same way
// (minute -1 is 23:59 of the day before).
VBS_HANDLER(TimeSerial) {
    VBS_ARGS("nnn");
    const VARIANT *h = arg(dp, 1), *m = arg(dp, 2), *s = arg(dp, 3);
    if (h->vt != VT_I8 || m->vt != VT_I8 || s->vt != VT_I8) return E_INVALIDARG;
    wide secs = static_cast<wide>(h->llVal) * 3600 + static_cast<wide>(m->llVal) * 60 + s->llVal;
    put_date(result, static_cast<double>(secs) / 86400.0);
    return S_OK;
}

// DateValue and TimeValue: the date part and the time part of a date (text
// is read as a date).
VBS_HANDLER(DateValue) {
    VBS_ARGS("d");
    const VARIANT* d = arg(dp, 1);
    if (d->vt != VT_DATE) return E_INVALIDARG;
    put_date(result, std::floor(d->date));
    return S_OK;
}

VBS_HANDLER(TimeValue) {
    VBS_ARGS("d");
    const VARIANT* d = arg(dp, 1);
    if (d->vt != VT_DATE) return E_INVALIDARG;
    put_date(result, d->date - std::floor(d->date));
    return S_OK;
}

namespace {

// A date broken into what DatePart and DateDiff count.
struct Parts {
    SYSTEMTIME st;
    long long day;   // the day number (serial rounded down)
    long long secs;  // whole seconds since 1899-12-30 00:00:00
};

Parts parts_of(double d) {
    Parts p;
    VariantTimeToSystemTime(d, &p.st);
    p.secs = std::llround(d * 86400.0);
    p.day = static_cast<long long>(std::floor(static_cast<double>(p.secs) / 86400.0));
    return p;
}

// The weekday 1-7 counted from the first day of the week (1 = Sunday).
long long weekday_from(const Parts& p, long long first) { return (p.st.wDayOfWeek + 1 - first + 7) % 7 + 1; }

long long day_of_year(const Parts& p) {
    return p.day - static_cast<long long>(linear_date(p.st.wYear, 1, 1, 0)) + 1;
}

// The week of the year: week 1 holds 1 January (rule 1), or is the first
// with four days of the new year (rule 2), or the first full week (rule 3).
// Days before week 1 belong to the last week of the year before.
long long week_of_year(const Parts& p, long long first, long long rule) {
    Parts jan1 = parts_of(linear_date(p.st.wYear, 1, 1, 0));
    long long r = weekday_from(jan1, first) - 1;  // days of that week before 1 January
    long long start = rule == 2 ? (r <= 3 ? -r : 7 - r) : rule == 3 ? (7 - r) % 7 : -r;
    long long doy = day_of_year(p) - 1;
    if (doy < start) return week_of_year(parts_of(linear_date(p.st.wYear - 1, 12, 31, 0)), first, rule);
    return (doy - start) / 7 + 1;
}

// The first day of the week argument: 1-7, 0 (the system's) and missing
// are Sunday.
bool first_day(const VARIANT* v, long long* out) {
    if (!opt_i8(v, 1, out) || *out < 0 || *out > 7) return false;
    if (*out == 0) *out = 1;
    return true;
}

}  // namespace

// DatePart(interval, date[, firstdayofweek[, firstweekofyear]]).
VBS_HANDLER(DatePart) {
    VBS_ARGS("sdnn");
    const VARIANT *iv = arg(dp, 1), *dv = arg(dp, 2);
    long long first, rule;
    if (iv->vt != VT_BSTR || dv->vt != VT_DATE || !first_day(arg(dp, 3), &first) ||
        !opt_i8(arg(dp, 4), 1, &rule) || rule < 0 || rule > 3)
        return E_INVALIDARG;
    if (rule == 0) rule = 1;
    const wchar_t* interval = text(iv);
    Parts p = parts_of(dv->date);
    long long v;
    if (!wcscasecmp(interval, L"yyyy")) v = p.st.wYear;
    else if (!wcscasecmp(interval, L"q")) v = (p.st.wMonth - 1) / 3 + 1;
    else if (!wcscasecmp(interval, L"m")) v = p.st.wMonth;
    else if (!wcscasecmp(interval, L"y")) v = day_of_year(p);
    else if (!wcscasecmp(interval, L"d")) v = p.st.wDay;
    else if (!wcscasecmp(interval, L"w")) v = weekday_from(p, first);
    else if (!wcscasecmp(interval, L"ww")) v = week_of_year(p, first, rule);
    else if (!wcscasecmp(interval, L"h")) v = p.st.wHour;
    else if (!wcscasecmp(interval, L"n")) v = p.st.wMinute;
    else if (!wcscasecmp(interval, L"s")) v = p.st.wSecond;
    else return E_INVALIDARG;
    put_i8(result, v);
    return S_OK;
}

// DateDiff(interval, date1, date2[, firstdayofweek]): how many boundaries
// of the interval lie between the two dates (negative when date2 is
// earlier): calendar years, quarters, months, days, weeks that start on the
// first day of the week ("ww"), whole seven-day spans ("w"), hours, minutes
// and seconds.
VBS_HANDLER(DateDiff) {
    VBS_ARGS("sddn");
    const VARIANT *iv = arg(dp, 1), *av = arg(dp, 2), *bv = arg(dp, 3);
    long long first;
    if (iv->vt != VT_BSTR || av->vt != VT_DATE || bv->vt != VT_DATE || !first_day(arg(dp, 4), &first))
        return E_INVALIDARG;
    const wchar_t* interval = text(iv);
    Parts a = parts_of(av->date), b = parts_of(bv->date);
    auto floor_by = [](long long x, long long k) { return static_cast<long long>(floor_div(x, k)); };
    long long v;
    if (!wcscasecmp(interval, L"yyyy")) v = b.st.wYear - a.st.wYear;
    else if (!wcscasecmp(interval, L"q"))
        v = (b.st.wYear * 4LL + (b.st.wMonth - 1) / 3) - (a.st.wYear * 4LL + (a.st.wMonth - 1) / 3);
    else if (!wcscasecmp(interval, L"m")) v = (b.st.wYear * 12LL + b.st.wMonth) - (a.st.wYear * 12LL + a.st.wMonth);
    else if (!wcscasecmp(interval, L"y") || !wcscasecmp(interval, L"d")) v = b.day - a.day;
    else if (!wcscasecmp(interval, L"w")) v = (b.day - a.day) / 7;
    else if (!wcscasecmp(interval, L"ww"))
        v = ((b.day - weekday_from(b, first)) - (a.day - weekday_from(a, first))) / 7;
    else if (!wcscasecmp(interval, L"h")) v = floor_by(b.secs, 3600) - floor_by(a.secs, 3600);
    else if (!wcscasecmp(interval, L"n")) v = floor_by(b.secs, 60) - floor_by(a.secs, 60);
    else if (!wcscasecmp(interval, L"s")) v = b.secs - a.secs;
    else return E_INVALIDARG;
    put_i8(result, v);
    return S_OK;
}

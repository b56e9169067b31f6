// Date values: days since 1899-12-30 00:00:00 in the proleptic Gregorian
// calendar, local wall-clock time, the fraction being the time of day. The
// scale is linear across zero (-0.25 is 1899-12-29 18:00:00).
#pragma once

#include <ctime>

#include "types.h"

// Calendar fields (tm_year, tm_mon, tm_mday, tm_hour, tm_min, tm_sec) to a date value.
double tm_double(struct tm t);
// A date value to calendar fields, rounded to the nearest second, with tm_wday set.
struct tm double_tm(double d);

INT SystemTimeToVariantTime(LPSYSTEMTIME lpSystemTime, DOUBLE* pvtime);
INT VariantTimeToSystemTime(DOUBLE vtime, LPSYSTEMTIME lpSystemTime);
// The current local time, with milliseconds.
void GetLocalTime(LPSYSTEMTIME lpSystemTime);

// Reads "Y/m/d[ H:M[:S]]", "Y-m-d[ H:M[:S]]" or "H:M:S" from the start of the
// text; what follows is ignored. E_INVALIDARG when none matches, and
// pdateOut is then not written. lcid and dwFlags are ignored.
HRESULT VarDateFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, DATE* pdateOut);

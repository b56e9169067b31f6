// Date values and calendar fields.
#include "dates.h"

double tm_double(struct tm) { return 0; }
struct tm double_tm(double) { return tm{}; }
INT SystemTimeToVariantTime(LPSYSTEMTIME, DOUBLE* pvtime) { *pvtime = 0; return 1; }
INT VariantTimeToSystemTime(DOUBLE, LPSYSTEMTIME lpSystemTime) { *lpSystemTime = SYSTEMTIME{}; return 1; }
void GetLocalTime(LPSYSTEMTIME lpSystemTime) { *lpSystemTime = SYSTEMTIME{}; }

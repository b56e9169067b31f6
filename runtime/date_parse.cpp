// The textual date parser.
#include <ctime>

#include "dates.h"
#include "utf8.h"

HRESULT VarDateFromStr(LPCOLESTR strIn, LCID, ULONG, DATE* pdateOut) {
    char text[256];
    wchar_utf8(text, sizeof text, strIn ? strIn : L"");  // longer text is cut

    // Tried in order; the first that matches the beginning of the text wins.
    // Fields a format does not mention stay 0, so a date alone is midnight.
    static const char* const kDateFormats[] = {
        "%Y/%m/%d %H:%M:%S", "%Y/%m/%d %H:%M", "%Y/%m/%d",
        "%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M", "%Y-%m-%d",
    };
    struct tm t = {};
    for (const char* format : kDateFormats) {
        if (strptime(text, format, &t)) {
            *pdateOut = tm_double(t);
            return S_OK;
        }
    }
    if (strptime(text, "%H:%M:%S", &t)) {  // a time alone lies on 1899-12-30
        t.tm_year = -1;
        t.tm_mon = 11;
        t.tm_mday = 30;
        *pdateOut = tm_double(t);
        return S_OK;
    }
    return E_INVALIDARG;
}

// Functions that exist by name but implement nothing: each prints the
// unimplemented notice and fails with E_NOTIMPL.
#include "library.h"

#define PLACEHOLDER(name)                  \
    VBS_HANDLER(name) {                    \
        IMPLEMENT_HERE("vb" #name);        \
        return E_NOTIMPL;                  \
    }
PLACEHOLDER(DateDiff)
PLACEHOLDER(DatePart)
PLACEHOLDER(DateSerial)
PLACEHOLDER(DateValue)
PLACEHOLDER(TimeSerial)
PLACEHOLDER(TimeValue)
PLACEHOLDER(FormatCurrency)
PLACEHOLDER(FormatDateTime)
PLACEHOLDER(FormatNumber)
PLACEHOLDER(FormatPercent)
#undef PLACEHOLDER

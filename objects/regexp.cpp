// Wisp.RegExp: not built yet.
#include "wispobjects.h"

IDispatch* NewRegExp() { return nullptr; }

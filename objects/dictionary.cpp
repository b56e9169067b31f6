// Wisp.Dictionary: not built yet.
#include "wispobjects.h"

IDispatch* NewDictionary() { return nullptr; }

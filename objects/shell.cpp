// Wisp.Shell: not built yet.
#include "wispobjects.h"

IDispatch* NewShell() { return nullptr; }

// Wisp.FileSystem: not built yet.
#include "wispobjects.h"

IDispatch* NewFileSystem() { return nullptr; }

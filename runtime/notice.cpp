// The unimplemented notice, in its four forms.
#include "notice.h"

#include <cwchar>

void ImplementHere(const char* op, const char* file, int line) {
    wprintf(L"###%s: Implement here '%s' line %d.\n", op, file, line);
}

void ImplementHere(const char* op, const char* file, int line, int vt) {
    wprintf(L"###%s: Implement here '%s' line %d. (vt:%d)\n", op, file, line, vt);
}

void ImplementHere(const char* op, const char* file, int line, int vtFrom, int vtTo) {
    wprintf(L"###%s: Implement here '%s' line %d. (vt:%d->%d)\n", op, file, line, vtFrom, vtTo);
}

void ImplementHere(const char* op, const char* file, int line, const wchar_t* name) {
    wprintf(L"###%s: Implement here '%s' line %d. (%ls)\n", op, file, line, name ? name : L"");
}

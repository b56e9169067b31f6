// The unimplemented notice, in its four forms.
#include "notice.h"

#include <cwchar>

#include "console.h"

// Each form writes one line to standard output.
void ImplementHere(const char* op, const char* file, int line) {
    console_printf(stdout, L"###%s: Implement here '%s' line %d.\n", op, file, line);
}

void ImplementHere(const char* op, const char* file, int line, int vt) {
    console_printf(stdout, L"###%s: Implement here '%s' line %d. (vt:%d)\n", op, file, line, vt);
}

// Both variant tags print as plain decimal numbers, in the order given.
void ImplementHere(const char* op, const char* file, int line, int vtFrom, int vtTo) {
    console_printf(stdout, L"###%s: Implement here '%s' line %d. (vt:%d->%d)\n", op, file, line, vtFrom, vtTo);
}

// A null name prints as empty parentheses, so %ls never receives null.
void ImplementHere(const char* op, const char* file, int line, const wchar_t* name) {
    console_printf(stdout, L"###%s: Implement here '%s' line %d. (%ls)\n", op, file, line, name ? name : L"");
}

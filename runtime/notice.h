// The unimplemented notice: one line on standard output, printed with the
// wide-character formatted print, by operations that meet a case nobody
// implemented. The operation then fails with its own code.
//
//   IMPLEMENT_HERE("VarAdd", left.vt, right.vt);  // ... line 12. (vt:8->20)
//   IMPLEMENT_HERE("VarNot", v.vt);              // ... line 12. (vt:8)
//   IMPLEMENT_HERE("GetIDsOfNames", name);       // ... line 12. (name)
//   IMPLEMENT_HERE("CLSIDFromString");           // ... line 12.
//
// The macro passes the base name of the current source file and the line;
// call ImplementHere directly to report a different source name.
#pragma once

#include "types.h"

void ImplementHere(const char* op, const char* file, int line);
void ImplementHere(const char* op, const char* file, int line, int vt);
void ImplementHere(const char* op, const char* file, int line, int vtFrom, int vtTo);
void ImplementHere(const char* op, const char* file, int line, const wchar_t* name);

constexpr const char* SourceBaseName(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; p++)
        if (*p == '/') base = p + 1;
    return base;
}

#define IMPLEMENT_HERE(op, ...) ImplementHere(op, SourceBaseName(__FILE__), __LINE__, ##__VA_ARGS__)

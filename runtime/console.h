// Text leaving the process on the standard streams. It is encoded to UTF-8
// by the system's own codec and written as bytes: the C library's wide
// streams depend on the locale, stop at the first character it cannot
// encode, and (in glibc) issue one system call per sixteen bytes. Each call
// writes its text whole and flushes, so output appears at once and in
// order, and lines written by concurrent threads never interleave.
#pragma once

#include <cstdio>

// The text up to its first zero character.
void console_write(FILE* stream, const wchar_t* text);
// Formatted as swprintf formats it.
void console_printf(FILE* stream, const wchar_t* format, ...);

// While a sink is set, console text goes to it (already encoded, whole)
// instead of being written to the stream: a server routes its lines through
// a buffer that never makes a worker wait on a slow console. Null restores
// direct writes. May be called while other threads write.
typedef void (*console_sink_t)(FILE* stream, const char* bytes, size_t len);
void console_set_sink(console_sink_t sink);

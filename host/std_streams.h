// The sources and sinks of the host's standard streams (WScript.StdIn,
// StdOut, StdErr), each a TextStream over one of them.
#pragma once
#include <cstdio>

#include "text_stream.h"

// A standard stream as a source (a C stream read as it comes).
class FileSource : public ByteSource {
public:
    explicit FileSource(FILE* f) : m_f(f) {}
    size_t read(char* buf, size_t n) override;

private:
    FILE* m_f;
};

// Standard output or standard error: the console's own path, so that what a
// stream writes stays in order with WScript.Echo and the notices.
class ConsoleSink : public ByteSink {
public:
    explicit ConsoleSink(FILE* stream) : m_stream(stream) {}
    void write(const char* bytes, size_t n) override;
    void write_text(const wchar_t* text) override;

private:
    FILE* m_stream;
};

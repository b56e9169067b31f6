// Standard input read as it comes; standard output and error written through
// the console.
#include "std_streams.h"

#include <unistd.h>

#include <cerrno>

size_t FileSource::read(char* buf, size_t n) {
    // The descriptor itself: a terminal hands over each line as it is
    // typed, where a buffered read would wait for a whole buffer.
    for (;;) {
        ssize_t got = ::read(fileno(m_f), buf, n);
        if (got >= 0) return static_cast<size_t>(got);
        if (errno != EINTR) return 0;
    }
}

void ConsoleSink::write(const char* bytes, size_t n) {
    flockfile(m_stream);
    fwrite(bytes, 1, n, m_stream);
    fflush(m_stream);
    funlockfile(m_stream);
}

void ConsoleSink::write_text(const wchar_t* text) { console_write(m_stream, text); }

// Console output: wide text to UTF-8 bytes, one locked write and flush per call.
#include "console.h"

#include <atomic>
#include <cstdarg>
#include <cwchar>
#include <string>
#include <vector>

#include "utf8.h"

namespace {
std::atomic<console_sink_t> g_sink{nullptr};
}

void console_set_sink(console_sink_t sink) { g_sink.store(sink); }

void console_write(FILE* stream, const wchar_t* text) {
    char small[512];
    std::string large;
    size_t need = wchar_utf8(nullptr, 0, text);  // bytes plus one
    char* bytes = small;
    if (need > sizeof small) {
        large.resize(need);
        bytes = &large[0];
    }
    size_t n = wchar_utf8(bytes, need, text);
    if (console_sink_t sink = g_sink.load()) {
        if (n > 1) sink(stream, bytes, n - 1);
        return;
    }
    flockfile(stream);
    if (n > 1) fwrite(bytes, 1, n - 1, stream);
    fflush(stream);
    funlockfile(stream);
}

void console_printf(FILE* stream, const wchar_t* format, ...) {
    wchar_t small[256];
    std::vector<wchar_t> large;
    wchar_t* text = small;
    size_t size = sizeof small / sizeof small[0];
    for (;;) {
        va_list ap;
        va_start(ap, format);
        int n = vswprintf(text, size, format, ap);
        va_end(ap);
        if (n >= 0) break;
        // Too small, or a narrow argument that does not decode: grow a few
        // times, then write nothing rather than a cut line.
        if (size >= (1u << 24)) return;
        size *= 8;
        large.assign(size, 0);
        text = large.data();
    }
    console_write(stream, text);
}

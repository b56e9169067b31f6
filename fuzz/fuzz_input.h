// What every fuzz entry point shares: turning the fuzzer's bytes into the
// wide text the system works on, and a check that stays on in every build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// An invariant broken: prints where and aborts, so that libFuzzer records the
// input and the replay test fails. Unlike assert it survives NDEBUG builds.
#define FUZZ_CHECK(cond)                                                             \
    do {                                                                             \
        if (!(cond)) {                                                               \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, \
                         #cond);                                                     \
            std::abort();                                                            \
        }                                                                            \
    } while (0)

// Text enters the system as UTF-8. Valid UTF-8 is decoded as wisp decodes a
// script (CR LF becomes LF, a lone CR stays and ends a line); bytes that are not valid UTF-8 are taken one
// character each, so that every input still reaches the code under test. The
// text ends at the first zero byte, as a NUL-terminated source does.
std::wstring fuzz_text(const uint8_t* data, size_t size);

// The bytes as a NUL-terminated narrow string (cut at the first zero byte).
std::string fuzz_bytes(const uint8_t* data, size_t size);

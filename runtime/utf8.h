// The codec between UTF-8 (all text entering or leaving the process) and the
// 32-bit wide characters used inside it.
#pragma once

#include <cstddef>

// Decodes until the zero byte or until outc - 1 characters are produced.
// Carriage returns are dropped. Returns the characters produced plus one,
// or 0 for a malformed sequence. With outc 0 it only counts.
size_t utf8_wchar(wchar_t* out, size_t outc, const char* in);

// Encodes until the terminator; a character that does not fit whole is not
// written. Returns the bytes written plus one; a result of outc or more means
// the text was cut. With outc 0 it returns the size needed.
size_t wchar_utf8(char* out, size_t outc, const wchar_t* in);

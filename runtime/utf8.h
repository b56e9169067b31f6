// The codec between UTF-8 (all text entering or leaving the process) and the
// 32-bit wide characters used inside it.
#pragma once

#include <cstddef>

// What becomes of a carriage return. Before a line feed it always goes
// (CR LF becomes LF); a lone one is dropped too, or kept for a reader that
// takes it as a line end of its own (the script scanner does).
enum class CarriageReturns { dropped, lone_kept };

// Decodes until the zero byte or until outc - 1 characters are produced.
// Returns the characters produced plus one, or 0 for text that is not
// well-formed UTF-8: a malformed sequence, a character in a longer form
// than it needs, an encoded surrogate or a value above U+10FFFF. With outc
// 0 it only counts.
size_t utf8_wchar(wchar_t* out, size_t outc, const char* in,
                  CarriageReturns cr = CarriageReturns::dropped);

// Encodes until the terminator; a character that does not fit whole is not
// written. Returns the bytes written plus one; a result of outc or more means
// the text was cut. With outc 0 it returns the size needed.
size_t wchar_utf8(char* out, size_t outc, const wchar_t* in);

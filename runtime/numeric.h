// Values read as numbers: the kinds of value that the operators and the
// conversions tell apart, and the one way each kind reads as a number.
//
//   Empty   0 (or the empty text beside text)
//   Boolean -1 for True, 0 for False
//   integer its value (64-bit, 32-bit, 16-bit, byte)
//   double  its value
//   date    its serial number of days
//   text    the longest prefix the C library's wcstod reads
//
// Null reads as no number at all; every other kind (objects, arrays, error
// values) is outside the table.
#pragma once

#include "types.h"

namespace numeric {

enum class Kind { Empty, Null, Bool, Int, Dbl, Date, Str, Other };

Kind KindOf(const VARIANT* v);

// The value of a Kind::Int or Kind::Bool value.
LONGLONG IntegerOf(const VARIANT* v);

// A number read from a value: an integer or a double.
struct Number {
    bool is_int = true;
    LONGLONG i = 0;
    double d = 0;
    double value() const { return is_int ? static_cast<double>(i) : d; }
};

// Reads a value as a number by the table above. Null gives
// CTL_E_INVALIDUSEOFNULL, text without a number DISP_E_TYPEMISMATCH, a kind
// outside the table E_NOTIMPL; nothing is printed.
HRESULT ReadNumber(const VARIANT* v, Number* out);

// The longest prefix of text that wcstod reads; DISP_E_TYPEMISMATCH when it
// reads nothing.
HRESULT ReadText(const wchar_t* text, double* out);

// Rounds to the nearest integer with halves to even (2.5 gives 2, 3.5 gives
// 4); DISP_E_OVERFLOW when the result lies outside [lo, hi] or d is NaN.
HRESULT RoundToInteger(double d, LONGLONG lo, LONGLONG hi, LONGLONG* out);

// A number read by ReadNumber, rounded into [lo, hi] when it is a double;
// an integer outside the range is DISP_E_OVERFLOW too.
HRESULT ReadInteger(const VARIANT* v, LONGLONG lo, LONGLONG hi, LONGLONG* out);

// The text of a double: up to 15 significant digits, trailing zeros
// dropped, exponent form ("1e+20", "1e-05") below 1e-4 and from 1e15 up.
// The buffer holds at least 32 characters.
void DoubleText(double d, wchar_t* out, size_t outc);

}  // namespace numeric

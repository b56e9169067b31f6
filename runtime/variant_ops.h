// Operations on values that the script operators and a few built-in functions
// delegate to. Every family reads its operands by one table of kinds
// (numeric.h): Empty, Null, Booleans (-1 and 0), integers (64-bit, and the
// 32-bit, 16-bit and byte values the conversions make), doubles, dates
// (their serial number) and text (read as a number where a number is
// wanted). Objects, arrays and error values are outside the tables: they
// print the unimplemented notice and fail.
//
// Common contract:
// - The result record is written directly (tag and value) without being
//   cleared first: pass an empty one. On failure it is left untouched.
// - Operands are never changed; conversions on the way go into private
//   temporaries that are cleared before returning.
// - The two-operand operations, VarNot and VarCmp follow one
//   VT_BYREF|VT_VARIANT reference; VarFix, VarInt, VarAbs and VarRound look at
//   the operand's own tag.
// - Integer sums, differences and products wrap around modulo 2^64.
// - Codes: E_NOTIMPL for operands outside the tables; DISP_E_TYPEMISMATCH
//   for text that holds no number; DISP_E_OVERFLOW for a double too large
//   for an integer operation; DISP_E_DIVBYZERO for a zero divisor of VarDiv,
//   VarIdiv and VarMod; E_INVALIDARG for unsupported operands of the
//   rounding family.
//
// The operations keep no state and may run on any thread.
#pragma once

#include "variant.h"

// Results of VarCmp, returned as the status itself.
constexpr HRESULT VARCMP_LT = 0;
constexpr HRESULT VARCMP_EQ = 1;
constexpr HRESULT VARCMP_GT = 2;
constexpr HRESULT VARCMP_NULL = 3;  // Null on either side: no order

// Arithmetic: Null on either side gives Null. Text beside text (or beside
// Empty) adds as VarCat; otherwise every operand reads as a number (text by
// its longest numeric prefix). Two integers give an integer (VarDiv always
// gives a double), anything else a double; a date plus or minus a number
// is a date, a date minus a date the double number of days.
HRESULT VarAdd(LPVARIANT pvarLeft, LPVARIANT pvarRight, LPVARIANT pvarResult);
HRESULT VarSub(LPVARIANT pvarLeft, LPVARIANT pvarRight, LPVARIANT pvarResult);
HRESULT VarMul(LPVARIANT pvarLeft, LPVARIANT pvarRight, LPVARIANT pvarResult);
HRESULT VarDiv(LPVARIANT pvarLeft, LPVARIANT pvarRight, LPVARIANT pvarResult);
// Integer division and remainder: both operands rounded to integers (halves
// to even), the quotient truncated toward zero; the remainder takes the
// sign of the left operand; anything modulo -1 is 0 (the most negative
// integer included).
HRESULT VarIdiv(LPVARIANT pvarLeft, LPVARIANT pvarRight, LPVARIANT pvarResult);
HRESULT VarMod(LPVARIANT pvarLeft, LPVARIANT pvarRight, LPVARIANT pvarResult);
// Two integers: the double power truncated toward zero to an integer;
// anything else: the double power.
HRESULT VarPow(LPVARIANT pvarLeft, LPVARIANT pvarRight, LPVARIANT pvarResult);
// Text concatenation; Null vanishes next to a non-Null operand.
HRESULT VarCat(LPVARIANT pvarLeft, LPVARIANT pvarRight, LPVARIANT pvarResult);

// Boolean with Boolean gives a Boolean; otherwise both sides read as
// integers and the result is bitwise on 64 bits. Null gives Null, except
// that False And Null is False and True Or Null is True (0 and -1 likewise).
HRESULT VarAnd(LPVARIANT pvarLeft, LPVARIANT pvarRight, LPVARIANT pvarResult);
HRESULT VarOr(LPVARIANT pvarLeft, LPVARIANT pvarRight, LPVARIANT pvarResult);
HRESULT VarXor(LPVARIANT pvarLeft, LPVARIANT pvarRight, LPVARIANT pvarResult);
HRESULT VarNot(LPVARIANT pvarIn, LPVARIANT pvarResult);

// Rounding family: every kind that reads as a number (Empty and Booleans as
// integers, text as a double); Null gives Null; other kinds fail with
// E_INVALIDARG after the notice.
HRESULT VarFix(LPVARIANT pvarIn, LPVARIANT pvarResult);    // toward zero
HRESULT VarInt(LPVARIANT pvarIn, LPVARIANT pvarResult);    // toward minus infinity
HRESULT VarAbs(LPVARIANT pvarIn, LPVARIANT pvarResult);
// Halves away from zero at cDecimals decimal places. A double whose scaled
// magnitude reaches 2^63 (or that is not finite) has no digits left to round
// at that scale and comes back unchanged.
HRESULT VarRound(LPVARIANT pvarIn, int cDecimals, LPVARIANT pvarResult);

// Returns VARCMP_LT, VARCMP_EQ or VARCMP_GT, VARCMP_NULL when either side is
// Null, or a failure. Empty equals Empty. Text beside anything else compares
// as text by character code (case-sensitive): a number, Boolean or date
// beside text is turned into its text, Empty into the empty text. Numbers,
// Booleans (-1, 0), dates (serial) and Empty (0) compare by value. lcid and
// dwFlags are ignored.
HRESULT VarCmp(LPVARIANT pvarLeft, LPVARIANT pvarRight, LCID lcid, ULONG dwFlags);

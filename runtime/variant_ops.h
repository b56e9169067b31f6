// Operations on values that the script operators and a few built-in functions
// delegate to. They work on a small lattice of types: 64-bit integers
// (VT_I8), doubles (VT_R8), strings (VT_BSTR), booleans (VT_BOOL) and Null.
// Every operand combination outside it prints the unimplemented notice and
// fails, so a script that mixes other types sees the notice and no result.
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
// - Codes: E_NOTIMPL for unsupported combinations of the arithmetic,
//   logical, concatenation and comparison operations; E_INVALIDARG for
//   unsupported operands of the rounding family; DISP_E_DIVBYZERO for a zero
//   divisor of VarDiv and VarMod.
//
// The operations keep no state and may run on any thread.
#pragma once

#include "variant.h"

// Results of VarCmp, returned as the status itself.
constexpr HRESULT VARCMP_LT = 0;
constexpr HRESULT VARCMP_EQ = 1;
constexpr HRESULT VARCMP_GT = 2;
constexpr HRESULT VARCMP_NULL = 3;  // never produced: Null does not compare

// Arithmetic: a VT_R8 on either side turns the other side into a double
// first. Two integers give an integer (VarDiv always gives a double); two
// strings add as VarCat.
HRESULT VarAdd(LPVARIANT pvarLeft, LPVARIANT pvarRight, LPVARIANT pvarResult);
HRESULT VarSub(LPVARIANT pvarLeft, LPVARIANT pvarRight, LPVARIANT pvarResult);
HRESULT VarMul(LPVARIANT pvarLeft, LPVARIANT pvarRight, LPVARIANT pvarResult);
HRESULT VarDiv(LPVARIANT pvarLeft, LPVARIANT pvarRight, LPVARIANT pvarResult);
// Integers only. The remainder takes the sign of the left operand; anything
// modulo -1 is 0 (the most negative integer included).
HRESULT VarMod(LPVARIANT pvarLeft, LPVARIANT pvarRight, LPVARIANT pvarResult);
// Integers only: the double power truncated toward zero to an integer.
HRESULT VarPow(LPVARIANT pvarLeft, LPVARIANT pvarRight, LPVARIANT pvarResult);
// Text concatenation; Null vanishes next to a non-Null operand.
HRESULT VarCat(LPVARIANT pvarLeft, LPVARIANT pvarRight, LPVARIANT pvarResult);

// Booleans only: bitwise on the 16-bit values.
HRESULT VarAnd(LPVARIANT pvarLeft, LPVARIANT pvarRight, LPVARIANT pvarResult);
HRESULT VarOr(LPVARIANT pvarLeft, LPVARIANT pvarRight, LPVARIANT pvarResult);
HRESULT VarXor(LPVARIANT pvarLeft, LPVARIANT pvarRight, LPVARIANT pvarResult);
HRESULT VarNot(LPVARIANT pvarIn, LPVARIANT pvarResult);

// Rounding family: VT_R8 and VT_I8 operands only.
HRESULT VarFix(LPVARIANT pvarIn, LPVARIANT pvarResult);    // toward zero
HRESULT VarInt(LPVARIANT pvarIn, LPVARIANT pvarResult);    // toward minus infinity
HRESULT VarAbs(LPVARIANT pvarIn, LPVARIANT pvarResult);
// Halves away from zero at cDecimals decimal places. A double whose scaled
// magnitude reaches 2^63 (or that is not finite) has no digits left to round
// at that scale and comes back unchanged.
HRESULT VarRound(LPVARIANT pvarIn, int cDecimals, LPVARIANT pvarResult);

// Returns VARCMP_LT, VARCMP_EQ or VARCMP_GT, or a failure. Strings compare by
// character code (case-sensitive); a number meeting a string compares as
// text. lcid and dwFlags are ignored.
HRESULT VarCmp(LPVARIANT pvarLeft, LPVARIANT pvarRight, LCID lcid, ULONG dwFlags);

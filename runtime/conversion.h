// Conversion between value types, and the ordering of values used as keys.
#pragma once

#include "dates.h"
#include "variant.h"

// Converts pvarSrc (following one VT_BYREF|VT_VARIANT reference) to the tag vt
// into pvargDest, which is written without being cleared (pass an empty one)
// and left untouched on failure. Same tag: a copy. Numeric targets read the
// source by the table of numeric.h (Null: CTL_E_INVALIDUSEOFNULL, text with
// no number: DISP_E_TYPEMISMATCH, out of a narrow range: DISP_E_OVERFLOW).
// Doubles become text with up to 15 significant digits, dates the text
// "YYYY/MM/DD", "YYYY/MM/DD hh:mm:ss" or (below one day) "hh:mm:ss".
// Objects become any other type through their default member (Nothing and
// objects without one: E_INVALIDARG to text, the notice to the others).
// Other pairs print the notice and give E_INVALIDARG.
HRESULT VariantChangeType(VARIANT* pvargDest, const VARIANT* pvarSrc, USHORT wFlags, VARTYPE vt);

// The value an object stands for where a plain value is wanted: its default
// member read without arguments, followed while that gives another object
// (up to a fixed depth). Fails for Nothing, for an object without such a
// member, and with the member's own failure.
HRESULT DefaultValue(const VARIANT* object, VARIANT* out);

// VarCmp(l, r) answers less; a comparison that fails counts as not less.
bool operator<(const _variant_t& l, const _variant_t& r);

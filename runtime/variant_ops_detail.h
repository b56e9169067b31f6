// Helpers shared by the files of the variant operations; not part of the
// runtime's interface.
#pragma once

#include "types.h"

namespace varops {

// Follows one VT_BYREF|VT_VARIANT reference (a variable passed by reference).
inline VARIANT* Deref(VARIANT* v) {
    return v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal ? v->pvarVal : v;
}

// Truncates toward zero. NaN and doubles outside the signed 64-bit range
// give the most negative integer, the same value whichever way they miss,
// instead of the undefined behaviour of a plain cast.
inline LONGLONG TruncToI8(double d) {
    constexpr double kTwo63 = 9223372036854775808.0;  // 2^63, exact in a double
    if (!(d >= -kTwo63 && d < kTwo63)) return INT64_MIN;
    return static_cast<LONGLONG>(d);
}

// Two's-complement wrap-around without signed overflow.
inline LONGLONG Wrap(ULONGLONG u) { return static_cast<LONGLONG>(u); }

inline void SetI8(VARIANT* v, LONGLONG x) {
    v->vt = VT_I8;
    v->llVal = x;
}
inline void SetR8(VARIANT* v, double x) {
    v->vt = VT_R8;
    v->dblVal = x;
}

}  // namespace varops

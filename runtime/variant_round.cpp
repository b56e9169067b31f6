// The rounding family: Fix, Int, Abs and Round on every kind of value that
// reads as a number; integers and doubles keep their kind.
#include <cmath>

#include "numeric.h"
#include "plinth.h"
#include "variant_ops_detail.h"

using namespace varops;

namespace {

// The operand as an integer or a double by the table of kinds (numeric.h):
// Empty and Booleans as integers, text as its number. S_FALSE: Null, which
// every member of the family gives back. A kind outside the table prints the
// notice.
HRESULT Operand(const char* name, const VARIANT* in, VARIANT* tmp, const VARIANT** out) {
    *out = in;
    if (in->vt == VT_I8 || in->vt == VT_R8) return S_OK;
    numeric::Number n;
    HRESULT hr = numeric::ReadNumber(in, &n);
    if (hr == CTL_E_INVALIDUSEOFNULL) return S_FALSE;
    if (hr == E_NOTIMPL) {
        IMPLEMENT_HERE(name, in->vt);
        return E_INVALIDARG;
    }
    if (hr < 0) return hr;
    if (n.is_int)
        SetI8(tmp, n.i);
    else
        SetR8(tmp, n.d);
    *out = tmp;
    return S_OK;
}

}  // namespace

#define READ_OPERAND(name)                            \
    VARIANT tmp_;                                     \
    {                                                 \
        HRESULT hr_ = Operand(name, in, &tmp_, &in);  \
        if (hr_ == S_FALSE) {                         \
            res->vt = VT_NULL;                        \
            return S_OK;                              \
        }                                             \
        if (hr_ < 0) return hr_;                      \
    }

HRESULT VarFix(LPVARIANT pin, LPVARIANT res) {
    const VARIANT* in = pin;
    READ_OPERAND("VarFix")
    switch (in->vt) {
        case VT_R8: SetI8(res, TruncToI8(in->dblVal)); return S_OK;
        case VT_I8: SetI8(res, in->llVal); return S_OK;
        default: IMPLEMENT_HERE("VarFix", in->vt); return E_INVALIDARG;
    }
}

HRESULT VarInt(LPVARIANT pin, LPVARIANT res) {
    const VARIANT* in = pin;
    READ_OPERAND("VarInt")
    switch (in->vt) {
        case VT_R8: SetI8(res, TruncToI8(std::floor(in->dblVal))); return S_OK;
        case VT_I8: SetI8(res, in->llVal); return S_OK;
        default: IMPLEMENT_HERE("VarInt", in->vt); return E_INVALIDARG;
    }
}

HRESULT VarAbs(LPVARIANT pin, LPVARIANT res) {
    const VARIANT* in = pin;
    READ_OPERAND("VarAbs")
    switch (in->vt) {
        case VT_R8:
            // Negative zero and NaN are not below zero and come back as they are.
            SetR8(res, in->dblVal < 0 ? -in->dblVal : in->dblVal);
            return S_OK;
        case VT_I8: {
            // In two's complement the most negative value is its own negation.
            const ULONGLONG u = static_cast<ULONGLONG>(in->llVal);
            SetI8(res, in->llVal < 0 ? Wrap(0 - u) : in->llVal);
            return S_OK;
        }
        default: IMPLEMENT_HERE("VarAbs", in->vt); return E_INVALIDARG;
    }
}

HRESULT VarRound(LPVARIANT pin, int cDecimals, LPVARIANT res) {
    const VARIANT* in = pin;
    READ_OPERAND("VarRound")
    switch (in->vt) {
        case VT_I8: SetI8(res, in->llVal); return S_OK;
        case VT_R8: break;
        default: IMPLEMENT_HERE("VarRound", in->vt); return E_INVALIDARG;
    }
    constexpr double kTwo63 = 9223372036854775808.0;
    double scaled = in->dblVal;
    // Zero stays zero however far it is scaled, and a nonzero value passes
    // 2^63 within a few hundred steps: neither needs every one of a huge
    // count of decimals.
    for (int i = 0; i < cDecimals && scaled != 0 && std::fabs(scaled) < kTwo63; i++) scaled *= 10;
    if (scaled == 0) {
        SetR8(res, 0.0);
        return S_OK;
    }
    // From 2^52 up every double is a whole number, so a scaled value this
    // large has nothing left to round; the integer step below could not hold
    // it. Such values, and infinities and NaN, come back unchanged.
    if (!(std::fabs(scaled) < kTwo63)) {
        SetR8(res, in->dblVal);
        return S_OK;
    }
    // n is the least integer above d when d >= 0 and d truncated when d < 0;
    // that rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    const double d = scaled - 0.5;
    LONGLONG n = static_cast<LONGLONG>(d);
    if (d < 0) n -= 1;
    n += 1;
    double r = static_cast<double>(n);
    for (int i = 0; i < cDecimals; i++) r /= 10;
    SetR8(res, r);
    return S_OK;
}

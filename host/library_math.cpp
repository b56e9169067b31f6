// Random numbers (Rnd, Randomize on the 64-bit Mersenne Twister), the
// rounding family, Sgn and the transcendental functions.
#include <cmath>
#include <random>

#include "library.h"

using namespace vbs;

// Randomize [seed]: a VT_I8 seed, or with none 32 bits from the platform's
// non-deterministic source; then one draw.
VBS_HANDLER(Randomize) {
    const VARIANT* seed = arg(dp, 1);
    if (missing(seed)) {
        std::random_device device;
        m_rnd.seed(device());
    } else if (seed->vt == VT_I8) {
        m_rnd.seed(static_cast<std::mt19937_64::result_type>(seed->llVal));
    } else {
        return E_INVALIDARG;
    }
    draw();
    return S_OK;
}

// Rnd(n): negative reseeds with n and draws, positive draws, zero repeats.
VBS_HANDLER(Rnd) {
    long long n;
    if (!opt_i8(arg(dp, 1), 1, &n)) return E_INVALIDARG;
    if (n < 0) m_rnd.seed(static_cast<std::mt19937_64::result_type>(n));
    if (n != 0) draw();
    put_r8(result, m_rnd_last);
    return S_OK;
}

// The rounding family takes plain values; the variant operations refuse
// everything but integers and doubles (with their notice).
#define ROUNDING(name, op)                                               \
    VBS_HANDLER(name) {                                                  \
        const VARIANT* v = arg(dp, 1);                                   \
        if (missing(v)) return E_INVALIDARG;                             \
        return op(const_cast<VARIANT*>(v), result);                      \
    }
ROUNDING(Int, VarInt)
ROUNDING(Fix, VarFix)
ROUNDING(Abs, VarAbs)
#undef ROUNDING

VBS_HANDLER(Round) {
    VBS_ARGS("xn");
    const VARIANT* v = arg(dp, 1);
    long long d;
    if (missing(v) || !opt_i8(arg(dp, 2), 0, &d)) return E_INVALIDARG;
    return VarRound(const_cast<VARIANT*>(v), static_cast<int>(d), result);
}

VBS_HANDLER(Sgn) {
    const VARIANT* v = arg(dp, 1);
    if (missing(v)) return E_INVALIDARG;
    _variant_t zero(0LL);
    HRESULT hr = VarCmp(const_cast<VARIANT*>(v), &zero, 0, 0);
    if (hr < 0) return hr;
    if (hr == VARCMP_NULL) return CTL_E_INVALIDUSEOFNULL;
    put_i8(result, hr == 0 ? -1 : hr == 1 ? 0 : 1);  // less, equal, greater
    return S_OK;
}

namespace {
// Converts the argument to a double; the conversion's code on failure.
HRESULT to_double(const DISPPARAMS* dp, double* out) {
    const VARIANT* v = arg(dp, 1);
    if (missing(v)) return E_INVALIDARG;
    _variant_t d;
    HRESULT hr = VariantChangeType(&d, v, 0, VT_R8);
    if (hr < 0) return hr;
    *out = d.dblVal;
    return S_OK;
}
}  // namespace

VBS_HANDLER(Sqr) {
    double x;
    HRESULT hr = to_double(dp, &x);
    if (hr < 0) return hr;
    if (x < 0) return E_INVALIDARG;  // NaN passes through
    put_r8(result, std::sqrt(x));
    return S_OK;
}

// Log has no domain test: 0 gives minus infinity, negative values NaN.
#define TRANSCENDENTAL(name, fn)                \
    VBS_HANDLER(name) {                         \
        double x;                               \
        HRESULT hr = to_double(dp, &x);         \
        if (hr < 0) return hr;                  \
        put_r8(result, fn(x));                  \
        return S_OK;                            \
    }
TRANSCENDENTAL(Sin, std::sin)
TRANSCENDENTAL(Cos, std::cos)
TRANSCENDENTAL(Tan, std::tan)
TRANSCENDENTAL(Atn, std::atan)
TRANSCENDENTAL(Log, std::log)
TRANSCENDENTAL(Exp, std::exp)
#undef TRANSCENDENTAL

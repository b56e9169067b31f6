// How handlers read their arguments and write their results.
#include <cwchar>
#include <new>

#include "library.h"
#include "numeric.h"

namespace vbs {

namespace {
// What an absent argument reads as: the missing-argument placeholder.
const VARIANT g_missing = [] {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = 0;
    return v;
}();

// Only one level of reference is followed; a reference with a null pointer is returned as it is.
const VARIANT* follow(const VARIANT* v) {
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) return v->pvarVal;
    return v;
}
}  // namespace

// A null block or a null argument vector counts as no arguments.
UINT argc(const DISPPARAMS* dp) { return dp && dp->rgvarg ? dp->cArgs : 0; }

const VARIANT* arg(const DISPPARAMS* dp, UINT n) {
    UINT c = argc(dp);
    if (n < 1 || n > c) return &g_missing;
    // The vector holds the arguments last first: with 3 arguments, the first in source order is
    // rgvarg[2].
    return follow(&dp->rgvarg[c - n]);
}

const VARIANT* only_arg(const DISPPARAMS* dp) {
    if (argc(dp) != 1) return nullptr;
    return follow(&dp->rgvarg[0]);
}

bool opt_i8(const VARIANT* v, long long dflt, long long* out) {
    if (missing(v)) {
        *out = dflt;
        return true;
    }
    // A present value with another tag is not converted here; the n kind of VbsArgs makes numbers
    // VT_I8 beforehand.
    if (v->vt != VT_I8) return false;
    *out = v->llVal;
    return true;
}

void put_i8(VARIANT* r, long long v) {
    r->vt = VT_I8;
    r->llVal = v;
}

void put_bool(VARIANT* r, bool v) {
    r->vt = VT_BOOL;
    r->boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
}

void put_r8(VARIANT* r, double v) {
    r->vt = VT_R8;
    r->dblVal = v;
}

void put_date(VARIANT* r, double v) {
    r->vt = VT_DATE;
    r->date = v;
}

void put_bstr(VARIANT* r, const wchar_t* s, size_t n) {
    // The string is made before the tag is set, so when new_string throws, the result is left as
    // it was.
    r->bstrVal = new_string(n);
    r->vt = VT_BSTR;
    if (n) wmemcpy(r->bstrVal, s, n);
}

BSTR new_string(size_t n) {
    // Checked before the count is narrowed to a string's 32-bit length.
    if (n > MaxStringLen()) throw std::bad_alloc();
    return SysAllocStringLen(nullptr, static_cast<UINT>(n));
}

bool equal_n(const wchar_t* a, const wchar_t* b, size_t n, long long compare) {
    return (compare == 0 ? wcsncmp(a, b, n) : wcsncasecmp(a, b, n)) == 0;
}

SAFEARRAY* new_array(size_t n) {
    if (n > MaxArrayElements()) throw std::bad_alloc();
    SAFEARRAYBOUND bound{static_cast<ULONG>(n), 0};
    SAFEARRAY* psa = SafeArrayCreate(VT_VARIANT, 1, &bound);
    if (!psa) throw std::bad_alloc();
    return psa;
}

}  // namespace vbs

VbsArgs::VbsArgs(DISPPARAMS* dp, const char* kinds) : m_params(dp) {
    using numeric::Kind;
    const UINT c = vbs::argc(dp);
    m_made.reserve(c);  // the view points into these: no reallocation
    // Arguments past the end of kinds are left as they are; with kinds "sn" and the call (5, "3"),
    // 5 becomes the text "5" and "3" is read as an integer.
    for (UINT n = 1; n <= c && kinds[n - 1]; n++) {
        const char k = kinds[n - 1];
        const VARIANT* v = vbs::arg(dp, n);
        // An object where text, a number or a date is wanted stands for its
        // default value (Trim(Request.Form("name"))).
        _variant_t value;
        // The x kind never swaps an object for its default value.
        const bool object = k != 'x' && v->vt == VT_DISPATCH && DefaultValue(v, &value) >= 0;
        if (object) v = &value;
        const Kind kind = numeric::KindOf(v);
        // Kinds outside the table pass through for the handler to refuse, and n fits only VT_I8
        // itself, so a VT_I4 is converted too.
        const bool fits = k == 'x' || kind == Kind::Other || (k == 's' && kind == Kind::Str) ||
                          (k == 'n' && v->vt == VT_I8) || (k == 'd' && kind == Kind::Date);
        // A default value must still be stored, since value ends with this iteration.
        if (fits && !object) continue;
        // Null stops the reading: for n it fails the call, for any other kind the call gives Null.
        if (kind == Kind::Null) {
            if (k == 'n') m_hr = CTL_E_INVALIDUSEOFNULL;
            else m_null = true;
            return;
        }
        _variant_t made;
        if (fits) {
            made = std::move(value);
        } else if (k == 's' || k == 'd') {
            m_hr = VariantChangeType(&made, v, 0, k == 's' ? VT_BSTR : VT_DATE);
        } else {
            LONGLONG x = 0;
            m_hr = numeric::ReadInteger(v, INT64_MIN, INT64_MAX, &x);
            made = _variant_t(static_cast<long long>(x));
        }
        // On failure m_params stays the caller's block.
        if (FAILED(m_hr)) return;
        // The caller's vector is copied once, at the first conversion, and only its converted
        // slots are replaced.
        if (m_view.empty()) m_view.assign(dp->rgvarg, dp->rgvarg + c);
        m_made.push_back(std::move(made));
        m_view[c - n] = m_made.back();  // a view: owned by m_made
    }
    // Without any conversion the caller's block is used as is.
    if (m_view.empty()) return;
    m_own = *dp;
    m_own.rgvarg = m_view.data();
    m_params = &m_own;
}

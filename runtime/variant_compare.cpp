// Ordering of two values: numbers numerically, strings by character code,
// booleans by their 16-bit value (so True, -1, sorts before False, 0).
#include <cwchar>

#include "plinth.h"
#include "variant_ops_detail.h"

using namespace varops;

namespace {

template <typename T>
HRESULT Order(T l, T r) {
    return l < r ? VARCMP_LT : r < l ? VARCMP_GT : VARCMP_EQ;
}

// The type both sides are brought to: a string on either side wins, then a
// double, then an integer.
VARTYPE CommonType(VARTYPE l, VARTYPE r) {
    static const VARTYPE kOrder[] = {VT_BSTR, VT_R8, VT_I8};
    for (VARTYPE t : kOrder)
        if (l == t || r == t) return t;
    return VT_EMPTY;
}

}  // namespace

HRESULT VarCmp(LPVARIANT pl, LPVARIANT pr, LCID, ULONG) {
    VARIANT* l = Deref(pl);
    VARIANT* r = Deref(pr);

    // Only the side that differs is converted; a failed conversion leaves the
    // temporary Empty and the comparison goes on with it (and then fails).
    _variant_t tmp;
    const VARTYPE t = CommonType(l->vt, r->vt);
    if (t != VT_EMPTY && l->vt != r->vt) {
        VARIANT*& other = l->vt == t ? r : l;
        VariantChangeType(&tmp, other, 0, t);
        other = &tmp;
    }

    if (l->vt == r->vt) {
        switch (l->vt) {
            case VT_I8:
            case VT_I4: return Order(l->llVal, r->llVal);
            case VT_R8:
                // A NaN on either side is neither less nor greater: equal.
                return Order(l->dblVal, r->dblVal);
            case VT_BSTR: {
                const int c = std::wcscmp(BstrText(l->bstrVal), BstrText(r->bstrVal));
                return c < 0 ? VARCMP_LT : c > 0 ? VARCMP_GT : VARCMP_EQ;
            }
            case VT_BOOL: return Order(l->boolVal, r->boolVal);
            default: break;
        }
    }
    IMPLEMENT_HERE("VarCmp", l->vt, r->vt);
    return E_NOTIMPL;
}

// Ordering of two values by one table of kinds (numeric.h): Null has no
// order, text beside anything compares as text, everything else by value.
#include <cwchar>

#include "numeric.h"
#include "plinth.h"
#include "variant_ops_detail.h"

using namespace varops;
using numeric::Kind;
using numeric::KindOf;

namespace {

template <typename T>
HRESULT Order(T l, T r) {
    return l < r ? VARCMP_LT : r < l ? VARCMP_GT : VARCMP_EQ;
}

HRESULT CompareText(const VARIANT* l, const VARIANT* r) {
    const int c = std::wcscmp(BstrText(l->bstrVal), BstrText(r->bstrVal));
    return c < 0 ? VARCMP_LT : c > 0 ? VARCMP_GT : VARCMP_EQ;
}

}  // namespace

HRESULT VarCmp(LPVARIANT pl, LPVARIANT pr, LCID, ULONG) {
    VARIANT* l = Deref(pl);
    VARIANT* r = Deref(pr);
    const Kind kl = KindOf(l), kr = KindOf(r);
    if (kl == Kind::Null || kr == Kind::Null) return VARCMP_NULL;

    if (kl == Kind::Str || kr == Kind::Str) {
        // Only the side that is not text is converted; one that has no text
        // leaves the temporary Empty and the pair is outside the table.
        _variant_t tmp;
        VARIANT*& other = kl == Kind::Str ? r : l;
        if (other->vt != VT_BSTR) {
            VariantChangeType(&tmp, other, 0, VT_BSTR);
            other = &tmp;
        }
        if (l->vt == VT_BSTR && r->vt == VT_BSTR) return CompareText(l, r);
        IMPLEMENT_HERE("VarCmp", l->vt, r->vt);
        return E_NOTIMPL;
    }
    if (kl == Kind::Other || kr == Kind::Other) {
        IMPLEMENT_HERE("VarCmp", l->vt, r->vt);
        return E_NOTIMPL;
    }
    numeric::Number a, b;
    numeric::ReadNumber(l, &a);  // cannot fail: Empty, Booleans, integers, doubles, dates
    numeric::ReadNumber(r, &b);
    if (a.is_int && b.is_int) return Order(a.i, b.i);
    // A NaN on either side is neither less nor greater: equal.
    return Order(a.value(), b.value());
}

// The binary operators on values: arithmetic, integer division, remainder,
// power, concatenation and the logical operators.
//
// Each family reads its operands by one table of kinds (numeric.h):
//
//   kinds                          + - * /            Idiv, Mod      ^
//   Null on either side            Null               Null           Null
//   text + text                    concatenation      -              -
//   text + Empty                   concatenation      -              -
//   integers, Booleans, Empty      integer (wraps)    integer        integer (truncated)
//   any double or numeric text     double             rounded ints   double
//   a date (+, -)                  date; date - date is a double
//   objects, arrays, error values  notice, E_NOTIMPL
//
// Text that holds no number is DISP_E_TYPEMISMATCH; a zero divisor of the
// divisions and Mod is DISP_E_DIVBYZERO; a double too large for integer
// division and Mod is DISP_E_OVERFLOW.
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "numeric.h"
#include "plinth.h"
#include "variant_ops_detail.h"

using namespace varops;
using numeric::Kind;
using numeric::KindOf;
using numeric::Number;

namespace {

enum class Arith { Add, Sub, Mul, Div };

// Both operands as numbers, or the failure of the first that is not one.
HRESULT ReadBoth(const VARIANT* l, const VARIANT* r, Number* a, Number* b) {
    HRESULT hr = numeric::ReadNumber(l, a);
    if (hr >= 0) hr = numeric::ReadNumber(r, b);
    return hr;
}

// Objects, arrays and error values are outside every table.
bool Outside(const VARIANT* l, const VARIANT* r) {
    return KindOf(l) == Kind::Other || KindOf(r) == Kind::Other;
}
bool EitherNull(const VARIANT* l, const VARIANT* r) {
    return KindOf(l) == Kind::Null || KindOf(r) == Kind::Null;
}

HRESULT Arithmetic(const char* name, Arith op, VARIANT* pl, VARIANT* pr, VARIANT* res) {
    VARIANT* l = Deref(pl);
    VARIANT* r = Deref(pr);
    const Kind kl = KindOf(l), kr = KindOf(r);
    if (Outside(l, r)) {
        IMPLEMENT_HERE(name, l->vt, r->vt);
        return E_NOTIMPL;
    }
    if (EitherNull(l, r)) {
        res->vt = VT_NULL;
        return S_OK;
    }
    // Text beside text, or beside Empty (the empty text), adds as text.
    const bool text_l = kl == Kind::Str || kl == Kind::Empty, text_r = kr == Kind::Str || kr == Kind::Empty;
    if (op == Arith::Add && text_l && text_r && (kl == Kind::Str || kr == Kind::Str)) return VarCat(l, r, res);

    Number a, b;
    HRESULT hr = ReadBoth(l, r, &a, &b);
    if (hr < 0) return hr;
    const bool dates = kl == Kind::Date || kr == Kind::Date;

    if (op == Arith::Div) {
        if (b.value() == 0.0) return DISP_E_DIVBYZERO;  // either sign; a NaN divides
        SetR8(res, a.value() / b.value());
        return S_OK;
    }
    if (a.is_int && b.is_int) {
        const ULONGLONG x = static_cast<ULONGLONG>(a.i), y = static_cast<ULONGLONG>(b.i);
        switch (op) {
            case Arith::Add: SetI8(res, Wrap(x + y)); return S_OK;
            case Arith::Sub: SetI8(res, Wrap(x - y)); return S_OK;
            default: SetI8(res, Wrap(x * y)); return S_OK;
        }
    }
    const double x = a.value(), y = b.value();
    switch (op) {
        case Arith::Add: SetR8(res, x + y); break;
        case Arith::Sub: SetR8(res, x - y); break;
        default: SetR8(res, x * y); return S_OK;
    }
    // A date moved by a number stays a date; the distance of two dates is a
    // number of days.
    if (dates && !(op == Arith::Sub && kl == Kind::Date && kr == Kind::Date)) res->vt = VT_DATE;
    return S_OK;
}

// \ and Mod: both operands rounded to integers (halves to even).
HRESULT Integers(const char* name, VARIANT* pl, VARIANT* pr, LONGLONG* a, LONGLONG* b, VARIANT* res) {
    VARIANT* l = Deref(pl);
    VARIANT* r = Deref(pr);
    if (Outside(l, r)) {
        IMPLEMENT_HERE(name, l->vt, r->vt);
        return E_NOTIMPL;
    }
    if (EitherNull(l, r)) {
        res->vt = VT_NULL;
        return S_FALSE;
    }
    HRESULT hr = numeric::ReadInteger(l, INT64_MIN, INT64_MAX, a);
    if (hr >= 0) hr = numeric::ReadInteger(r, INT64_MIN, INT64_MAX, b);
    if (hr < 0) return hr;
    return *b == 0 ? DISP_E_DIVBYZERO : S_OK;
}

enum class Logic { And, Or, Xor };

// The answer of a logical operator with Null on one side, given the other
// side's integer value: False And Null is False, True Or Null is True,
// everything else is Null.
bool NullDecides(Logic op, LONGLONG other) {
    return (op == Logic::And && other == 0) || (op == Logic::Or && other == -1);
}

// Booleans with Booleans give a Boolean; otherwise both sides are read as
// integers (doubles and numeric text rounded, halves to even) and the
// result is bitwise on 64 bits.
HRESULT Logical(const char* name, Logic op, VARIANT* pl, VARIANT* pr, VARIANT* res) {
    const VARIANT* l = Deref(pl);
    const VARIANT* r = Deref(pr);
    if (Outside(l, r)) {
        IMPLEMENT_HERE(name, l->vt, r->vt);
        return E_NOTIMPL;
    }
    if (EitherNull(l, r)) {
        const VARIANT* other = KindOf(l) == Kind::Null ? r : l;
        LONGLONG x = 0;
        if (KindOf(other) != Kind::Null && numeric::ReadInteger(other, INT64_MIN, INT64_MAX, &x) >= 0 &&
            NullDecides(op, x)) {
            if (other->vt == VT_BOOL) {
                res->vt = VT_BOOL;
                res->boolVal = other->boolVal;
            } else {
                SetI8(res, x);
            }
            return S_OK;
        }
        res->vt = VT_NULL;
        return S_OK;
    }
    LONGLONG a, b;
    HRESULT hr = numeric::ReadInteger(l, INT64_MIN, INT64_MAX, &a);
    if (hr >= 0) hr = numeric::ReadInteger(r, INT64_MIN, INT64_MAX, &b);
    if (hr < 0) return hr;
    LONGLONG v = 0;
    switch (op) {
        case Logic::And: v = a & b; break;
        case Logic::Or: v = a | b; break;
        case Logic::Xor: v = a ^ b; break;
    }
    if (l->vt == VT_BOOL && r->vt == VT_BOOL) {
        res->vt = VT_BOOL;
        res->boolVal = static_cast<VARIANT_BOOL>(v);
    } else {
        SetI8(res, v);
    }
    return S_OK;
}

}  // namespace

HRESULT VarAdd(LPVARIANT l, LPVARIANT r, LPVARIANT res) { return Arithmetic("VarAdd", Arith::Add, l, r, res); }
HRESULT VarSub(LPVARIANT l, LPVARIANT r, LPVARIANT res) { return Arithmetic("VarSub", Arith::Sub, l, r, res); }
HRESULT VarMul(LPVARIANT l, LPVARIANT r, LPVARIANT res) { return Arithmetic("VarMul", Arith::Mul, l, r, res); }
HRESULT VarDiv(LPVARIANT l, LPVARIANT r, LPVARIANT res) { return Arithmetic("VarDiv", Arith::Div, l, r, res); }

HRESULT VarIdiv(LPVARIANT pl, LPVARIANT pr, LPVARIANT res) {
    LONGLONG a, b;
    HRESULT hr = Integers("VarIdiv", pl, pr, &a, &b, res);
    if (hr != S_OK) return hr < 0 ? hr : S_OK;
    // The most negative integer divided by -1 wraps to itself, as its
    // negation does; the machine division would trap.
    SetI8(res, b == -1 ? Wrap(0 - static_cast<ULONGLONG>(a)) : a / b);
    return S_OK;
}

HRESULT VarMod(LPVARIANT pl, LPVARIANT pr, LPVARIANT res) {
    LONGLONG a, b;
    HRESULT hr = Integers("VarMod", pl, pr, &a, &b, res);
    if (hr != S_OK) return hr < 0 ? hr : S_OK;
    // The quotient of the most negative integer by -1 does not exist (the
    // machine division traps); every remainder by -1 is 0 anyway.
    SetI8(res, b == -1 ? 0 : a % b);
    return S_OK;
}

HRESULT VarPow(LPVARIANT pl, LPVARIANT pr, LPVARIANT res) {
    const VARIANT* l = Deref(pl);
    const VARIANT* r = Deref(pr);
    if (Outside(l, r)) {
        IMPLEMENT_HERE("VarPow", l->vt, r->vt);
        return E_NOTIMPL;
    }
    if (EitherNull(l, r)) {
        res->vt = VT_NULL;
        return S_OK;
    }
    Number a, b;
    HRESULT hr = ReadBoth(l, r, &a, &b);
    if (hr < 0) return hr;
    const double p = std::pow(a.value(), b.value());
    if (a.is_int && b.is_int)
        SetI8(res, TruncToI8(p));
    else
        SetR8(res, p);
    return S_OK;
}

HRESULT VarCat(LPVARIANT pl, LPVARIANT pr, LPVARIANT res) {
    VARIANT* l = Deref(pl);
    VARIANT* r = Deref(pr);
    if (l->vt == VT_NULL && r->vt == VT_NULL) {
        res->vt = VT_NULL;
        return S_OK;
    }
    if (l->vt == VT_NULL) return VariantChangeType(res, r, 0, VT_BSTR);
    if (r->vt == VT_NULL) return VariantChangeType(res, l, 0, VT_BSTR);

    _variant_t lt, rt;
    if (l->vt != VT_BSTR) {
        VariantChangeType(&lt, l, 0, VT_BSTR);
        l = &lt;
    }
    if (r->vt != VT_BSTR) {
        VariantChangeType(&rt, r, 0, VT_BSTR);
        r = &rt;
    }
    if (l->vt != VT_BSTR || r->vt != VT_BSTR) {
        IMPLEMENT_HERE("VarCat", l->vt, r->vt);
        return E_NOTIMPL;
    }
    // By the stored counts, so characters after an embedded zero survive.
    const UINT ln = SysStringLen(l->bstrVal), rn = SysStringLen(r->bstrVal);
    if (rn > std::numeric_limits<UINT>::max() - ln) throw std::bad_alloc();  // the count would wrap
    BSTR s = SysAllocStringLen(nullptr, ln + rn);
    if (ln) std::memcpy(s, l->bstrVal, ln * sizeof(OLECHAR));
    if (rn) std::memcpy(s + ln, r->bstrVal, rn * sizeof(OLECHAR));
    res->vt = VT_BSTR;
    res->bstrVal = s;
    return S_OK;
}

HRESULT VarAnd(LPVARIANT l, LPVARIANT r, LPVARIANT res) { return Logical("VarAnd", Logic::And, l, r, res); }
HRESULT VarOr(LPVARIANT l, LPVARIANT r, LPVARIANT res) { return Logical("VarOr", Logic::Or, l, r, res); }
HRESULT VarXor(LPVARIANT l, LPVARIANT r, LPVARIANT res) { return Logical("VarXor", Logic::Xor, l, r, res); }

// Not: a Boolean gives a Boolean, Null gives Null, every other value of the
// table its 64-bit complement.
HRESULT VarNot(LPVARIANT pin, LPVARIANT res) {
    const VARIANT* in = Deref(pin);
    switch (KindOf(in)) {
    case Kind::Other: IMPLEMENT_HERE("VarNot", in->vt); return E_NOTIMPL;
    case Kind::Null: res->vt = VT_NULL; return S_OK;
    case Kind::Bool:
        res->vt = VT_BOOL;
        res->boolVal = static_cast<VARIANT_BOOL>(~in->boolVal);
        return S_OK;
    default: break;
    }
    LONGLONG x;
    HRESULT hr = numeric::ReadInteger(in, INT64_MIN, INT64_MAX, &x);
    if (hr < 0) return hr;
    SetI8(res, ~x);
    return S_OK;
}

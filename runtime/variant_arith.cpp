// The binary operators on values: arithmetic, remainder, power,
// concatenation and the logical operators.
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "plinth.h"
#include "variant_ops_detail.h"

using namespace varops;

namespace {

enum class Arith { Add, Sub, Mul, Div };

// One shape for +, -, * and /: a double on the right turns the left into a
// double, then a double on the left turns the right into one. A failed
// conversion leaves an Empty temporary (the conversion printed its notice),
// which then meets the not-implemented case below.
HRESULT Arithmetic(const char* name, Arith op, VARIANT* pl, VARIANT* pr, VARIANT* res) {
    VARIANT* l = Deref(pl);
    VARIANT* r = Deref(pr);
    _variant_t lt, rt;
    if (r->vt == VT_R8 && l->vt != VT_R8) {
        VariantChangeType(&lt, l, 0, VT_R8);
        l = &lt;
    }
    if (l->vt == VT_R8 && r->vt != VT_R8) {
        VariantChangeType(&rt, r, 0, VT_R8);
        r = &rt;
    }

    if (l->vt == VT_I8 && r->vt == VT_I8) {
        const ULONGLONG a = static_cast<ULONGLONG>(l->llVal);
        const ULONGLONG b = static_cast<ULONGLONG>(r->llVal);
        switch (op) {
            case Arith::Add: SetI8(res, Wrap(a + b)); return S_OK;
            case Arith::Sub: SetI8(res, Wrap(a - b)); return S_OK;
            case Arith::Mul: SetI8(res, Wrap(a * b)); return S_OK;
            case Arith::Div:
                if (r->llVal == 0) return DISP_E_DIVBYZERO;
                SetR8(res, static_cast<double>(l->llVal) / static_cast<double>(r->llVal));
                return S_OK;
        }
    }
    if (l->vt == VT_R8 && r->vt == VT_R8) {
        const double a = l->dblVal, b = r->dblVal;
        switch (op) {
            case Arith::Add: SetR8(res, a + b); return S_OK;
            case Arith::Sub: SetR8(res, a - b); return S_OK;
            case Arith::Mul: SetR8(res, a * b); return S_OK;
            case Arith::Div:
                if (b == 0.0) return DISP_E_DIVBYZERO;  // either sign; a NaN divides
                SetR8(res, a / b);
                return S_OK;
        }
    }
    if (op == Arith::Add && l->vt == VT_BSTR && r->vt == VT_BSTR) return VarCat(l, r, res);

    IMPLEMENT_HERE(name, l->vt, r->vt);
    return E_NOTIMPL;
}

enum class Logic { And, Or, Xor };

HRESULT Logical(const char* name, Logic op, VARIANT* pl, VARIANT* pr, VARIANT* res) {
    const VARIANT* l = Deref(pl);
    const VARIANT* r = Deref(pr);
    if (l->vt != VT_BOOL || r->vt != VT_BOOL) {
        IMPLEMENT_HERE(name, l->vt, r->vt);
        return E_NOTIMPL;
    }
    VARIANT_BOOL v = 0;
    switch (op) {
        case Logic::And: v = l->boolVal & r->boolVal; break;
        case Logic::Or: v = l->boolVal | r->boolVal; break;
        case Logic::Xor: v = l->boolVal ^ r->boolVal; break;
    }
    res->vt = VT_BOOL;
    res->boolVal = v;
    return S_OK;
}

}  // namespace

HRESULT VarAdd(LPVARIANT l, LPVARIANT r, LPVARIANT res) { return Arithmetic("VarAdd", Arith::Add, l, r, res); }
HRESULT VarSub(LPVARIANT l, LPVARIANT r, LPVARIANT res) { return Arithmetic("VarSub", Arith::Sub, l, r, res); }
HRESULT VarMul(LPVARIANT l, LPVARIANT r, LPVARIANT res) { return Arithmetic("VarMul", Arith::Mul, l, r, res); }
HRESULT VarDiv(LPVARIANT l, LPVARIANT r, LPVARIANT res) { return Arithmetic("VarDiv", Arith::Div, l, r, res); }

HRESULT VarMod(LPVARIANT pl, LPVARIANT pr, LPVARIANT res) {
    const VARIANT* l = Deref(pl);
    const VARIANT* r = Deref(pr);
    if (l->vt != VT_I8 || r->vt != VT_I8) {
        IMPLEMENT_HERE("VarMod", l->vt, r->vt);
        return E_NOTIMPL;
    }
    if (r->llVal == 0) return DISP_E_DIVBYZERO;
    // The quotient of the most negative integer by -1 does not exist (the
    // machine division traps); every remainder by -1 is 0 anyway.
    SetI8(res, r->llVal == -1 ? 0 : l->llVal % r->llVal);
    return S_OK;
}

HRESULT VarPow(LPVARIANT pl, LPVARIANT pr, LPVARIANT res) {
    const VARIANT* l = Deref(pl);
    const VARIANT* r = Deref(pr);
    if (l->vt != VT_I8 || r->vt != VT_I8) {
        IMPLEMENT_HERE("VarPow", l->vt, r->vt);
        return E_NOTIMPL;
    }
    SetI8(res, TruncToI8(std::pow(static_cast<double>(l->llVal), static_cast<double>(r->llVal))));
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

HRESULT VarNot(LPVARIANT pin, LPVARIANT res) {
    const VARIANT* in = Deref(pin);
    if (in->vt != VT_BOOL) {
        IMPLEMENT_HERE("VarNot", in->vt);
        return E_NOTIMPL;
    }
    res->vt = VT_BOOL;
    res->boolVal = static_cast<VARIANT_BOOL>(~in->boolVal);
    return S_OK;
}

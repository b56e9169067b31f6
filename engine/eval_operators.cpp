// Operator instructions. Each gets the address of its marker: a binary one
// finds its operands just below and just above it, a prefix one above it, a
// postfix one below it. Operands are followed through one reference; the
// entries from the left operand up are replaced by the result.
#include <stdexcept>
#include <vector>

#include "processor.h"

namespace {

// An instruction whose right operand never came (a statement cut short,
// "x = 1 +") has nothing to work on; the run stops with "Expected
// expression" (a runtime_error is thrown for nothing else).
VARIANT* right_of(CProcessor& p, VARIANT* marker) {
    if (marker + 1 > p.top()) throw std::runtime_error("missing operand");
    return CProcessor::follow(marker + 1);
}

// An object used as an operand stands for its default value when it has one
// (a page's Request("n") + 1); an object without one stays itself, outside
// the operations' tables.
VARIANT* plain(VARIANT* v, _variant_t& hold) {
    if (v->vt != VT_DISPATCH || !v->pdispVal) return v;
    if (DefaultValue(v, &hold) < 0) return v;
    return &hold;
}

_variant_t integer(long long v) { return _variant_t(v); }

void push_bool(CProcessor& p, bool b) { p.m_s.emplace_back(b); }

void push_comparison(CProcessor& p, HRESULT c, bool (*test)(HRESULT)) {
    if (c == VARCMP_NULL) {
        _variant_t null;
        null.vt = VT_NULL;
        p.m_s.push_back(std::move(null));
    } else {
        push_bool(p, test(c));
    }
}

// The integer fast path. Integers of every width, Booleans and Empty (0)
// compute on 64 bits, wrapping, and give a Longlong, exactly as the general
// arithmetic does for them; these pairs are done here without building a
// temporary value or reading the operands' kinds twice. Any other pair (a
// Double, text, Null, an object) goes the general way.
bool integer_of(const VARIANT* v, long long* out) {
    switch (v->vt) {
    case VT_EMPTY: *out = 0; return true;
    case VT_I8: case VT_I4: case VT_UI8: *out = v->llVal; return true;  // VT_I4 is kept 64 bits wide
    case VT_I2: *out = v->iVal; return true;
    case VT_UI1: *out = v->bVal; return true;
    case VT_UI2: *out = v->uiVal; return true;
    case VT_BOOL: *out = v->boolVal; return true;
    default: return false;
    }
}

// Both operands of the binary marker at p, when both are integers.
bool integer_operands(CProcessor& proc, VARIANT* p, long long* a, long long* b) {
    return p + 1 <= proc.top() && integer_of(CProcessor::follow(p - 1), a) &&
           integer_of(CProcessor::follow(p + 1), b);
}

long long wrapped(unsigned long long u) { return static_cast<long long>(u); }

}  // namespace

// The result of the integer fast path takes the place of the entry at e (an
// integer or a reference, which owns nothing) and the entries above it go.
bool CProcessor::put_integer(VARIANT* e, long long v) {
    e->vt = VT_I8;
    e->wReserved1 = e->wReserved2 = e->wReserved3 = 0;
    e->llVal = v;
    drop_from(e + 1);
    return true;
}

bool CProcessor::put_bool(VARIANT* e, bool b) {
    e->vt = VT_BOOL;
    e->wReserved1 = e->wReserved2 = e->wReserved3 = 0;
    e->llVal = 0;
    e->boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    drop_from(e + 1);
    return true;
}

// A value the operation cannot use (text that is no number, a number too
// large, a zero divisor) is a script error on the operator's line; the
// operands stay where they are. Operands outside the operations' tables
// (objects, arrays) leave Empty after the notice, and evaluation goes on.
bool CProcessor::arith(VARIANT* p, HRESULT (*fn)(LPVARIANT, LPVARIANT, LPVARIANT)) {
    _variant_t hl, hr_;
    VARIANT* r = plain(right_of(*this, p), hr_);
    _variant_t result;
    HRESULT hr = fn(plain(follow(p - 1), hl), r, &result);
    if (FAILED(hr) && hr != E_NOTIMPL) {
        m_err->m_hr = hr;
        return raise(&CProcessor::clock_throw_);
    }
    drop_from(p - 1);
    push_value(result);
    return true;
}

bool CProcessor::op_plus(VARIANT* p) {
    long long a, b;
    if (integer_operands(*this, p, &a, &b))
        return put_integer(p - 1, wrapped(static_cast<unsigned long long>(a) + static_cast<unsigned long long>(b)));
    return arith(p, VarAdd);
}

bool CProcessor::op_minus(VARIANT* p) {
    long long a, b;
    if (integer_operands(*this, p, &a, &b))
        return put_integer(p - 1, wrapped(static_cast<unsigned long long>(a) - static_cast<unsigned long long>(b)));
    return arith(p, VarSub);
}

bool CProcessor::op_hat(VARIANT* p) { return arith(p, VarPow); }

bool CProcessor::op_aster(VARIANT* p) {
    long long a, b;
    if (integer_operands(*this, p, &a, &b))
        return put_integer(p - 1, wrapped(static_cast<unsigned long long>(a) * static_cast<unsigned long long>(b)));
    return arith(p, VarMul);
}

bool CProcessor::op_amp(VARIANT* p) {
    if (append_to_temporary(p)) return true;
    return arith(p, VarCat);
}
bool CProcessor::op_and(VARIANT* p) { return arith(p, VarAnd); }
bool CProcessor::op_or(VARIANT* p) { return arith(p, VarOr); }
bool CProcessor::op_xor(VARIANT* p) { return arith(p, VarXor); }

// Division by zero, and any other failed division, is a script error; the
// operands stay where they are.
bool CProcessor::op_slash(VARIANT* p) {
    _variant_t hl, hr_;
    VARIANT* r = plain(right_of(*this, p), hr_);
    _variant_t result;
    HRESULT hr = VarDiv(plain(follow(p - 1), hl), r, &result);
    m_err->m_hr = hr;
    if (FAILED(hr)) return raise(&CProcessor::clock_throw_);
    drop_from(p - 1);
    push_value(result);
    return true;
}

// A zero divisor takes the general way, which raises its error. Every
// remainder by -1 is 0 (the machine division of the most negative integer
// by -1 would trap).
bool CProcessor::op_mod(VARIANT* p) {
    long long a, b;
    if (integer_operands(*this, p, &a, &b) && b != 0) return put_integer(p - 1, b == -1 ? 0 : a % b);
    return arith(p, VarMod);
}

// Integer division fails as "/" does. The most negative integer divided by
// -1 wraps to itself, as its negation does.
bool CProcessor::op_backslash(VARIANT* p) {
    long long a, b;
    if (integer_operands(*this, p, &a, &b) && b != 0) {
        m_err->m_hr = S_OK;
        return put_integer(p - 1, b == -1 ? wrapped(0 - static_cast<unsigned long long>(a)) : a / b);
    }
    _variant_t hl, hr_;
    VARIANT* r = plain(right_of(*this, p), hr_);
    _variant_t result;
    HRESULT hr = VarIdiv(plain(follow(p - 1), hl), r, &result);
    m_err->m_hr = hr;
    if (FAILED(hr)) return raise(&CProcessor::clock_throw_);
    drop_from(p - 1);
    push_value(result);
    return true;
}

namespace {

// A value whose text never fails to be made and has no side effect.
bool is_plain_scalar(const VARIANT* v) {
    switch (v->vt) {
    case VT_EMPTY: case VT_I2: case VT_I4: case VT_I8: case VT_UI1: case VT_UI2: case VT_UI8:
    case VT_R8: case VT_BOOL: case VT_DATE:
        return true;
    default:
        return false;
    }
}

}  // namespace

// A chain "a & b & c": from the second "&" on, the left operand is the
// string the previous one made, owned by its stack entry. The right text is
// appended to it in place, as the general concatenation would give it (by
// the stored counts, zeros included), instead of making a new string each
// time. A right operand that is Null, an object or anything unusual takes
// the general way.
bool CProcessor::append_to_temporary(VARIANT* p) {
    VARIANT* l = p - 1;
    if (l->vt != VT_BSTR || l->wReserved1 != VTX_NONE || !l->bstrVal || p + 1 > top()) return false;
    const VARIANT* r = follow(p + 1);
    if (r->vt == VT_BSTR) {
        if (r->bstrVal == l->bstrVal) return false;
        SysAppendLen(&l->bstrVal, r->bstrVal, SysStringLen(r->bstrVal));
    } else if (is_plain_scalar(r)) {
        _variant_t text;
        VariantChangeType(&text, r, 0, VT_BSTR);
        SysAppendLen(&l->bstrVal, text.bstrVal, SysStringLen(text.bstrVal));
    } else {
        return false;
    }
    drop_from(p);
    return true;
}

// The error mode of a failed operator: a failure code that names a script
// error (a zero divisor is error 11) writes it, any other keeps what the
// record holds; then the frame's handler decides.
bool CProcessor::clock_throw_(word_t&) {
    NameValueError(*m_err);
    return (this->*m_onerr.back())();
}

// The prefix operators fail as the binary ones do.
bool CProcessor::unary(VARIANT* p, HRESULT (*fn)(LPVARIANT, LPVARIANT)) {
    _variant_t hold;
    VARIANT* x = plain(right_of(*this, p), hold);
    _variant_t result;
    HRESULT hr = fn(x, &result);
    if (FAILED(hr) && hr != E_NOTIMPL) {
        m_err->m_hr = hr;
        return raise(&CProcessor::clock_throw_);
    }
    drop_from(p);
    push_value(result);
    return true;
}

bool CProcessor::op_plus1(VARIANT* p) {
    return unary(p, [](LPVARIANT x, LPVARIANT res) {
        _variant_t zero = integer(0);
        return VarAdd(&zero, x, res);
    });
}

bool CProcessor::op_minus1(VARIANT* p) {
    long long x;
    if (p + 1 <= top() && integer_of(follow(p + 1), &x))
        return put_integer(p, wrapped(0 - static_cast<unsigned long long>(x)));
    return unary(p, [](LPVARIANT x, LPVARIANT res) {
        _variant_t zero = integer(0);
        return VarSub(&zero, x, res);
    });
}

bool CProcessor::op_not(VARIANT* p) { return unary(p, VarNot); }

// Comparisons give a Boolean, or Null when either side is Null; a pair
// VarCmp cannot order otherwise is unequal and neither less nor greater.
bool CProcessor::compare(VARIANT* p, bool (*test)(HRESULT)) {
    _variant_t hl, hr_;
    VARIANT* r = plain(right_of(*this, p), hr_);
    HRESULT c = VarCmp(plain(follow(p - 1), hl), r, 0, 0);
    drop_from(p - 1);
    push_comparison(*this, c, test);
    return true;
}

// Two integers compare by value on 64 bits, as VarCmp orders them.
bool CProcessor::op_lthan(VARIANT* p) {
    long long a, b;
    if (integer_operands(*this, p, &a, &b)) return put_bool(p - 1, a < b);
    return compare(p, [](HRESULT c) { return c == VARCMP_LT; });
}
bool CProcessor::op_gthan(VARIANT* p) {
    long long a, b;
    if (integer_operands(*this, p, &a, &b)) return put_bool(p - 1, a > b);
    return compare(p, [](HRESULT c) { return c == VARCMP_GT; });
}
bool CProcessor::op_equal(VARIANT* p) {
    long long a, b;
    if (integer_operands(*this, p, &a, &b)) return put_bool(p - 1, a == b);
    return compare(p, [](HRESULT c) { return c == VARCMP_EQ; });
}
bool CProcessor::op_neq(VARIANT* p) {
    long long a, b;
    if (integer_operands(*this, p, &a, &b)) return put_bool(p - 1, a != b);
    return compare(p, [](HRESULT c) { return c != VARCMP_EQ; });
}

// "<=" and ">=" ask VarCmp a second time for equality, as the language's
// reference behaviour does (an unorderable pair prints its notice twice).
bool CProcessor::op_lethan(VARIANT* p) {
    long long a, b;
    if (integer_operands(*this, p, &a, &b)) return put_bool(p - 1, a <= b);
    _variant_t hl, hr_;
    VARIANT* r = plain(right_of(*this, p), hr_);
    VARIANT* l = plain(follow(p - 1), hl);
    HRESULT c = VarCmp(l, r, 0, 0);
    if (c != VARCMP_LT && c != VARCMP_NULL) c = VarCmp(l, r, 0, 0) == VARCMP_EQ ? VARCMP_EQ : c;
    drop_from(p - 1);
    push_comparison(*this, c, [](HRESULT c) { return c == VARCMP_LT || c == VARCMP_EQ; });
    return true;
}

bool CProcessor::op_gethan(VARIANT* p) {
    long long a, b;
    if (integer_operands(*this, p, &a, &b)) return put_bool(p - 1, a >= b);
    _variant_t hl, hr_;
    VARIANT* r = plain(right_of(*this, p), hr_);
    VARIANT* l = plain(follow(p - 1), hl);
    HRESULT c = VarCmp(l, r, 0, 0);
    if (c != VARCMP_GT && c != VARCMP_NULL) c = VarCmp(l, r, 0, 0) == VARCMP_EQ ? VARCMP_EQ : c;
    drop_from(p - 1);
    push_comparison(*this, c, [](HRESULT c) { return c == VARCMP_GT || c == VARCMP_EQ; });
    return true;
}

namespace {

// Same type and same value, without conversion; objects and arrays by
// identity.
bool strictly_equal(const VARIANT* a, const VARIANT* b) {
    if (a->vt != b->vt) return false;
    switch (a->vt) {
    case VT_EMPTY: case VT_NULL: case VT_ERROR:
        return true;
    case VT_DISPATCH:
        return a->pdispVal == b->pdispVal;
    case VT_ARRAY | VT_VARIANT:
        return a->parray == b->parray;
    case VT_I4: case VT_I8: case VT_UI8:
        return a->llVal == b->llVal;
    case VT_UI2: case VT_BOOL:
        return a->uiVal == b->uiVal;
    case VT_R8: case VT_DATE:
        return a->dblVal == b->dblVal;
    case VT_BSTR:
        return wcscmp(BstrText(a->bstrVal), BstrText(b->bstrVal)) == 0;
    default:
        return false;
    }
}

}  // namespace

bool CProcessor::op_triequal(VARIANT* p) {
    bool b = strictly_equal(follow(p - 1), right_of(*this, p));
    drop_from(p - 1);
    push_bool(*this, b);
    return true;
}

bool CProcessor::op_trineq(VARIANT* p) {
    bool b = !strictly_equal(follow(p - 1), right_of(*this, p));
    drop_from(p - 1);
    push_bool(*this, b);
    return true;
}

bool CProcessor::op_is(VARIANT* p) {
    VARIANT* l = follow(p - 1);
    VARIANT* r = right_of(*this, p);
    bool b = l->vt == VT_DISPATCH && r->vt == VT_DISPATCH && l->pdispVal == r->pdispVal;
    drop_from(p - 1);
    push_bool(*this, b);
    return true;
}

// ++ and --: the operand (normally a variable reference) is updated in
// place; the prefix forms give the new value, the postfix forms the old one.
bool CProcessor::step_in_place(VARIANT* p, bool prefix, HRESULT (*fn)(LPVARIANT, LPVARIANT, LPVARIANT)) {
    VARIANT* x = prefix ? right_of(*this, p) : follow(p - 1);
    _variant_t old(*x), one = integer(1), updated;
    fn(x, &one, &updated);
    VariantCopy(x, &updated);
    drop_from(prefix ? p : p - 1);
    push_value(prefix ? updated : old);
    return true;
}

bool CProcessor::op_incR(VARIANT* p) { return step_in_place(p, true, VarAdd); }
bool CProcessor::op_incL(VARIANT* p) { return step_in_place(p, false, VarAdd); }
bool CProcessor::op_decR(VARIANT* p) { return step_in_place(p, true, VarSub); }
bool CProcessor::op_decL(VARIANT* p) { return step_in_place(p, false, VarSub); }

// Assignment: values above the marker, targets below it; the i-th value
// from the top goes to the target i places below the marker. Every value is
// read before any target is written, so a, b = b, a swaps. The targets stay
// on the stack for the statement's end to clear.
namespace {

// A string value of its own on the stack whose copy would be equal to it: a
// copy ends at the first NUL, so only a text without one may be handed over.
bool is_movable_text(const VARIANT& v) {
    return v.vt == VT_BSTR && v.wReserved1 == VTX_NONE &&
           (!v.bstrVal || wcslen(v.bstrVal) == SysStringLen(v.bstrVal));
}

}  // namespace

bool CProcessor::op_copy(VARIANT* p) {
    size_t n = static_cast<size_t>(top() - p);
    size_t below = static_cast<size_t>(p - base());
    for (size_t i = 1; i <= n; i++) {
        if (i > below || p[-static_cast<ptrdiff_t>(i)].vt != (VT_BYREF | VT_VARIANT) ||
            p[-static_cast<ptrdiff_t>(i)].wReserved1 != VTX_NONE)
            return raise(&CProcessor::clock_throw_invalidcopy);
    }
    if (n == 1 && is_movable_text(p[1])) {
        // The right side is a string made for this statement: hand it over
        // instead of copying it (an assignment in a loop that grows a
        // string would otherwise copy it twice per step).
        VariantClear(p[-1].pvarVal);
        *static_cast<VARIANT*>(p[-1].pvarVal) = p[1];
        p[1].vt = VT_EMPTY;
    } else if (n == 1) {
        VariantCopy(p[-1].pvarVal, follow(p + 1));
    } else if (n > 1) {
        std::vector<_variant_t> values;
        values.reserve(n);
        for (size_t i = 1; i <= n; i++) values.emplace_back(*follow(p + i));
        for (size_t i = 1; i <= n; i++)
            VariantCopy(p[-static_cast<ptrdiff_t>(i)].pvarVal, &values[n - i]);
    }
    drop_from(p);
    return true;
}

// The statement "s = s & text", finishing: the "&" and the assignment done
// as one step that appends to the variable's own string, leaving the stack
// as the assignment would. Same result as concatenating and copying (the
// copy ends at the first zero character), without copying s each time.
// Anything else, or any operand that is not a string, takes the usual way.
bool CProcessor::append_in_place(VARIANT* amp) {
    if (amp + 1 != top() || amp - 4 < base()) return false;
    VARIANT* target = amp - 3;
    if (!is_inst(amp[-2], INST_op_copy) || amp[-4].wReserved1 != VTX_GROUND) return false;
    for (VARIANT* ref : {target, amp - 1})
        if (ref->vt != (VT_BYREF | VT_VARIANT) || ref->wReserved1 != VTX_NONE) return false;
    VARIANT* s = target->pvarVal;
    const VARIANT* text = follow(amp + 1);
    if (amp[-1].pvarVal != s || s->vt != VT_BSTR || !s->bstrVal || text->vt != VT_BSTR ||
        text->bstrVal == s->bstrVal)
        return false;
    SysAppendAsCopy(&s->bstrVal, text->bstrVal, SysStringLen(text->bstrVal));
    drop_from(amp - 2);
    return true;
}

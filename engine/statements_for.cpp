// For ... To ... Step ... Next, For Each ... In ... Next, and Exit For.
//
// For frame:      stmt_for, variable (reference), limit, step, op_step,
//                 VTX_PCFORNEXT (the For line's separator), body ground.
// For Each frame: stmt_foreach, variable (reference), collection,
//                 enumerator, VTX_PCFORNEXT, body ground.
// "next" drops the body ground and jumps back to the For line's separator
// word; the reduction it is in then reaches op_step (For only) and the loop
// test, so the body restarts or is skipped to its Next. A For whose
// variable and step are 64-bit integers skips that round trip: its Next
// adds and tests in place and leaves the frame as those two would.
#include "statements.h"

using namespace stmt;

bool CProcessor::word_for(word_t&) {
    push_inst(INST_stmt_for);
    return true;
}

// "to" and "step" finish the expression before them (the start value's
// assignment, then the limit) and leave the For marker in place.
static bool reduce_to_for(CProcessor& p) {
    for (;;) {
        size_t i = p.m_s.size();
        while (i > 0 && P::kind_of(p.m_s[i - 1]) != VTX_INST && !P::is_ground(p.m_s[i - 1])) i--;
        if (i == 0 || P::is_ground(p.m_s[i - 1])) return fail(p, L"'To' or 'Step' outside a For statement"), true;
        VARIANT* m = &p.m_s[i - 1];
        if (P::is_inst(*m, P::INST_stmt_for)) return true;
        inst_t op = *static_cast<const inst_t*>(m->byref);
        if (P::is_inst(*m, P::INST_op_call)) {
            // The call returns to this word, which then finishes the reduction.
            p.m_pc--;
            if (!(p.*op)(m)) p.m_pc++;
            return true;
        }
        if (!(p.*op)(m)) return true;
    }
}

bool CProcessor::word_to(word_t&) { return reduce_to_for(*this); }
bool CProcessor::word_step(word_t&) { return reduce_to_for(*this); }

// A loop bound as a number: integers stay exact, anything else numeric is
// compared as a double.
namespace {
struct number {
    bool ok = true, integer = true;
    long long i = 0;
    double d = 0;
    explicit number(VARIANT* v) {
        v = P::follow(v);
        switch (v->vt) {
        case VT_EMPTY: break;
        case VT_I8: case VT_I4: i = v->llVal; break;
        case VT_I2: i = v->iVal; break;
        case VT_UI1: i = v->bVal; break;
        case VT_BOOL: i = v->boolVal; break;
        case VT_R8: integer = false, d = v->dblVal; break;
        case VT_R4: integer = false, d = v->fltVal; break;
        case VT_DATE: integer = false, d = v->date; break;
        case VT_BSTR: {
            _variant_t r;
            ok = VariantChangeType(&r, v, 0, VT_R8) >= 0;
            integer = false, d = r.dblVal;
            break;
        }
        default: ok = false;
        }
        if (integer) d = static_cast<double>(i);
    }
};
}  // namespace

// Whether the loop goes on: step > 0 counts up to the limit, any other step
// counts down to it. Sets ok to false for a value that is no number.
static bool loop_goes_on(VARIANT* var, VARIANT* limit, VARIANT* step, bool& ok) {
    number v(var), l(limit), s(step);
    ok = v.ok && l.ok && s.ok;
    if (!ok) return false;
    if (v.integer && l.integer && s.integer) return s.i > 0 ? v.i <= l.i : v.i >= l.i;
    return s.d > 0 ? v.d <= l.d : v.d >= l.d;
}

static bool skip_to_next(CProcessor& p) {
    p.push_counter(VTX_SKIPTONEXT);
    p.m_mode = &CProcessor::clock_skiptonext;
    return false;
}

bool CProcessor::stmt_for(VARIANT* p) {
    size_t at = stack_index(p);
    size_t above = m_s.size() - at - 1;
    if (above == 2) m_s.push_back(_variant_t(1LL));
    else if (above != 3) return fail(*this, L"Expected 'To' and a limit in For statement");  // or a stray value
    // The limit and the step are read once, when the loop starts: a later
    // change to the variables they came from does not move them.
    for (size_t i = at + 2; i <= at + 3; i++) {
        _variant_t v(*follow(&m_s[i]));
        v.wReserved1 = VTX_NONE;
        m_s[i] = std::move(v);
    }
    bool ok;
    bool goes_on = loop_goes_on(&m_s[at + 1], &m_s[at + 2], &m_s[at + 3], ok);
    if (!ok) return fail(*this);
    if (!goes_on) {
        drop_from(at);
        return skip_to_next(*this);
    }
    push_inst(INST_op_step);
    push_word_index(VTX_PCFORNEXT, m_pc - 1);
    push_ground();
    return false;
}

// Adds the step to the variable and moves past the For line's separator, so
// that the loop test which follows in the same reduction restarts the body.
bool CProcessor::op_step(VARIANT* p) {
    size_t at = stack_index(p);
    if (at < 4 || !is_inst(m_s[at - 4], P::INST_stmt_for)) return fail(*this);
    VARIANT* var = follow(&m_s[at - 3]);
    _variant_t sum;
    if (VarAdd(var, &m_s[at - 1], &sum) < 0) return fail(*this);
    VariantCopy(var, &sum);
    if (kind_of(m_s.back()) != VTX_PCFORNEXT) return fail(*this);
    m_pc = word_index(m_s.back()) + 1;
    drop_from(at);
    return true;
}

bool CProcessor::word_foreach(word_t&) {
    push_inst(INST_stmt_foreach);
    return true;
}

bool CProcessor::word_in(word_t&) {
    push_inst(INST_stmt_in);
    return true;
}

namespace {

// Keeps the reference an enumerator handed out as VT_UNKNOWN carries. Such a
// value owns nothing for the value helpers, so the loop's frame holds this
// dispatch object instead: releasing the frame however the loop ends (Next
// running out, Exit For, GoTo, an error) releases the enumerator. It answers
// only the enumerator's interface, by handing out the enumerator itself.
class EnumHolder : public dispatch::Object<> {
public:
    explicit EnumHolder(IUnknown* held) : m_held(held) {}
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override {
        if (riid == IID_IDispatch) {
            AddRef();
            *ppvObject = static_cast<IDispatch*>(this);
            return S_OK;
        }
        return m_held->QueryInterface(riid, ppvObject);
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    ~EnumHolder() override { m_held->Release(); }
    IUnknown* m_held;
};

}  // namespace

// Asks the collection for its enumerator. The collection stays in the frame
// for the whole loop: an enumerator may rely on it without holding it, and
// a collection built by the expression (a literal, a call's result) would
// otherwise be gone after this statement.
bool CProcessor::stmt_in(VARIANT* p) {
    size_t at = stack_index(p);
    if (at >= 1 && is_inst(m_s[at - 1], P::INST_stmt_foreach))
        return fail(*this, L"Expected a variable after 'For Each'");
    if (at < 2 || at + 2 != m_s.size() || !is_inst(m_s[at - 2], P::INST_stmt_foreach))
        return fail(*this, L"'In' outside a For Each statement");
    _variant_t collection(*follow(&m_s[at + 1]));
    collection.wReserved1 = VTX_NONE;
    if (collection.vt == (VT_ARRAY | VT_VARIANT)) {
        // An array is copied here, once: the loop walks that copy, so the
        // body may change or ReDim the variable it came from. In place of
        // an enumerator the frame keeps the position of the next element.
        drop_from(at);
        m_s.push_back(std::move(collection));
        m_s.push_back(_variant_t(0LL));
        push_word_index(VTX_PCFORNEXT, m_pc - 1);
        return true;
    }
    if (collection.vt != VT_DISPATCH || !collection.pdispVal) {
        // Only an object hands out an enumerator.
        m_mode = &CProcessor::clock_throw_noobject;
        m_pc--;
        return false;
    }
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    _variant_t enumerator;
    _com_util::CheckError(collection.pdispVal->Invoke(DISPID_NEWENUM, IID_NULL, 0, DISPATCH_METHOD, &none,
                                                      &enumerator, nullptr, nullptr));
    if (enumerator.vt == VT_UNKNOWN && enumerator.punkVal) {
        // Regression: this reference was never released, and every For Each
        // over a JSON object or array leaked its enumerator.
        IDispatch* holder = new EnumHolder(enumerator.punkVal);
        enumerator.vt = VT_DISPATCH;
        enumerator.pdispVal = holder;
    }
    drop_from(at);
    m_s.push_back(std::move(collection));
    enumerator.wReserved1 = VTX_NONE;
    m_s.push_back(std::move(enumerator));
    push_word_index(VTX_PCFORNEXT, m_pc - 1);
    return true;
}

// The element of an array at position `next` in storage order (every
// dimension, the last index varying fastest), copied into item; 0 when the
// array has no more.
static ULONG next_element(SAFEARRAY* sa, LONGLONG& next, _variant_t& item) {
    if (!sa || static_cast<unsigned long long>(next) >= SafeArrayElementCount(sa)) return 0;
    VariantCopy(&item, &static_cast<VARIANT*>(sa->pvData)[next++]);
    return 1;
}

// Fetches the next element into the loop variable.
bool CProcessor::stmt_foreach(VARIANT* p) {
    size_t at = stack_index(p);
    if (at + 5 != m_s.size() || kind_of(m_s[at + 4]) != VTX_PCFORNEXT) return fail(*this);
    _variant_t item;
    ULONG fetched = 0;
    if (m_s[at + 2].vt == (VT_ARRAY | VT_VARIANT)) {
        fetched = next_element(m_s[at + 2].parray, m_s[at + 3].llVal, item);
    } else {
        _enum_ptr_t items(m_s[at + 3]);
        if (!items) throw _com_error(E_NOINTERFACE);
        _com_util::CheckError(items->Next(1, &item, &fetched));
    }
    if (fetched == 1) {
        VARIANT* var = follow(&m_s[at + 1]);
        if (var == &m_s[at + 1]) return fail(*this, L"Expected a variable after 'For Each'");
        VariantCopy(var, &item);
        var->wReserved1 = VTX_NONE;
        push_ground();
        return false;
    }
    drop_from(at);
    return skip_to_next(*this);
}

bool CProcessor::word_next(word_t&) {
    push_inst(INST_stmt_next);
    return true;
}

// A ground entry on a VTX_PCFORNEXT entry is the base of a For or For Each body.
static bool in_for_body(CProcessor& p, size_t ground) {
    return ground >= 1 && P::is_ground(p.m_s[ground]) &&
           P::kind_of(p.m_s[ground - 1]) == VTX_PCFORNEXT;
}

// The next round of a For loop whose variable and step are 64-bit integers,
// done where the frame stands: the same sum (wrapping), the same test and
// the same frame as op_step and stmt_for leave when they run it, without
// popping the frame's entries and pushing them back. False when the frame
// is of another kind, and the general path runs.
static bool next_in_place(CProcessor& p) {
    const size_t n = p.m_s.size();
    if (n < 7 || !P::is_inst(p.m_s[n - 3], P::INST_op_step) || !P::is_inst(p.m_s[n - 7], P::INST_stmt_for))
        return false;
    VARIANT* var = P::follow(&p.m_s[n - 6]);
    const VARIANT& step = p.m_s[n - 4];
    // A limit that is still a reference (to a by-reference argument) is
    // read anew by the general path, which then keeps the value it read.
    if (var->vt != VT_I8 || step.vt != VT_I8 || (p.m_s[n - 5].vt & VT_BYREF)) return false;
    const number limit(&p.m_s[n - 5]);
    if (!limit.ok || !limit.integer) return false;
    VARIANT sum{};  // as the general path's copy leaves it: every other bit clear
    sum.vt = VT_I8;
    sum.llVal = static_cast<LONGLONG>(static_cast<unsigned long long>(var->llVal) +
                                      static_cast<unsigned long long>(step.llVal));
    *var = sum;
    p.m_pc = P::word_index(p.m_s[n - 2]) + 1;
    if (step.llVal > 0 ? sum.llVal <= limit.i : sum.llVal >= limit.i) return true;
    p.drop_from(n - 7);
    skip_to_next(p);
    return true;
}

bool CProcessor::stmt_next(VARIANT* p) {
    size_t at = stack_index(p);
    drop_from(at);
    if (m_s.empty() || !in_for_body(*this, m_s.size() - 1)) return fail(*this, L"'Next' without 'For'");
    // Either way the loop's own instructions end the reduction.
    if (next_in_place(*this)) return false;
    m_s.pop_back();
    m_pc = word_index(m_s.back());
    return true;
}

// Leaves the innermost For or For Each loop of this procedure.
bool CProcessor::word_exitfor(word_t&) {
    size_t floor = frame_floor(*this);
    for (size_t i = m_s.size(); i-- > floor;) {
        if (!in_for_body(*this, i)) continue;
        for (size_t j = i - 1; j-- > floor;) {
            if (is_inst(m_s[j], P::INST_stmt_for) || is_inst(m_s[j], P::INST_stmt_foreach)) {
                drop_from(j);
                skip_to_next(*this);
                return true;
            }
        }
        break;
    }
    return fail(*this, L"'Exit For' outside a For loop"), true;
}

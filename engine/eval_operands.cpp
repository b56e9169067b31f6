// Operand words: each pushes what its word names onto the value stack. A
// variable is pushed as a reference entry so that an assignment, an
// increment or a by-reference argument reaches the variable itself.
#include "processor.h"

void CProcessor::push_inst(int i) {
    // Markers pending at this call depth stay within its share of the stack.
    if (m_s.size() >= kStatementValues + kCallValues * (m_scope.size() - 1))
        throw std::length_error("value stack full");
    VARIANT& marker = push_blank();
    marker.wReserved1 = VTX_INST;
    marker.byref = const_cast<inst_t*>(&s_insts[i]);
}

void CProcessor::push_kind(VARENUMX kind, void* p) {
    VARIANT& marker = push_blank();
    marker.wReserved1 = static_cast<WORD>(kind);
    marker.byref = p;
}

void CProcessor::push_word_index(VARENUMX kind, size_t index) {
    push_kind(kind, reinterpret_cast<void*>(static_cast<uintptr_t>(index)));
}

void CProcessor::push_counter(VARENUMX kind) {
    VARIANT& counter = push_blank();
    counter.wReserved1 = static_cast<WORD>(kind);
    counter.llVal = 1;
    counter.wReserved2 = 0;  // the skip has not passed a word yet
}

void CProcessor::push_ref(VARIANT* target) {
    VARIANT& ref = push_blank();
    ref.vt = VT_BYREF | VT_VARIANT;
    ref.pvarVal = target;
}

// Values that come back from objects may carry anything in the reserved
// word; on the stack it names the entry's kind, so it is cleared. The bits
// move field by field, each read matching how it was last written.
void CProcessor::push_value(VARIANT& v) {
    if (m_s.size() == m_s.capacity()) VariantClear(&v);  // the push throws: v is ours to release
    VARIANT& value = push_blank();
    value.vt = v.vt;
    value.wReserved2 = v.wReserved2;
    value.wReserved3 = v.wReserved3;
    value.llVal = v.llVal;
    v.vt = VT_EMPTY;
}

namespace {

// A by-reference parameter slot already holds a reference: pass it on
// rather than making a reference to a reference.
void push_slot(CProcessor& p, _variant_t& slot) {
    if (slot.vt & VT_BYREF) {
        _variant_t bits;
        static_cast<VARIANT&>(bits) = slot;
        bits.wReserved1 = VTX_NONE;
        p.m_s.push_back(std::move(bits));
    } else {
        p.push_ref(&slot);
    }
}

size_t slot_index(const word_t& w) { return static_cast<size_t>(w.v.llVal); }

}  // namespace

bool CProcessor::word_literal(word_t& w) {
    m_s.emplace_back(w.v);
    return true;
}

bool CProcessor::word_dim(word_t& w) {
    push_slot(*this, m_scope.back()[slot_index(w)]);
    return true;
}

// A name of the enclosing body: the instance's fields when a method of this
// processor's class runs, the program-level variables when a procedure of
// the main program runs (also when a class method or a closure called it).
bool CProcessor::word_pdim(word_t& w) {
    dims_t& dims = m_pp->m_parent == m_p0 ? m_scope.front() : *m_pgdims;
    size_t i = slot_index(w);
    if (i >= dims.size()) throw _com_error(DISP_E_MEMBERNOTFOUND);
    push_slot(*this, dims[i]);
    return true;
}

bool CProcessor::word_gdim(word_t& w) {
    push_slot(*this, (*m_pgdims)[slot_index(w)]);
    return true;
}

bool CProcessor::word_cdim(word_t& w) {
    push_ref(&m_cdims[slot_index(w)]);
    return true;
}

_variant_t*& CProcessor::autocache_entry(const word_t& w) {
    const auto& code = m_p0->m_code;
    std::less<const word_t*> before;
    if (!code.empty() && !before(&w, &code.front()) && !before(&code.back(), &w)) {
        if (m_autovec.size() != code.size()) m_autovec.assign(code.size(), nullptr);
        return m_autovec[static_cast<size_t>(&w - &code.front())];
    }
    return m_autocache[&w];
}

namespace {

// Words that can begin an argument written after a procedure's name.
bool begins_argument(const word_t& w) {
    typedef CProcessor P;
    static const P::mode_t operands[] = {&P::word_,       &P::word_literal, &P::word_dim,
                                         &P::word_pdim,   &P::word_gdim,    &P::word_cdim,
                                         &P::word_env,    &P::word_func,    &P::word_ext,
                                         &P::word_jsonobj, &P::word_jsonary, &P::word_new,
                                         &P::word_me,     &P::word_err,     &P::word_not};
    for (P::mode_t h : operands)
        if (P::is_word(w, h)) return true;
    return false;
}

}  // namespace

// An undeclared name that holds no array and no object, written as a call:
// followed by "(" (not after ReDim), or first in a statement and followed
// by an argument. No procedure has that name, so the call is an error that
// names it instead of reading an empty variable.
bool CProcessor::called_undefined(const VARIANT& value) {
    if (value.vt != VT_EMPTY) return false;
    const word_t& next = next_word();
    if (is_word(next, &CProcessor::word_parenL)) {
        const VARIANT& below = m_s[m_s.size() - 2];  // under the name's own reference
        return !is_inst(below, INST_stmt_redim) && !is_inst(below, INST_stmt_redimpreserve);
    }
    const word_t& before = prev_word();
    const bool first = is_word(before, &CProcessor::word_colon) || is_word(before, &CProcessor::word_else);
    return first && begins_argument(next);
}

// An undeclared name: a variable of the current call, unless the program
// level already has one of that name.
bool CProcessor::word_(word_t& w) {
    bool pushed = word_variable(w);
    if (pushed && m_mode == &CProcessor::clock_ && called_undefined(*follow(top()))) {
        m_s.pop_back();
        m_mode = &CProcessor::clock_throw_undefined;
        --m_pc;
    }
    return pushed;
}

bool CProcessor::word_variable(word_t& w) {
    if (m_pp->m_option_explicit) {
        m_mode = &CProcessor::clock_throw_unknownname;
        --m_pc;
        return true;
    }
    if (m_autodim.size() == 1) {
        // One map holds every undeclared name here: look each word up once,
        // remembering the entry by the word's place in the program.
        _variant_t*& entry = autocache_entry(w);
        if (!entry) entry = &m_autodim.front().emplace(w.s, _variant_t()).first->second;
        push_ref(entry);
        return true;
    }
    autodims_t& inner = m_autodim.back();
    auto it = inner.find(w.s);
    if (it == inner.end() && &inner != &m_autodim.front()) {
        auto outer = m_autodim.front().find(w.s);
        if (outer != m_autodim.front().end()) {
            push_ref(&outer->second);
            return true;
        }
    }
    if (it == inner.end()) it = inner.emplace(w.s, _variant_t()).first;
    push_ref(&it->second);
    return true;
}

// Host objects: the word holds a reference to the host's map entry (or the
// host's own by-reference value); no reference count is taken.
bool CProcessor::word_ext(word_t& w) {
    _variant_t bits;
    static_cast<VARIANT&>(bits) = w.v;
    m_s.push_back(std::move(bits));
    return true;
}

// A host member bound to its DISPID; the object was pushed by "@ext" and the
// dot between them became "@noop".
bool CProcessor::word_extdisp(word_t& w) {
    m_s.emplace_back(w.v);
    push_inst(INST_op_invoke);
    return true;
}

// Whether a function or procedure word is called at once, without
// arguments: inside an expression and not followed by "(", it leaves the ","
// or ")" after it to the expression around it (Year(Now), Month(Now)). At
// the start of a statement its arguments follow it without parentheses.
bool CProcessor::called_bare() const {
    if (is_word(next_word(), &CProcessor::word_parenL)) return false;
    const word_t& before = prev_word();
    return !is_word(before, &CProcessor::word_colon) && !is_word(before, &CProcessor::word_else);
}

bool CProcessor::word_env(word_t& w) {
    m_s.emplace_back(static_cast<IDispatch*>(m_env));
    m_s.emplace_back(w.v);
    push_inst(INST_op_invoke);
    if (called_bare()) run_inst(top());  // a failure is raised on this word
    return true;
}

bool CProcessor::word_noop(word_t&) { return true; }

// A procedure name: the procedure, then a call marker that collects its
// arguments. After New the procedure itself is the operand.
bool CProcessor::word_func(word_t& w) {
    bool after_new = !m_s.empty() && is_inst(m_s.back(), INST_stmt_new);
    push_kind(VTX_PROGRAM, w.v.byref);
    if (after_new) return true;
    push_inst(INST_op_call);
    // The call returns to the word after this one, its result on top.
    if (called_bare()) run_inst(top());
    return true;
}

bool CProcessor::word_class(word_t& w) {
    push_kind(VTX_CLASS, w.v.byref);
    return true;
}

// "Err" stands for the Err object where an object is wanted: before "."
// or "?.", as the whole value of an assignment (Set e = Err), as the target
// of With, and as a whole argument of a script procedure or a script
// object's method, which may read its members. Anywhere else a value is wanted (WScript.Echo Err,
// If Err Then, Err <> 0, "code " & Err), it is its default member, Number.
bool CProcessor::err_as_object() {
    const word_t& next = next_word();
    if (is_word(next, &CProcessor::word_dot) || is_word(next, &CProcessor::word_quesdot)) return true;
    const bool whole = is_word(next, &CProcessor::word_colon) || is_word(next, &CProcessor::word_comma) ||
                       is_word(next, &CProcessor::word_parenR) || is_word(next, &CProcessor::word_exit);
    if (!whole || m_s.empty()) return false;
    const VARIANT& last = m_s.back();
    if (is_inst(last, INST_op_copy)) return !is_word(next, &CProcessor::word_comma);
    VARIANT* m = find_marker();
    if (!m || kind_of(*m) != VTX_INST) return false;
    if (is_inst(*m, INST_op_call) || is_inst(*m, INST_stmt_with)) return true;
    if (!is_inst(*m, INST_op_invoke) || stack_index(m) < 2) return false;
    VARIANT* target = follow(m - 2);
    return target->vt == VT_DISPATCH && dynamic_cast<CProcessor*>(target->pdispVal) != nullptr;
}

bool CProcessor::word_err(word_t&) {
    if (err_as_object()) {
        m_s.emplace_back(static_cast<IDispatch*>(static_cast<Error*>(m_err)));
        return true;
    }
    VARIANT& number = push_blank();
    number.vt = VT_I8;
    number.llVal = m_err->number();
    return true;
}

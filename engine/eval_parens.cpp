// Parentheses and the null-coalescing "??". A "(" right after an operand
// opens an argument or index list; anywhere else it groups. A ")" reduces to
// the list's owner or to its grouping marker.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "processor.h"

// Words after which a "(" continues the operand: names, bound procedures and
// host members, a closing parenthesis (f(1)(2)), and a member name after "."
// whatever its text (o.Step(1)).
namespace {

const handler_t operand_handlers[] = {
    &CProcessor::word_, &CProcessor::word_dim, &CProcessor::word_pdim, &CProcessor::word_gdim,
    &CProcessor::word_cdim, &CProcessor::word_ext, &CProcessor::word_extdisp, &CProcessor::word_env,
    &CProcessor::word_func, &CProcessor::word_parenR, &CProcessor::word_me, &CProcessor::word_err,
    &CProcessor::word_literal, &CProcessor::word_jsonobj, &CProcessor::word_jsonary,
    &CProcessor::word_closure, &CProcessor::word_class,
};

// The entries of the word table whose handler is one of the above, in a
// small open-addressed table by address: a word is found in one or two
// probes instead of one comparison of handlers per kind (the hot path of
// every "(").
class EntrySet {
public:
    EntrySet() {
        for (const auto& word : CProcessor::s_words)
            for (handler_t h : operand_handlers)
                if (word.second == h) insert(&word.second);
    }
    bool contains(const handler_t* e) const {
        for (size_t i = slot_of(e);; i = (i + 1) % kSlots) {
            if (m_slots[i] == e) return true;
            if (!m_slots[i]) return false;
        }
    }

private:
    static constexpr size_t kSlots = 256;  // a power of two, far above the entries' count
    static size_t slot_of(const handler_t* e) {
        return (reinterpret_cast<uintptr_t>(e) / alignof(std::max_align_t)) % kSlots;
    }
    void insert(const handler_t* e) {
        size_t i = slot_of(e);
        while (m_slots[i]) i = (i + 1) % kSlots;
        m_slots[i] = e;
    }
    const handler_t* m_slots[kSlots] = {};
};

}  // namespace

bool CProcessor::is_operand(const word_t& w) {
    static const EntrySet entries;
    return entries.contains(w.p);
}

bool CProcessor::after_operand() const {
    if (m_pc < 2) return false;
    if (is_operand(m_pp->m_code[m_pc - 2])) return true;
    if (m_pc < 3) return false;
    const word_t& dot = m_pp->m_code[m_pc - 3];
    return is_word(dot, &CProcessor::word_dot) || is_word(dot, &CProcessor::word_quesdot) ||
           is_word(dot, &CProcessor::word_noop);
}

bool CProcessor::word_parenL(word_t&) {
    if (!after_operand()) {
        push_inst(INST_op_parenL);
        return true;
    }
    size_t n = m_s.size();
    bool redim = n >= 2 && (is_inst(m_s[n - 2], INST_stmt_redim) || is_inst(m_s[n - 2], INST_stmt_redimpreserve));
    VARIANT* top = this->top();
    if (top->wReserved1 == VTX_NONE && !redim) {
        VARIANT* v = follow(top);
        if (v->vt == VT_DISPATCH) {
            _variant_t member;
            member.vt = VT_I4;
            member.lVal = DISPID_VALUE;
            m_s.push_back(std::move(member));
            push_inst(INST_op_invoke);
        } else if (v->vt == (VT_ARRAY | VT_VARIANT)) {
            push_inst(INST_op_array);
        }
    }
    VARIANT& now = m_s.back();
    if (now.wReserved1 == VTX_INST && !is_inst(now, INST_op_invoke) && !is_inst(now, INST_op_call) &&
        !is_inst(now, INST_op_array))
        push_inst(INST_op_parenL);
    return true;
}

bool CProcessor::word_parenR(word_t&) {
    for (;;) {
        VARIANT* m = find_marker();
        if (!m || m->wReserved1 == VTX_GROUND) return false;
        size_t inst = inst_index(*m);
        bool list = inst == INST_op_invoke || inst == INST_op_call || inst == INST_op_array;
        if (list) {
            // The list closes a write target when an assignment follows: as
            // the whole statement's target for "=", always for ":=". A
            // procedure's call is one only when it has a Property Let.
            const word_t& next = next_word();
            bool assign = is_word(next, &CProcessor::word_coleq) ||
                          (is_word(next, &CProcessor::word_equal) && pending_insts() == 1);
            if (assign && inst == INST_op_call && call_becomes_let(m)) {
                ++m_pc;
                return true;
            }
            if (assign && inst != INST_op_call) {
                int put = inst == INST_op_invoke ? INST_op_invoke_put : INST_op_array_put;
                m->byref = const_cast<inst_t*>(&s_insts[put]);
                ++m_pc;
                return true;
            }
        }
        if (!run_inst(m) || list) return true;
    }
}

// The grouping marker leaves the stack; returning false ends the ")" scan.
// The marker owns nothing, so the entries above it move down by their bits
// (an erase would move-assign each one) and the vacated top goes as Empty.
bool CProcessor::op_parenL(VARIANT* p) {
    VARIANT* last = top();
    std::memmove(static_cast<void*>(p), static_cast<const void*>(p + 1), static_cast<size_t>(last - p) * sizeof(VARIANT));
    last->vt = VT_EMPTY;
    m_s.pop_back();
    return false;
}

// "a ?? b": the value just before "??" stands unless it is Empty or Nothing;
// then it is dropped and the right operand takes its place.
bool CProcessor::word_quesques(word_t&) {
    if (!is_word(prev_word(), &CProcessor::word_parenL) && !do_left_invoke()) return true;
    VARIANT* top = this->top();
    VARIANT* v = follow(top);
    if (top->wReserved1 == VTX_NONE && (v->vt == VT_EMPTY || (v->vt == VT_DISPATCH && !v->pdispVal))) {
        m_s.pop_back();
        return true;
    }
    m_mode = &CProcessor::clock_shortcircuit;
    return true;
}

// Skips the right operand of "??" in one tick: up to the end of the
// enclosing argument, parenthesis or statement.
bool CProcessor::clock_shortcircuit(word_t&) {
    static const handler_t ends[] = {
        &CProcessor::word_comma, &CProcessor::word_colon, &CProcessor::word_else, &CProcessor::word_elseif,
        &CProcessor::word_endif, &CProcessor::word_in, &CProcessor::word_to, &CProcessor::word_step,
        &CProcessor::word_exit,
    };
    --m_pc;
    size_t depth = 1;
    for (;; ++m_pc) {
        const word_t& w = m_pp->m_code[m_pc];
        if (is_word(w, &CProcessor::word_parenL)) {
            depth++;
            continue;
        }
        if (is_word(w, &CProcessor::word_parenR)) {
            if (--depth == 0) break;
            continue;
        }
        bool end = false;
        for (handler_t h : ends)
            if (*w.p == h) end = true;
        if (end && depth == 1) break;
        if (is_word(w, &CProcessor::word_exit)) return false;
    }
    m_mode = &CProcessor::clock_;
    return true;
}

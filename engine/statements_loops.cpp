// Do While / Do Until / While ... Loop / Wend, and Exit Do.
//
// Frame while the body runs: loop head (the word index of the condition),
// the stmt_do marker, the body's ground entry. "loop" drops the ground entry
// and jumps back to the condition, which the same stmt_do marker tests again.
#include "statements.h"

using namespace stmt;

bool CProcessor::word_dowhile(word_t&) {
    push_word_index(VTX_PCFORLOOPWHILE, m_pc);
    push_inst(INST_stmt_do);
    return true;
}

bool CProcessor::word_dountil(word_t&) {
    push_word_index(VTX_PCFORLOOPUNTIL, m_pc);
    push_inst(INST_stmt_do);
    return true;
}

static bool skip_to_loop(CProcessor& p) {
    p.push_counter(VTX_SKIPTOLOOP);
    p.m_mode = &CProcessor::clock_skiptoloop;
    return false;
}

bool CProcessor::stmt_do(VARIANT* p) {
    size_t at = stack_index(p);
    if (at == 0 || at + 1 >= m_s.size()) return fail(*this);  // no condition
    WORD head = kind_of(m_s[at - 1]);
    bool value = static_cast<bool>(*reinterpret_cast<_variant_t*>(follow(&m_s[at + 1])));
    if (value == (head == VTX_PCFORLOOPWHILE)) {
        drop_from(at + 1);
        push_ground();
        return false;
    }
    drop_from(at - 1);
    return skip_to_loop(*this);
}

// The body's ground entry sits on the stmt_do marker, which sits on the head.
static bool in_do_body(CProcessor& p, size_t ground) {
    return ground >= 2 && P::is_ground(p.m_s[ground]) && P::is_inst(p.m_s[ground - 1], P::INST_stmt_do) &&
           (P::kind_of(p.m_s[ground - 2]) == VTX_PCFORLOOPWHILE || P::kind_of(p.m_s[ground - 2]) == VTX_PCFORLOOPUNTIL);
}

bool CProcessor::word_loop(word_t&) {
    size_t top = m_s.size() - 1;
    if (!in_do_body(*this, top)) return fail(*this), true;  // Loop without Do
    m_pc = word_index(m_s[top - 2]);
    m_s.pop_back();
    return true;
}

// Leaves the innermost Do loop of this procedure, whatever blocks inside it
// are still open.
bool CProcessor::word_exitdo(word_t&) {
    size_t floor = frame_floor(*this);
    for (size_t i = m_s.size(); i-- > floor;) {
        if (in_do_body(*this, i) && i - 2 >= floor) {
            drop_from(i - 2);
            skip_to_loop(*this);
            return true;
        }
    }
    return fail(*this), true;  // Exit Do outside a Do loop
}

// Do While / Do Until / While ... Loop / Wend, Do ... Loop While / Until,
// Do ... Loop, and Exit Do.
//
// Frame while the body runs: loop head (the word index of the condition),
// the stmt_do marker, the body's ground entry. "loop" drops the ground entry
// and jumps back to the condition, which the same stmt_do marker tests again.
// A Do without a condition has a head of its own kind (VTX_PCFORLOOP): its
// stmt_do has nothing to test and always runs the body. "loop while" and
// "loop until" replace the body's ground entry by their own marker; their
// condition decides between jumping back to the head and leaving the loop.
#include "statements.h"

using namespace stmt;

// "do" alone shares this handler; its own entry of the word table tells it apart.
bool CProcessor::word_dowhile(word_t& w) {
    static const handler_t* bare = P::map_word(L"do");
    push_word_index(w.p == bare ? VTX_PCFORLOOP : VTX_PCFORLOOPWHILE, m_pc);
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
    if (at == 0) return fail(*this);
    WORD head = kind_of(m_s[at - 1]);
    if (head == VTX_PCFORLOOP && at + 1 == m_s.size()) {
        push_ground();
        return false;
    }
    if (at + 1 >= m_s.size()) return fail(*this, L"Expected a condition after 'While' or 'Until'");
    bool value = static_cast<bool>(*reinterpret_cast<_variant_t*>(follow(&m_s[at + 1])));
    if (value == (head == VTX_PCFORLOOPWHILE)) {
        drop_from(at + 1);
        push_ground();
        return false;
    }
    drop_from(at - 1);
    return skip_to_loop(*this);
}

static bool is_loop_head(WORD kind) {
    return kind == VTX_PCFORLOOPWHILE || kind == VTX_PCFORLOOPUNTIL || kind == VTX_PCFORLOOP;
}

// The body's ground entry sits on the stmt_do marker, which sits on the head.
static bool in_do_body(CProcessor& p, size_t ground) {
    return ground >= 2 && P::is_ground(p.m_s[ground]) &&
           P::is_inst(p.m_s[ground - 1], P::INST_stmt_do) &&
           is_loop_head(P::kind_of(p.m_s[ground - 2]));
}

// "loop while" and "loop until" share this handler, told apart by their entries.
bool CProcessor::word_loop(word_t& w) {
    static const handler_t* loop_while = P::map_word(L"loop while");
    static const handler_t* loop_until = P::map_word(L"loop until");
    size_t top = m_s.size() - 1;
    if (!in_do_body(*this, top)) return fail(*this, L"'Loop' without 'Do'"), true;
    m_s.pop_back();
    if (w.p == loop_while || w.p == loop_until) {
        push_inst(w.p == loop_while ? INST_stmt_loopwhile : INST_stmt_loopuntil);
        return true;
    }
    m_pc = word_index(m_s[top - 2]);
    return true;
}

// The condition after "loop while" (go_on true) or "loop until" (false):
// back to the loop's head, or out of the loop, its frame gone.
static bool loop_test(CProcessor& p, VARIANT* marker, bool go_on) {
    size_t at = p.stack_index(marker);
    if (at < 2 || at + 2 != p.m_s.size() || !P::is_inst(p.m_s[at - 1], P::INST_stmt_do))
        return fail(p);
    bool value = static_cast<bool>(*reinterpret_cast<_variant_t*>(P::follow(&p.m_s[at + 1])));
    if (value == go_on) {
        p.m_pc = P::word_index(p.m_s[at - 2]);
        p.drop_from(at);
    } else {
        p.drop_from(at - 2);
    }
    return false;
}

bool CProcessor::stmt_loopwhile(VARIANT* p) { return loop_test(*this, p, true); }
bool CProcessor::stmt_loopuntil(VARIANT* p) { return loop_test(*this, p, false); }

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
    return fail(*this, L"'Exit Do' outside a Do loop"), true;
}

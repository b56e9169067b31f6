// Leaving blocks by a jump: GoTo, and an error that On Error GoTo Catch
// sends to its handler block. Only the blocks that keep a frame count
// (loops, For, Select Case, With); If blocks keep none.
#include "statements.h"

namespace stmt {

// The nearest entry at or above the frame floor that satisfies test, or npos.
template <class Test>
static size_t find_down(CProcessor& p, Test test) {
    size_t floor = frame_floor(p);
    for (size_t i = p.m_s.size(); i-- > floor;)
        if (test(p.m_s[i])) return i;
    return npos;
}

// Removes the frame of the block that word w starts or ends.
static bool unwind(CProcessor& p, const word_t& w) {
    size_t at;
    if (P::is_word(w, &CProcessor::word_dowhile) || P::is_word(w, &CProcessor::word_dountil) ||
        P::is_word(w, &CProcessor::word_loop)) {
        at = find_down(p, [](const VARIANT& e) { return P::is_inst(e, P::INST_stmt_do); });
        if (at == npos || at < 2) return false;
        p.drop_from(at - 1);  // the loop head too
    } else if (P::is_word(w, &CProcessor::word_for) || P::is_word(w, &CProcessor::word_foreach) ||
               P::is_word(w, &CProcessor::word_next)) {
        at = find_down(p, [](const VARIANT& e) {
            return P::is_inst(e, P::INST_stmt_for) || P::is_inst(e, P::INST_stmt_foreach);
        });
        if (at == npos) return false;
        p.drop_from(at);
    } else if (P::is_word(w, &CProcessor::word_selectcase) ||
               P::is_word(w, &CProcessor::word_endselect)) {
        // A matched case's body ground, or a select still comparing cases.
        at = find_down(p, [](const VARIANT& e) { return P::is_ground(e); });
        size_t waiting =
            find_down(p, [](const VARIANT& e) { return P::is_inst(e, P::INST_stmt_selectcase); });
        if (waiting != npos && (at == npos || waiting > at)) at = waiting;
        if (at == npos) return false;
        p.drop_from(at);
    } else {  // With
        if (p.m_with.back().size() < 2) return false;
        p.m_with.back().pop_back();
    }
    return true;
}

bool walk_unwinding(CProcessor& p, size_t from, size_t target) {
    const std::vector<word_t>& code = p.m_pp->m_code;
    long balance = 0;
    if (target < from) {
        for (size_t i = from; i-- > target + 1;) {
            if (is_block_end(code[i])) {
                balance++;
            } else if (is_block_start(code[i])) {
                if (balance == 0) {
                    if (!unwind(p, code[i])) return false;
                } else {
                    balance--;
                }
            }
        }
    } else {
        for (size_t i = from; i < target; i++) {
            if (is_block_start(code[i])) {
                balance++;
            } else if (is_block_end(code[i])) {
                if (balance == 0) {
                    if (!unwind(p, code[i])) return false;
                } else {
                    balance--;
                }
            }
        }
    }
    return balance == 0;
}

}  // namespace stmt

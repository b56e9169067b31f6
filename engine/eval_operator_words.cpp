// Operator words: each decides between its unary and binary form, reduces
// what binds at least as tightly, and leaves its instruction pending.
#include "processor.h"

namespace {

// A postfix ++/-- on top is a complete operand, not an operator waiting
// for one.
bool postfix_on_top(const CProcessor& p) {
    const VARIANT& top = p.m_s.back();
    return CProcessor::is_inst(top, CProcessor::INST_op_incL) || CProcessor::is_inst(top, CProcessor::INST_op_decL);
}

}  // namespace

// "+" and "-" are unary at the start of an operand: after an operator or
// any other marker, and after "," "(" "to" "step" "=" ":=" (where the stack
// top may still be the value before them, as in ReDim a(-1), or the last
// index of a write target, as in a(1) = -1).
static bool unary_sign(CProcessor& p) {
    if (p.m_s.back().wReserved1 != VTX_NONE) return !postfix_on_top(p);
    const word_t& prev = p.prev_word();
    return CProcessor::is_word(prev, &CProcessor::word_comma) ||
           CProcessor::is_word(prev, &CProcessor::word_parenL) ||
           CProcessor::is_word(prev, &CProcessor::word_to) ||
           CProcessor::is_word(prev, &CProcessor::word_step) ||
           CProcessor::is_word(prev, &CProcessor::word_equal) ||
           CProcessor::is_word(prev, &CProcessor::word_coleq);
}

bool CProcessor::word_plus(word_t&) {
    if (!unary_sign(*this)) return binary(INST_op_plus);
    push_inst(INST_op_plus1);
    return true;
}

bool CProcessor::word_minus(word_t&) {
    if (!unary_sign(*this)) return binary(INST_op_minus);
    push_inst(INST_op_minus1);
    return true;
}

bool CProcessor::word_inc(word_t&) {
    bool prefix = m_s.back().wReserved1 != VTX_NONE && !postfix_on_top(*this);
    push_inst(prefix ? INST_op_incR : INST_op_incL);
    return true;
}

bool CProcessor::word_dec(word_t&) {
    bool prefix = m_s.back().wReserved1 != VTX_NONE && !postfix_on_top(*this);
    push_inst(prefix ? INST_op_decR : INST_op_decL);
    return true;
}

bool CProcessor::word_not(word_t&) { return binary(INST_op_not); }

bool CProcessor::word_hat(word_t&) { return binary(INST_op_hat); }
bool CProcessor::word_aster(word_t&) { return binary(INST_op_aster); }
bool CProcessor::word_slash(word_t&) { return binary(INST_op_slash); }
bool CProcessor::word_backslash(word_t&) { return binary(INST_op_backslash); }
bool CProcessor::word_mod(word_t&) { return binary(INST_op_mod); }
bool CProcessor::word_amp(word_t&) { return binary(INST_op_amp); }
bool CProcessor::word_lthan(word_t&) { return binary(INST_op_lthan); }
bool CProcessor::word_gthan(word_t&) { return binary(INST_op_gthan); }
bool CProcessor::word_lethan(word_t&) { return binary(INST_op_lethan); }
bool CProcessor::word_gethan(word_t&) { return binary(INST_op_gethan); }
bool CProcessor::word_neq(word_t&) { return binary(INST_op_neq); }
bool CProcessor::word_eqeq(word_t&) { return binary(INST_op_equal); }
bool CProcessor::word_eqeqeq(word_t&) { return binary(INST_op_triequal); }
bool CProcessor::word_exeqeq(word_t&) { return binary(INST_op_trineq); }
bool CProcessor::word_is(word_t&) { return binary(INST_op_is); }
bool CProcessor::word_and(word_t&) { return binary(INST_op_and); }
bool CProcessor::word_or(word_t&) { return binary(INST_op_or); }
bool CProcessor::word_xor(word_t&) { return binary(INST_op_xor); }

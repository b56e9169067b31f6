// If / ElseIf / Else / End If, block and one-line forms.
//
// A block If keeps nothing on the stack while its branch runs. A false
// condition skips forward to its Else, ElseIf or End If; a branch that runs
// into Else or ElseIf skips to End If. A one-line If never leaves its line,
// so it is handled by moving m_pc directly, and every skip mode passes over
// it whole.
#include "statements.h"

using namespace stmt;

bool CProcessor::word_if(word_t&) {
    push_inst(INST_stmt_if);
    return true;
}

// Reduced by the "then" (or the separator) that ends the header.
bool CProcessor::stmt_if(VARIANT* p) {
    if (stack_index(p) + 1 >= m_s.size()) return fail(*this, L"Expected a condition after 'If'");
    bool taken = static_cast<bool>(*reinterpret_cast<_variant_t*>(follow(p + 1)));
    drop_from(stack_index(p));
    const std::vector<word_t>& code = m_pp->m_code;
    size_t then = m_pc - 1;
    if (is_then(code[then]) && starts_statement(code, then + 1)) {
        if (!taken) m_pc = one_line_false_target(code, then);
        return true;
    }
    if (!taken) {
        push_counter(VTX_SKIPTOELSE);
        m_mode = &CProcessor::clock_skiptoelse;
        return false;
    }
    return true;
}

// Reached when a branch has run to its end.
bool CProcessor::word_else(word_t& w) {
    const std::vector<word_t>& code = m_pp->m_code;
    size_t at = m_pc - 1;
    if (one_line_else(code, at)) {
        // The then-statement has no separator before Else: finish it first.
        // A call it makes runs this word again when it returns.
        CProgram* pp = m_pp;
        if (!word_colon(w)) return false;
        if (m_pp != pp || m_pc != at + 1 || m_mode != &CProcessor::clock_) return true;
        m_pc = line_end(code, at);
        return true;
    }
    push_counter(VTX_SKIPTOENDIF);
    m_mode = &CProcessor::clock_skiptoendif;
    return true;
}

bool CProcessor::word_elseif(word_t&) {
    push_counter(VTX_SKIPTOENDIF);
    m_mode = &CProcessor::clock_skiptoendif;
    return true;
}

bool CProcessor::word_endif(word_t&) { return true; }

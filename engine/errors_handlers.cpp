// The error handlers (one per call frame on m_onerr), the four On Error
// words and the two skips of the protected block.
//
//   On Error GoTo Catch     this frame's handler becomes onerr_gotocatch
//     protected statements
//   On Error Catch          reached without error: skip to On Error GoTo 0
//     handler statements    reached through an error, handler back to default
//   On Error GoTo 0
#include "statements.h"

using namespace stmt;

// Leaves the call frame on top: its block frames, its return markers and
// its per-call stacks; execution is back at the call in the caller. A frame
// that a host or another object opened by calling into this processor is a
// boundary: its "caller" is the procedure itself, resting on its end word,
// and a handler of the finished run below it must not take the error.
static bool leave_call(CProcessor& p) {
    size_t base = procedure_base(p);
    if (base == npos || base < 2 || P::kind_of(p.m_s[base - 2]) != VTX_POFORRETURN) return false;
    CProgram* back = static_cast<CProgram*>(p.m_s[base - 2].byref);
    if (back == p.m_pp && P::word_index(p.m_s[base - 1]) + 1 == back->m_code.size()) return false;
    p.m_pc = P::word_index(p.m_s[base - 1]);
    p.m_pp = static_cast<CProgram*>(p.m_s[base - 2].byref);
    p.drop_from(base - 2);
    p.m_scope.pop_back();
    p.m_autodim.pop_back();
    p.m_with.pop_back();
    p.m_onerr.pop_back();
    return true;
}

// The default: the error leaves procedures until one whose frame has a
// handler; with none, the run stops in the error mode that raised it.
bool CProcessor::onerr_goto0() {
    size_t handler = m_onerr.size();
    while (handler-- > 0)
        if (m_onerr[handler] != &CProcessor::onerr_goto0) break;
    if (handler == npos) return false;
    while (m_onerr.size() - 1 > handler)
        if (!leave_call(*this)) return false;
    return (this->*m_onerr.back())();
}

static void pop_statement(CProcessor& p) {
    while (!p.m_s.empty() && !P::is_ground(p.m_s.back())) p.m_s.pop_back();
}

// Goes on after the separator that ends the failing statement. A failing
// separator (the word that reduced the statement) is that separator. A
// block whose header failed is not entered: its body is skipped.
bool CProcessor::onerr_resumenext() {
    const std::vector<word_t>& code = m_pp->m_code;
    const word_t& first = code[statement_start(code, m_pc - 1)];
    while (m_pc + 1 < code.size() && !is_separator(code[m_pc - 1])) m_pc++;
    m_mode = &CProcessor::clock_;
    if (is_word(first, &CProcessor::word_case) || is_word(first, &CProcessor::word_caseelse)) {
        // A case that fails counts as one that did not match.
        size_t floor = frame_floor(*this);
        for (size_t i = m_s.size(); i-- > floor;) {
            if (is_inst(m_s[i], P::INST_stmt_case) || is_inst(m_s[i], P::INST_stmt_caseelse)) {
                drop_from(i);
                push_counter(VTX_SKIPTOCASE);
                m_mode = &CProcessor::clock_skiptocase;
                return true;
            }
        }
    }
    pop_statement(*this);
    if (is_word(first, &CProcessor::word_for) || is_word(first, &CProcessor::word_foreach)) {
        push_counter(VTX_SKIPTONEXT);
        m_mode = &CProcessor::clock_skiptonext;
    } else if (is_word(first, &CProcessor::word_dowhile) ||
               is_word(first, &CProcessor::word_dountil)) {
        push_counter(VTX_SKIPTOLOOP);
        m_mode = &CProcessor::clock_skiptoloop;
    } else if (is_word(first, &CProcessor::word_selectcase)) {
        // An unmatched select, so that its End Select finds what it removes.
        push_inst(INST_stmt_selectcase);
        m_s.push_back(_variant_t());
        push_counter(VTX_SKIPTOENDSELECT);
        m_mode = &CProcessor::clock_skiptoendselect;
    } else if (is_word(first, &CProcessor::word_with)) {
        m_with.back().push_back(_variant_t());  // End With removes it
    }
    return true;
}

// Index of the first "on error catch" from index i in the running body, or npos.
static size_t find_catch(CProcessor& p, size_t i) {
    const std::vector<word_t>& code = p.m_pp->m_code;
    for (; i < code.size() && !is_end(code[i]); i++)
        if (P::is_word(code[i], &CProcessor::word_onerrorcatch)) return i;
    return npos;
}

// Jumps to the handler block. Blocks that the jump leaves give up their
// frames as they do for GoTo, counted from the start of the failing
// statement, so that a loop around the failure does not outlive it.
bool CProcessor::onerr_gotocatch() {
    const std::vector<word_t>& code = m_pp->m_code;
    size_t start = statement_start(code, m_pc - 1);
    size_t target = find_catch(*this, m_pc);
    m_onerr.back() = &CProcessor::onerr_goto0;
    if (target == npos) {
        pop_statement(*this);
        m_mode = &CProcessor::clock_skiptocatch;
        return true;
    }
    walk_unwinding(*this, start, target);
    pop_statement(*this);
    m_pc = target;
    m_mode = &CProcessor::clock_skiptocatch;
    return true;
}

bool CProcessor::word_onerrorresumenext(word_t&) {
    m_onerr.back() = &CProcessor::onerr_resumenext;
    m_err->Clear();
    return true;
}

bool CProcessor::word_onerrorgotocatch(word_t&) {
    m_onerr.back() = &CProcessor::onerr_gotocatch;
    m_err->Clear();
    return true;
}

bool CProcessor::word_onerrorgoto0(word_t&) {
    m_onerr.back() = &CProcessor::onerr_goto0;
    m_err->Clear();
    return true;
}

// Reached without an error: the protected statements are done.
bool CProcessor::word_onerrorcatch(word_t&) {
    m_mode = &CProcessor::clock_skiptogoto0;
    return true;
}

// Looking for the handler block; it must be in the same body.
bool CProcessor::clock_skiptocatch(word_t& w) {
    if (is_end(w)) return stop_not_found(*this);
    if (is_word(w, &CProcessor::word_onerrorcatch)) m_mode = &CProcessor::clock_;
    return true;
}

// Passing over the handler block of a protected block that succeeded. The
// block is over either at its On Error GoTo 0 or at the body's end word,
// which then does its usual work; from there on an error is reported where
// it happens.
bool CProcessor::clock_skiptogoto0(word_t& w) {
    if (is_end(w)) {
        m_pc--;
    } else if (!is_word(w, &CProcessor::word_onerrorgoto0)) {
        return true;
    }
    m_onerr.back() = &CProcessor::onerr_goto0;
    m_mode = &CProcessor::clock_;
    return true;
}

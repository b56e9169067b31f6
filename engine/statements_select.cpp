// Select Case / Case / Case Else / End Select.
//
// Until a case matches, the stack holds the select marker and the selector
// value; a matched case replaces both by a ground entry, the base of its
// body. So "case" seeing a ground entry on top knows that a body has just
// ended and skips to End Select.
#include "statements.h"

using namespace stmt;

bool CProcessor::word_selectcase(word_t&) {
    push_inst(INST_stmt_selectcase);
    return true;
}

// The selector is evaluated once: a variable is read now, so the cases
// compare against the value it had when the statement started.
bool CProcessor::stmt_selectcase(VARIANT* p) {
    size_t at = stack_index(p);
    if (at + 2 != m_s.size()) return fail(*this, L"Expected one value after 'Select Case'");
    _variant_t selector(*follow(&m_s[at + 1]));
    selector.wReserved1 = VTX_NONE;
    m_s.pop_back();
    m_s.push_back(std::move(selector));
    return false;
}

// A matched case's body base sits directly on the ground entry of the
// statement that holds the Select.
static bool case_body_ended(CProcessor& p) {
    size_t n = p.m_s.size();
    return n >= 2 && P::is_ground(p.m_s[n - 1]) && P::is_ground(p.m_s[n - 2]);
}

static bool select_waiting(CProcessor& p) {
    size_t n = p.m_s.size();
    return n >= 2 && P::kind_of(p.m_s[n - 1]) == VTX_NONE &&
           P::is_inst(p.m_s[n - 2], P::INST_stmt_selectcase);
}

static bool skip_to_end_select(CProcessor& p) {
    p.push_counter(VTX_SKIPTOENDSELECT);
    p.m_mode = &CProcessor::clock_skiptoendselect;
    return true;
}

bool CProcessor::word_case(word_t&) {
    if (case_body_ended(*this)) return skip_to_end_select(*this);
    if (!select_waiting(*this)) return fail(*this, L"'Case' without 'Select Case'"), true;
    push_inst(INST_stmt_case);
    return true;
}

bool CProcessor::word_caseelse(word_t&) {
    if (case_body_ended(*this)) return skip_to_end_select(*this);
    if (!select_waiting(*this)) return fail(*this, L"'Case Else' without 'Select Case'"), true;
    push_inst(INST_stmt_caseelse);
    return true;
}

// The values are compared for equality only, first to last.
bool CProcessor::stmt_case(VARIANT* p) {
    size_t at = stack_index(p);
    VARIANT* selector = &m_s[at - 1];
    bool matched = false;
    for (size_t i = at + 1; i < m_s.size() && !matched; i++)
        matched = VarCmp(selector, &m_s[i], 0, 0) == VARCMP_EQ;
    if (matched) {
        drop_from(at - 2);
        push_ground();
        return false;
    }
    drop_from(at);
    push_counter(VTX_SKIPTOCASE);
    m_mode = &CProcessor::clock_skiptocase;
    return false;
}

bool CProcessor::stmt_caseelse(VARIANT* p) {
    drop_from(stack_index(p) - 2);
    push_ground();
    return false;
}

bool CProcessor::word_endselect(word_t&) {
    if (case_body_ended(*this)) {
        m_s.pop_back();
    } else if (select_waiting(*this)) {
        drop_from(m_s.size() - 2);
    } else {
        fail(*this, L"'End Select' without 'Select Case'");
    }
    return true;
}

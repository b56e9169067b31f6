// GoTo, Return and Exit Function / Exit Sub.
//
// GoTo walks the words between here and its label and unwinds the frame of
// every block the jump leaves; a label inside a block the jump would enter
// is refused. Return and Exit Function drop every block frame of
// the procedure and jump to its end word, which performs the return.
#include <cwchar>
#include "statements.h"

using namespace stmt;

bool CProcessor::word_goto(word_t&) {
    push_inst(INST_stmt_goto);
    return true;
}

static bool cant_go(CProcessor& p) {
    p.m_err->Clear();  // the stop reports itself, not an older handled error
    p.m_mode = &CProcessor::clock_throw_cantgotothere;
    p.m_pc--;
    return false;
}

// The operand is a label's word index (a bound label name) or a number
// that names a numeric label.
bool CProcessor::stmt_goto(VARIANT* p) {
    size_t at = stack_index(p);
    size_t target = npos;
    if (at + 2 == m_s.size()) {
        VARIANT* label = follow(&m_s[at + 1]);
        if (label->vt == VT_UI8) {
            target = static_cast<size_t>(label->ullVal);
        } else if (label->vt == VT_I8) {
            wchar_t text[32];
            swprintf(text, 32, L"%lld", label->llVal);
            auto it = m_pp->m_labels.find(text);
            if (it != m_pp->m_labels.end()) target = it->second;
        }
    }
    if (target >= m_pp->m_code.size()) return cant_go(*this);
    drop_from(at);
    if (!walk_unwinding(*this, m_pc, target)) return cant_go(*this);
    m_pc = target;
    return true;
}

bool CProcessor::word_return(word_t&) {
    push_inst(INST_stmt_return);
    return true;
}

// The values are taken now, then every block frame of the procedure goes,
// so that the end word finds the return marker right on the body's base
// wherever the Return stood (inside a loop or a Select as well).
bool CProcessor::stmt_return(VARIANT* p) {
    size_t at = stack_index(p);
    std::vector<_variant_t> values;
    for (size_t i = at + 1; i < m_s.size(); i++) {
        values.emplace_back(*follow(&m_s[i]));
        values.back().wReserved1 = VTX_NONE;
    }
    drop_from(frame_floor(*this));
    push_kind(VTX_RETURN, const_cast<inst_t*>(inst(INST_stmt_return)));
    for (_variant_t& v : values) m_s.push_back(std::move(v));
    m_pc = m_pp->m_code.size() - 1;
    return false;
}

// In the main program this ends the run normally.
bool CProcessor::word_exitfunction(word_t&) {
    drop_from(frame_floor(*this));
    m_pc = m_pp->m_code.size() - 1;
    return true;
}

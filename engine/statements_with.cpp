// With ... End With. The targets live on the innermost m_with list, one per
// call frame; a leading "." reads the last one. The list's first entry is
// the frame's Empty placeholder and is never removed here.
#include "statements.h"

using namespace stmt;

bool CProcessor::word_with(word_t&) {
    do_left_op(&CProcessor::stmt_with);
    push_inst(INST_stmt_with);
    return true;
}

bool CProcessor::stmt_with(VARIANT* p) {
    size_t at = stack_index(p);
    if (at + 2 != m_s.size()) return fail(*this, L"Expected an object after 'With'");
    _variant_t target(*follow(&m_s[at + 1]));
    target.wReserved1 = VTX_NONE;
    m_with.back().push_back(std::move(target));
    drop_from(at);
    return false;
}

bool CProcessor::word_endwith(word_t&) {
    if (m_with.back().size() < 2) return fail(*this, L"'End With' without 'With'"), true;
    m_with.back().pop_back();
    return true;
}

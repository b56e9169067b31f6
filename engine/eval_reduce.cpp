// Reduction of pending instructions: by priority when an operator arrives,
// completely at the end of a statement, up to the owner of a list at a
// comma. Also the "=" rule: the first "=" of a statement assigns, later ones
// compare.
//
// A failing instruction sets an error mode and steps m_pc back onto the word
// being handled; every reduction then stops at once and the word handler
// returns true, so the next tick raises the error on that word.
#include "processor.h"

size_t CProcessor::priority_of(inst_t op) {
    for (const priority_t* p = s_priorities; p->m; p++)
        if (p->m == op) return p->p;
    return 99;
}

size_t CProcessor::priority_of(size_t inst) { return s_priorities[inst].p; }

VARIANT* CProcessor::find_marker() {
    for (size_t i = m_s.size(); i-- > 0;) {
        WORD kind = m_s[i].wReserved1;
        if (kind == VTX_INST || kind == VTX_GROUND) return &m_s[i];
    }
    return nullptr;
}

size_t CProcessor::pending_insts() {
    size_t n = 0;
    for (size_t i = m_s.size(); i-- > 0;) {
        WORD kind = m_s[i].wReserved1;
        if (kind == VTX_GROUND) break;
        if (kind == VTX_INST) n++;
    }
    return n;
}

// Executes pending instructions that bind at least as tightly as the
// arriving one. A postfix ++/-- on top is complete although nothing follows
// its marker.
bool CProcessor::reduce_to(size_t priority) {
    for (;;) {
        VARIANT* m = find_marker();
        if (!m || m->wReserved1 == VTX_GROUND) return true;
        size_t inst = inst_index(*m);
        if (m == top() && inst != INST_op_incL && inst != INST_op_decL) return true;
        if (priority < priority_of(inst)) return true;
        if (!run_inst(m)) return false;
    }
}

bool CProcessor::do_left_op(inst_t op) { return reduce_to(priority_of(op)); }

// A member read waiting for arguments completes before an operator uses it.
bool CProcessor::do_left_invoke() {
    if (!m_s.empty() && is_inst(m_s.back(), INST_op_invoke)) return run_inst(top());
    return true;
}

bool CProcessor::binary(int inst) {
    if (do_left_invoke() && reduce_to(priority_of(static_cast<size_t>(inst)))) push_inst(inst);
    return true;
}

// A call of a procedure that has a Property Let (or Set) of the same name,
// written as the target of an assignment inside the class (Item("n") = 8,
// Value = 5): the call goes to the Let instead, and the value written joins
// its arguments as the last one. False when the procedure has no Let.
bool CProcessor::call_becomes_let(VARIANT* m) {
    if (!is_inst(*m, INST_op_call) || m - 1 < base() || m[-1].wReserved1 != VTX_PROGRAM) return false;
    CProgram* proc = static_cast<CProgram*>(m[-1].byref);
    CProgram* owner = proc->m_parent;
    if (!owner || proc->m_name.empty()) return false;
    auto let = owner->m_plets.find(proc->m_name);
    if (let == owner->m_plets.end()) return false;
    m[-1].byref = static_cast<CProgram*>(let->second.p);
    return true;
}

bool CProcessor::word_equal(word_t&) {
    VARIANT* m = find_marker();
    if (m && m->wReserved1 == VTX_INST && m == top() && pending_insts() <= 1) {
        // A member or element with nothing after it yet: this is a write.
        if (is_inst(*m, INST_op_invoke)) {
            m->byref = const_cast<inst_t*>(&s_insts[INST_op_invoke_put]);
            return true;
        }
        if (is_inst(*m, INST_op_array)) {
            m->byref = const_cast<inst_t*>(&s_insts[INST_op_array_put]);
            return true;
        }
        if (call_becomes_let(m)) return true;
    }
    if (!m || m->wReserved1 == VTX_GROUND ||
        (m_s.size() >= 2 && is_inst(m_s[m_s.size() - 2], INST_stmt_for))) {
        push_inst(INST_op_copy);
        return true;
    }
    return binary(INST_op_equal);
}

bool CProcessor::word_coleq(word_t&) {
    VARIANT* m = find_marker();
    if (m && m == top() && call_becomes_let(m)) return true;
    push_inst(INST_op_copy);
    return true;
}

// End of a statement ("then", line feed, ":"): reduce everything down to the
// statement's ground marker and clear it. A script call steps back onto this
// word first, so that when the procedure returns the statement is finished.
bool CProcessor::word_colon(word_t&) {
    for (;;) {
        VARIANT* m = find_marker();
        if (!m) return false;
        if (m->wReserved1 == VTX_GROUND) {
            drop_from(m + 1);
            // An instance the statement let go failed in its Class_Terminate.
            raise_terminate_error();
            return true;
        }
        if (is_inst(*m, INST_op_call)) {
            --m_pc;
            if (!run_inst(m)) ++m_pc;  // the failure is raised on this word
            return true;
        }
        if (is_inst(*m, INST_op_amp) && append_in_place(m)) continue;
        if (!run_inst(m)) return true;
    }
}

// Reduces down to the instruction that owns a comma-separated list.
bool CProcessor::reduce_list() {
    for (;;) {
        VARIANT* m = find_marker();
        if (!m || m->wReserved1 == VTX_GROUND) return true;
        switch (inst_index(*m)) {
        case INST_op_invoke: case INST_op_call: case INST_op_array: case INST_op_copy:
        case INST_stmt_case: case INST_stmt_redim: case INST_stmt_redimpreserve: case INST_stmt_return:
            return true;
        }
        if (!run_inst(m)) return true;
    }
}

bool CProcessor::word_comma(word_t&) {
    VARIANT& top = m_s.back();
    if (is_inst(top, INST_op_invoke) && pending_insts() >= 2) {
        if (!do_left_invoke()) return true;
    } else if (is_word(prev_word(), &CProcessor::word_comma) ||
               is_word(prev_word(), &CProcessor::word_parenL) || is_inst(top, INST_op_invoke) ||
               is_inst(top, INST_op_call) || is_inst(top, INST_op_copy) ||
               is_inst(top, INST_stmt_return)) {
        _variant_t omitted;
        omitted.vt = VT_ERROR;
        omitted.scode = 0;
        m_s.push_back(std::move(omitted));
    }
    return reduce_list();
}

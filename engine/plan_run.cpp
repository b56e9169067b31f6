// Running a plan: the doing of a statement without its deciding (plan.h).
//
// Every step is what a word handler does once its decisions are made, on
// the same value stack and through the same handlers and instructions, with
// m_pc on the word being handled; a failing instruction stops the plan just
// as it stops the word handler it runs in, and the run goes on from m_pc.
#include <algorithm>

#include "plan.h"
#include "processor.h"

// Whether the stack from its nearest ground up has the kinds the plan was
// made for.
static bool entry_matches(const plan::Plan& plan, const VARIANT* from) {
    for (size_t i = 0; i < plan.entry.size(); i++) {
        const uint16_t want = plan.entry[i];
        const WORD kind = from[i].wReserved1;
        if (want >= plan::kInst) {
            if (kind != VTX_INST || from[i].byref != static_cast<const void*>(CProcessor::inst(want - plan::kInst)))
                return false;
        } else if (want == plan::kHead) {
            if (kind != VTX_PCFORLOOP && kind != VTX_PCFORLOOPWHILE && kind != VTX_PCFORLOOPUNTIL) return false;
        } else if (want == plan::kProgram) {
            if (kind != VTX_PROGRAM) return false;
        } else if (kind != want) {
            return false;
        }
    }
    return true;
}

bool CProcessor::run_plan(const plan::Plan& plan) {
    const size_t n = plan.entry.size();
    if (m_s.size() < n) return false;
    const size_t g = m_s.size() - n;
    if (n == 1 ? m_s[g].wReserved1 != VTX_GROUND : !entry_matches(plan, &m_s[g])) return false;
    // The word path keeps a marker per open parenthesis that the plan does
    // not: where it would reach the statement limit, it alone runs.
    const size_t room = std::min(m_s.capacity(), kStatementValues + kCallValues * (m_scope.size() - 1));
    if (g + plan.depth > room) return false;

    const std::vector<word_t>& code = m_pp->m_code;
    for (const plan::Step* s = plan.steps.data();; ++s) {
        // The end keeps m_pc: a one-line If's false condition has moved it.
        if (s->op != plan::Op::end) m_pc = s->word + 1;
        switch (s->op) {
        case plan::Op::literal:
            m_s.emplace_back(code[s->word].v);
            break;
        case plan::Op::slot: {
            word_t& w = m_pp->m_code[s->word];
            (this->*(*w.p))(w);
            break;
        }
        case plan::Op::name: {
            word_t& w = m_pp->m_code[s->word];
            if (*w.p != &CProcessor::word_) {
                // Bound to something else since the plan was made: the word path takes it.
                --m_pc;
                return false;
            }
            // An undeclared name of the program whose entry the processor
            // already keeps and that holds a value: word_ would push its
            // reference and find no call in it.
            if (m_pp == m_p0 && m_autodim.size() == 1 && m_autovec.size() == code.size()) {
                _variant_t* entry = m_autovec[s->word];
                if (entry && entry->vt != VT_EMPTY) {
                    push_ref(entry);
                    break;
                }
            }
            word_(w);
            if (m_mode != &CProcessor::clock_) return true;
            break;
        }
        case plan::Op::operand: {
            word_t& w = m_pp->m_code[s->word];
            (this->*(*w.p))(w);
            if (m_mode != &CProcessor::clock_) return true;
            break;
        }
        case plan::Op::operand_call: {
            word_t& w = m_pp->m_code[s->word];
            (this->*(*w.p))(w);
            return true;
        }
        case plan::Op::push: {
            // No limit check: the room for the plan's depth was checked above.
            VARIANT& marker = push_blank();
            marker.wReserved1 = VTX_INST;
            marker.byref = const_cast<inst_t*>(inst(static_cast<int>(s->a)));
            break;
        }
        case plan::Op::omitted: {
            VARIANT& omitted = push_blank();
            omitted.vt = VT_ERROR;
            omitted.scode = 0;
            break;
        }
        case plan::Op::run:
            if (!run_inst(&m_s[g + s->a])) return true;
            break;
        case plan::Op::append: {
            VARIANT* amp = &m_s[g + s->a];
            if (!append_in_place(amp)) {
                if (!run_inst(amp)) return true;
                if (!run_inst(&m_s[g + 2])) return true;
            }
            break;
        }
        case plan::Op::array: {
            VARIANT* t = top();
            if (t->wReserved1 != VTX_NONE || follow(t)->vt != (VT_ARRAY | VT_VARIANT)) {
                --m_pc;  // not an array: the word path takes this "("
                return false;
            }
            VARIANT& marker = push_blank();
            marker.wReserved1 = VTX_INST;
            marker.byref = const_cast<inst_t*>(inst(INST_op_array));
            break;
        }
        case plan::Op::put:
            m_s[g + s->a].byref = const_cast<inst_t*>(inst(INST_op_array_put));
            break;
        case plan::Op::call:
            run_inst(&m_s[g + s->a]);
            return true;
        case plan::Op::call_sep:
            // The procedure returns onto the separator, which ends the statement.
            --m_pc;
            if (!run_inst(&m_s[g + s->a])) ++m_pc;
            return true;
        case plan::Op::end:
            drop_from(g + 1);
            raise_terminate_error();
            return true;
        case plan::Op::handover:
            --m_pc;
            return false;
        }
    }
}

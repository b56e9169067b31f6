// Making plans: the word handlers' decisions replayed over an abstract stack.
//
// Each supported word is modelled after its handler: what it pushes, which
// pending markers it runs (found as find_marker finds them, in priority
// order as reduce_to takes them) and the kinds it leaves. A word the model
// does not know ends the plan with a hand-over to the word path at that
// word; inside grouping parentheses, at the outermost "(" instead, since the
// plan keeps no markers for them. A call ends a plan too: the words after
// it get a plan of their own, for the stack the call leaves once it returns.
#include <cstdlib>
#include <deque>
#include <utility>

#include "plan.h"
#include "processor.h"

namespace plan {
namespace {

typedef CProcessor P;
constexpr size_t npos = static_cast<size_t>(-1);

uint16_t marker(int i) { return static_cast<uint16_t>(kInst + i); }
bool is_marker(uint16_t e) { return e >= kInst; }
int inst_of(uint16_t e) { return e - kInst; }
bool is(const word_t& w, handler_t h) { return P::is_word(w, h); }

// The instruction of a word that is always a binary operator.
int binary_inst(handler_t h) {
    static const struct { handler_t h; int inst; } table[] = {
        {&P::word_hat, P::INST_op_hat},         {&P::word_aster, P::INST_op_aster},
        {&P::word_slash, P::INST_op_slash},     {&P::word_backslash, P::INST_op_backslash},
        {&P::word_mod, P::INST_op_mod},         {&P::word_amp, P::INST_op_amp},
        {&P::word_lthan, P::INST_op_lthan},     {&P::word_gthan, P::INST_op_gthan},
        {&P::word_lethan, P::INST_op_lethan},   {&P::word_gethan, P::INST_op_gethan},
        {&P::word_neq, P::INST_op_neq},         {&P::word_eqeq, P::INST_op_equal},
        {&P::word_eqeqeq, P::INST_op_triequal}, {&P::word_exeqeq, P::INST_op_trineq},
        {&P::word_is, P::INST_op_is},           {&P::word_and, P::INST_op_and},
        {&P::word_or, P::INST_op_or},           {&P::word_xor, P::INST_op_xor},
        {&P::word_not, P::INST_op_not},
    };
    for (const auto& t : table)
        if (t.h == h) return t.inst;
    return -1;
}

bool is_binary_op(int i) {
    switch (i) {
    case P::INST_op_plus: case P::INST_op_minus: case P::INST_op_hat: case P::INST_op_aster:
    case P::INST_op_slash: case P::INST_op_backslash: case P::INST_op_mod: case P::INST_op_amp:
    case P::INST_op_lthan: case P::INST_op_gthan: case P::INST_op_lethan: case P::INST_op_gethan:
    case P::INST_op_neq: case P::INST_op_equal: case P::INST_op_triequal: case P::INST_op_trineq:
    case P::INST_op_is: case P::INST_op_and: case P::INST_op_or: case P::INST_op_xor:
        return true;
    }
    return false;
}

bool is_prefix_op(int i) { return i == P::INST_op_plus1 || i == P::INST_op_minus1 || i == P::INST_op_not; }

bool is_operand_word(handler_t h) {
    return h == &P::word_literal || h == &P::word_dim || h == &P::word_pdim || h == &P::word_gdim ||
           h == &P::word_cdim || h == &P::word_;
}

class Builder {
public:
    Builder(const std::vector<word_t>& code, size_t start, const std::vector<uint16_t>& entry)
        : m_code(code), m_start(start), m_st(entry) {
        m_plan.entry = entry;
        m_plan.depth = entry.size();
    }

    struct Resume {
        size_t at;
        std::vector<uint16_t> entry;
    };

    // Models the words from the start; true when the plan is worth keeping.
    bool build();
    Plan m_plan;
    std::vector<Resume> m_resumes;

private:
    enum Result { NEXT, SKIP_TWO, DONE, UNSUPPORTED };

    const std::vector<word_t>& m_code;
    size_t m_start;
    size_t m_j = 0;                 // the word being modelled
    std::vector<uint16_t> m_st;     // the plan's stack from the ground up
    std::vector<size_t> m_groups;   // open grouping parentheses: where each one's contents start
    // Where the outermost open group began, to hand over there instead.
    struct Mark {
        size_t steps;
        std::vector<uint16_t> st;
        size_t word;
    } m_mark;

    void emit(Op op, size_t a = 0) {
        m_plan.steps.push_back({op, static_cast<uint32_t>(a), static_cast<uint32_t>(m_j)});
    }
    void push(uint16_t kind) {
        m_st.push_back(kind);
        note_depth();
    }
    void note_depth() {
        size_t d = m_st.size() + m_groups.size();
        if (d > m_plan.depth) m_plan.depth = d;
    }
    const word_t& word(size_t i) const { return m_code[i]; }
    const word_t& prev() const { return m_code[m_j >= 1 ? m_j - 1 : 0]; }
    const word_t& next() const { return m_code[m_j + 1 < m_code.size() ? m_j + 1 : m_j]; }

    // find_marker: the topmost marker or ground; npos for the innermost
    // grouping parenthesis.
    size_t find_marker() const {
        size_t floor = m_groups.empty() ? 0 : m_groups.back();
        for (size_t i = m_st.size(); i-- > floor;)
            if (is_marker(m_st[i]) || m_st[i] == kGround) return i;
        return npos;
    }
    // The kind of the word path's top entry.
    uint16_t top_kind() const {
        if (!m_groups.empty() && m_groups.back() == m_st.size()) return marker(P::INST_op_parenL);
        return m_st.back();
    }
    size_t pending() const {
        size_t n = m_groups.size();
        for (size_t i = 1; i < m_st.size(); i++)
            if (is_marker(m_st[i])) n++;
        return n;
    }
    // Entries from index `from` up are all values.
    bool values_from(size_t from) const {
        for (size_t i = from; i < m_st.size(); i++)
            if (m_st[i] != kValue) return false;
        return true;
    }
    // Operand k places below the marker at mpos is a value inside the
    // innermost group (the word path has a marker in between otherwise).
    bool below_ok(size_t mpos, size_t k) const {
        size_t floor = m_groups.empty() ? 1 : m_groups.back();
        return mpos >= k && mpos - k >= floor && mpos - k >= 1 && m_st[mpos - k] == kValue;
    }

    bool apply(size_t mpos);
    Result reduce_to(size_t priority);
    Result binary(int inst);
    Result call_ends(size_t mpos, Op op, size_t resume_at);
    Result model();
    Result word_equal();
    Result word_parenL();
    Result word_parenR();
    Result word_comma();
    Result word_colon();
    Result word_to();
};

// The stack effect of running the marker at mpos, when it returns true.
bool Builder::apply(size_t mpos) {
    int i = inst_of(m_st[mpos]);
    size_t above = m_st.size() - mpos - 1;
    if (is_binary_op(i)) {
        if (above != 1 || m_st[mpos + 1] != kValue || !below_ok(mpos, 1)) return false;
        m_st.resize(mpos - 1);
    } else if (is_prefix_op(i)) {
        if (above != 1 || m_st[mpos + 1] != kValue) return false;
        m_st.resize(mpos);
    } else if (i == P::INST_op_copy) {
        if (above != 1 || m_st[mpos + 1] != kValue || !below_ok(mpos, 1)) return false;
        m_st.resize(mpos);
        return true;
    } else if (i == P::INST_op_array || i == P::INST_op_array_put) {
        if (above == 0 || !values_from(mpos + 1) || !below_ok(mpos, 1)) return false;
        m_st.resize(mpos - 1);
    } else if (i == P::INST_op_invoke) {
        if (!values_from(mpos + 1) || !below_ok(mpos, 1) || !below_ok(mpos, 2)) return false;
        m_st.resize(mpos - 2);
    } else if (i == P::INST_stmt_if) {
        if (above != 1 || m_st[mpos + 1] != kValue) return false;
        m_st.resize(mpos);
        return true;
    } else {
        return false;
    }
    push(kValue);
    return true;
}

// reduce_to: runs what binds at least as tightly as `priority`.
Builder::Result Builder::reduce_to(size_t priority) {
    for (;;) {
        size_t m = find_marker();
        if (m == npos || m_st[m] == kGround) return NEXT;
        int i = inst_of(m_st[m]);
        if (i == P::INST_op_incL || i == P::INST_op_decL) return UNSUPPORTED;
        if (m == m_st.size() - 1) return NEXT;
        if (priority < P::priority_of(static_cast<size_t>(i))) return NEXT;
        emit(Op::run, m);
        if (!apply(m)) return UNSUPPORTED;
    }
}

Builder::Result Builder::binary(int inst) {
    if (is_marker(top_kind()) && inst_of(top_kind()) == P::INST_op_invoke) return UNSUPPORTED;
    Result r = reduce_to(P::priority_of(static_cast<size_t>(inst)));
    if (r != NEXT) return r;
    emit(Op::push, static_cast<size_t>(inst));
    push(marker(inst));
    return NEXT;
}

// A call ends the plan; the words after it get one for the stack it leaves:
// its procedure, marker and arguments replaced by the result.
Builder::Result Builder::call_ends(size_t mpos, Op op, size_t resume_at) {
    if (!m_groups.empty() || mpos < 1 || m_st[mpos - 1] != kProgram || !values_from(mpos + 1))
        return UNSUPPORTED;
    emit(op, mpos);
    std::vector<uint16_t> after(m_st.begin(), m_st.begin() + static_cast<ptrdiff_t>(mpos - 1));
    after.push_back(kValue);
    m_resumes.push_back({resume_at, after});
    return DONE;
}

// The first "=" with nothing pending (or right after For's variable)
// assigns; a later one compares.
Builder::Result Builder::word_equal() {
    if (!m_groups.empty()) return binary(P::INST_op_equal);  // inside parentheses it compares
    size_t m = find_marker();
    if (m_st[m] != kGround && m == m_st.size() - 1 && pending() <= 1) {
        int i = inst_of(m_st[m]);
        if (i == P::INST_op_invoke || i == P::INST_op_array || i == P::INST_op_call) return UNSUPPORTED;
    }
    bool after_for = m_st.size() >= 2 && m_st[m_st.size() - 2] == marker(P::INST_stmt_for);
    if (m_st[m] == kGround || after_for) {
        emit(Op::push, P::INST_op_copy);
        push(marker(P::INST_op_copy));
        return NEXT;
    }
    return binary(P::INST_op_equal);
}

Builder::Result Builder::word_parenL() {
    bool after_operand = false;
    if (m_j + 1 >= 2) {
        if (word(m_j - 1).p && P::is_operand(word(m_j - 1))) {
            after_operand = true;
        } else if (m_j + 1 >= 3) {
            const word_t& dot = word(m_j - 2);
            after_operand = is(dot, &P::word_dot) || is(dot, &P::word_quesdot) || is(dot, &P::word_noop);
        }
    }
    if (!after_operand) {
        if (m_groups.empty()) m_mark = {m_plan.steps.size(), m_st, m_j};
        m_groups.push_back(m_st.size());
        note_depth();
        return NEXT;
    }
    size_t n = m_st.size();
    if (n >= 2 && (m_st[n - 2] == marker(P::INST_stmt_redim) || m_st[n - 2] == marker(P::INST_stmt_redimpreserve)))
        return UNSUPPORTED;
    uint16_t top = top_kind();
    if (top == kValue) {
        // Only an array is planned for; an object or any other value hands over.
        if (!m_groups.empty()) return UNSUPPORTED;
        emit(Op::array);
        push(marker(P::INST_op_array));
        return NEXT;
    }
    if (is_marker(top)) {
        int i = inst_of(top);
        if (i != P::INST_op_invoke && i != P::INST_op_call && i != P::INST_op_array) {
            // A grouping parenthesis after a pending operator word.
            if (m_groups.empty()) m_mark = {m_plan.steps.size(), m_st, m_j};
            m_groups.push_back(m_st.size());
            note_depth();
        }
    }
    return NEXT;
}

Builder::Result Builder::word_parenR() {
    for (;;) {
        size_t m = find_marker();
        if (m == npos) {
            // The grouping parenthesis: gone, and the ")" is done.
            m_groups.pop_back();
            return NEXT;
        }
        if (m_st[m] == kGround) return UNSUPPORTED;
        int i = inst_of(m_st[m]);
        bool list = i == P::INST_op_invoke || i == P::INST_op_call || i == P::INST_op_array;
        if (list) {
            const word_t& after = next();
            bool assign = is(after, &P::word_coleq) || (is(after, &P::word_equal) && pending() == 1);
            if (assign && i != P::INST_op_array) return UNSUPPORTED;
            if (assign) {
                emit(Op::put, m);
                m_st[m] = marker(P::INST_op_array_put);
                return SKIP_TWO;
            }
            if (i == P::INST_op_call) return call_ends(m, Op::call, m_j + 1);
            emit(Op::run, m);
            return apply(m) ? NEXT : UNSUPPORTED;
        }
        if (P::priority_of(static_cast<size_t>(i)) >= 99) return UNSUPPORTED;
        emit(Op::run, m);
        if (!apply(m)) return UNSUPPORTED;
    }
}

Builder::Result Builder::word_comma() {
    uint16_t top = top_kind();
    auto top_is = [top](int i) { return top == marker(i); };
    if (top_is(P::INST_op_invoke)) return UNSUPPORTED;
    if (is(prev(), &P::word_comma) || is(prev(), &P::word_parenL) || top_is(P::INST_op_call) ||
        top_is(P::INST_op_copy) || top_is(P::INST_stmt_return)) {
        emit(Op::omitted);
        push(kValue);
    }
    // reduce_list: down to the owner of the list.
    for (;;) {
        size_t m = find_marker();
        if (m == npos) return UNSUPPORTED;
        if (m_st[m] == kGround) return NEXT;
        switch (inst_of(m_st[m])) {
        case P::INST_op_invoke: case P::INST_op_call: case P::INST_op_array: case P::INST_op_copy:
        case P::INST_stmt_return:
            return NEXT;
        case P::INST_stmt_case: case P::INST_stmt_redim: case P::INST_stmt_redimpreserve:
            return UNSUPPORTED;
        }
        if (P::priority_of(static_cast<size_t>(inst_of(m_st[m]))) >= 99) return UNSUPPORTED;
        emit(Op::run, m);
        if (!apply(m)) return UNSUPPORTED;
    }
}

// The end of a statement: everything pending runs, down to the ground.
Builder::Result Builder::word_colon() {
    if (!m_groups.empty()) return UNSUPPORTED;
    for (;;) {
        size_t m = find_marker();
        if (m_st[m] == kGround) {
            emit(Op::end);
            return DONE;
        }
        int i = inst_of(m_st[m]);
        if (i == P::INST_op_call) return call_ends(m, Op::call_sep, m_j);
        if (i == P::INST_op_amp && m == 4 && m_st.size() == 6 && m_st[2] == marker(P::INST_op_copy) &&
            m_st[1] == kValue && m_st[3] == kValue && m_st[5] == kValue) {
            // x = y & z: appended in place, or "&" then "=": x's reference is left either way.
            emit(Op::append, m);
            m_st.resize(2);
            continue;
        }
        switch (i) {
        case P::INST_stmt_do: case P::INST_stmt_loopwhile: case P::INST_stmt_loopuntil:
        case P::INST_stmt_for: case P::INST_stmt_return:
            // These open or leave a body and end the statement's reduction.
            emit(Op::run, m);
            emit(Op::handover);
            return DONE;
        }
        if (i == P::INST_stmt_if || P::priority_of(static_cast<size_t>(i)) < 99 ||
            i == P::INST_op_copy || i == P::INST_op_array_put) {
            emit(Op::run, m);
            if (!apply(m)) return UNSUPPORTED;
            continue;
        }
        return UNSUPPORTED;
    }
}

// "to" and "step": the start value's assignment, then the limit, finish;
// the For marker stays.
Builder::Result Builder::word_to() {
    if (!m_groups.empty()) return UNSUPPORTED;
    for (;;) {
        size_t m = find_marker();
        if (m_st[m] == kGround) return UNSUPPORTED;
        int i = inst_of(m_st[m]);
        if (i == P::INST_stmt_for) return NEXT;
        if (i != P::INST_op_copy && P::priority_of(static_cast<size_t>(i)) >= 99) return UNSUPPORTED;
        emit(Op::run, m);
        if (!apply(m)) return UNSUPPORTED;
    }
}

Builder::Result Builder::model() {
    const word_t& w = word(m_j);
    if (!w.p) return UNSUPPORTED;
    const handler_t h = *w.p;
    if (is_operand_word(h)) {
        emit(h == &P::word_literal ? Op::literal : h == &P::word_ ? Op::name : Op::slot);
        push(kValue);
        return NEXT;
    }
    // A function or procedure word: the procedure and its call marker; called
    // at once inside an expression without "(".
    if (h == &P::word_func) {
        if (top_kind() == marker(P::INST_stmt_new)) return UNSUPPORTED;
        const bool bare = !is(next(), &P::word_parenL) && !is(prev(), &P::word_colon) && !is(prev(), &P::word_else);
        if (bare) {
            if (!m_groups.empty()) return UNSUPPORTED;
            emit(Op::operand_call);
            std::vector<uint16_t> after = m_st;
            after.push_back(kValue);
            m_resumes.push_back({m_j + 1, after});
            return DONE;
        }
        emit(Op::operand);
        push(kProgram);
        push(marker(P::INST_op_call));
        return NEXT;
    }
    // A library function: the environment, its member, an invoke marker;
    // called at once without "(" inside an expression.
    if (h == &P::word_env) {
        emit(Op::operand);
        push(kValue);
        push(kValue);
        push(marker(P::INST_op_invoke));
        const bool bare = !is(next(), &P::word_parenL) && !is(prev(), &P::word_colon) && !is(prev(), &P::word_else);
        if (bare && !apply(m_st.size() - 1)) return UNSUPPORTED;
        return NEXT;
    }
    if (h == &P::word_plus || h == &P::word_minus) {
        bool unary;
        uint16_t top = top_kind();
        if (top != kValue) {
            unary = true;  // no postfix ++ or -- is ever planned
        } else {
            const word_t& before = prev();
            unary = is(before, &P::word_comma) || is(before, &P::word_parenL) || is(before, &P::word_to) ||
                    is(before, &P::word_step) || is(before, &P::word_equal) || is(before, &P::word_coleq);
        }
        if (!unary) return binary(h == &P::word_plus ? P::INST_op_plus : P::INST_op_minus);
        int i = h == &P::word_plus ? P::INST_op_plus1 : P::INST_op_minus1;
        emit(Op::push, static_cast<size_t>(i));
        push(marker(i));
        return NEXT;
    }
    int op = binary_inst(h);
    if (op >= 0) return binary(op);
    if (h == &P::word_equal) return word_equal();
    if (h == &P::word_coleq) {
        if (is_marker(top_kind()) && inst_of(top_kind()) == P::INST_op_call) return UNSUPPORTED;
        emit(Op::push, P::INST_op_copy);
        push(marker(P::INST_op_copy));
        return NEXT;
    }
    if (h == &P::word_parenL) return word_parenL();
    if (h == &P::word_parenR) return word_parenR();
    if (h == &P::word_comma) return word_comma();
    if (h == &P::word_colon) return word_colon();
    if (h == &P::word_to || h == &P::word_step) return word_to();
    // Statement words that only leave their marker (and a loop head).
    if (h == &P::word_if || h == &P::word_for || h == &P::word_return) {
        if (m_st.size() != 1 || !m_groups.empty()) return UNSUPPORTED;
        int i = h == &P::word_if ? P::INST_stmt_if : h == &P::word_for ? P::INST_stmt_for : P::INST_stmt_return;
        emit(Op::push, static_cast<size_t>(i));
        push(marker(i));
        return NEXT;
    }
    if (h == &P::word_dowhile || h == &P::word_dountil) {
        if (m_st.size() != 1 || !m_groups.empty()) return UNSUPPORTED;
        emit(Op::operand);
        push(kHead);
        push(marker(P::INST_stmt_do));
        return NEXT;
    }
    return UNSUPPORTED;
}

bool Builder::build() {
    for (m_j = m_start; m_j < m_code.size();) {
        const size_t steps = m_plan.steps.size();
        const std::vector<size_t> groups = m_groups;
        Result r = model();
        if (r == NEXT) {
            m_j++;
            continue;
        }
        if (r == SKIP_TWO) {
            m_j += 2;
            continue;
        }
        if (r == DONE) return true;
        // Not modelled: the word path takes this word, or the outermost
        // open group, with the stack as it was before it.
        if (!groups.empty() || !m_groups.empty()) {
            m_plan.steps.resize(m_mark.steps);
            m_j = m_mark.word;
        } else {
            m_plan.steps.resize(steps);
        }
        m_resumes.clear();
        if (m_j == m_start) return false;
        emit(Op::handover);
        return true;
    }
    return false;
}

// Word indexes where a statement begins: after a separator (":", a line
// feed, Then) or an Else, or first in a body.
bool starts_statement(const std::vector<word_t>& code, size_t i) {
    if (i + 1 >= code.size()) return false;
    if (i > 0 && !is(code[i - 1], &P::word_colon) && !is(code[i - 1], &P::word_else)) return false;
    return !is(code[i], &P::word_colon) && !is(code[i], &P::word_exit);
}

void make_body_plans(CProgram& program) {
    const std::vector<word_t>& code = program.m_code;
    program.m_plans.assign(code.size(), nullptr);
    static const handler_t* loop_while = P::map_word(L"loop while");
    static const handler_t* loop_until = P::map_word(L"loop until");
    std::deque<Builder::Resume> todo;
    for (size_t i = 0; i < code.size(); i++) {
        const word_t& w = code[i];
        if (starts_statement(code, i)) todo.push_back({i, {kGround}});
        if (is(w, &P::word_dowhile) || is(w, &P::word_dountil)) {
            // The condition, reached again from Loop: the head and the Do marker on the ground.
            todo.push_back({i + 1, {kGround, kHead, marker(P::INST_stmt_do)}});
        } else if (w.p == loop_while || w.p == loop_until) {
            int test = w.p == loop_while ? P::INST_stmt_loopwhile : P::INST_stmt_loopuntil;
            todo.push_back({i + 1, {kGround, kHead, marker(P::INST_stmt_do), marker(test)}});
        } else if (is(w, &P::word_elseif)) {
            // The condition of an ElseIf that a false branch's skip reached.
            todo.push_back({i + 1, {kGround, marker(P::INST_stmt_if)}});
        }
    }
    while (!todo.empty()) {
        Builder::Resume at = todo.front();
        todo.pop_front();
        if (at.at + 1 >= code.size() || program.m_plans[at.at]) continue;
        Builder b(code, at.at, at.entry);
        if (!b.build()) continue;
        program.m_plans[at.at] = std::make_shared<const Plan>(std::move(b.m_plan));
        for (auto& r : b.m_resumes) todo.push_back(std::move(r));
    }
}

}  // namespace

void make_plans(CProgram& program) {
    if (std::getenv("VELLUM_NO_PLANS")) return;
    make_body_plans(program);
    for (auto& f : program.m_funcs) make_plans(*f.second.p);
    for (auto& f : program.m_plets) make_plans(*f.second.p);
    for (auto& c : program.m_closures) make_plans(*c);
    for (auto& c : program.m_classes) make_plans(*c.second);
}

}  // namespace plan

// The skip modes: a false If, an unmatched Case, a finished case body, a loop
// that ends or is left pass over words without running them until they reach
// the word they look for.
//
// A skip keeps a counter entry on top of m_s (pushed at depth 1) and counts
// the blocks of its own kind that it enters and leaves, so that it stops only
// at its own block's word. A one-line If is passed over whole: it may hold
// an Else or a Next that is not the skip's. Reaching the body's end word
// stops the run, reported by the mode ("Not found ...").
#include "statements.h"

using namespace stmt;

// Where the normal mode takes over once a skip has found its word.
enum skip_resume {
    RESUME_AFTER,      // at the word after it
    RESUME_AT,         // at the word itself, which then runs (Case, End Select)
    RESUME_PAST_NAME,  // after it and a variable name written after it (Next i)
    RESUME_PAST_TEST,  // after it and the condition written after it (Loop While c)
    RESUME_AS_IF,      // the word runs as an If (ElseIf after a false condition)
};

struct CProcessor::skip_rule {
    unsigned id;         // names the rule in the program's jump targets (1 to 7)
    handler_t opens[2];  // words that open a nested block of the skipped kind
    handler_t close;     // the word that closes one, and the skip's own block
    skip_resume at_close;
    struct {
        handler_t word;  // a word that ends the skip outside nested blocks
        skip_resume resume;
    } stops[2];
};

typedef CProcessor::skip_rule skip_rule;

static constexpr skip_rule to_else = {1,
                                  {&P::word_if, nullptr},
                                  &P::word_endif,
                                  RESUME_AFTER,
                                  {{&P::word_else, RESUME_AFTER}, {&P::word_elseif, RESUME_AS_IF}}};
static constexpr skip_rule to_endif = {2, {&P::word_if, nullptr}, &P::word_endif, RESUME_AFTER, {}};
static constexpr skip_rule to_case = {3,
                                  {&P::word_selectcase, nullptr},
                                  &P::word_endselect,
                                  RESUME_AT,
                                  {{&P::word_case, RESUME_AT}, {&P::word_caseelse, RESUME_AT}}};
static constexpr skip_rule to_endselect = {
    4, {&P::word_selectcase, nullptr}, &P::word_endselect, RESUME_AT, {}};
static constexpr skip_rule to_loop = {
    5, {&P::word_dowhile, &P::word_dountil}, &P::word_loop, RESUME_PAST_TEST, {}};
static constexpr skip_rule to_next = {
    6, {&P::word_for, &P::word_foreach}, &P::word_next, RESUME_PAST_NAME, {}};

namespace {

enum step_t { STEP_ON, STEP_LAND, STEP_NOT_FOUND };

// What word w does to a skip of rule at nesting depth: it passes on, the
// skip lands on it (resume says how the normal mode takes over), or it is
// the body's end word and the skip never lands. pc is the index of the word
// after w; passing a one-line If whole moves it to the end of the line.
// Compared as handlers, read once: this runs for every word passed over. A
// rule's empty slot is a null handler, which no word has.
step_t step(const skip_rule& rule, const std::vector<word_t>& code, const word_t& w, size_t& pc,
            LONGLONG& depth, skip_resume& resume) {
    if (!w.p) return STEP_ON;
    const handler_t h = *w.p;
    if (h == &CProcessor::word_if && one_line_if(code, pc - 1)) {
        pc = line_end(code, pc - 1);
        return STEP_ON;
    }
    if (h == rule.opens[0] || h == rule.opens[1]) {
        depth++;
        return STEP_ON;
    }
    if (h == rule.close) {
        if (--depth != 0) return STEP_ON;
        resume = rule.at_close;
    } else if (depth == 1 && h == rule.stops[0].word) {
        resume = rule.stops[0].resume;
    } else if (depth == 1 && h == rule.stops[1].word) {
        resume = rule.stops[1].resume;
    } else if (h == &CProcessor::word_exit) {
        return STEP_NOT_FOUND;
    } else {
        return STEP_ON;
    }
    return STEP_LAND;
}

// The whole skip of rule from word start, as the skip mode would walk it.
bool walk(const skip_rule& rule, const std::vector<word_t>& code, size_t start, JumpTargets::target& t) {
    LONGLONG depth = 1;
    size_t words = 0;
    for (size_t pc = start; pc < code.size();) {
        const word_t& w = code[pc++];
        words++;
        skip_resume resume;
        switch (step(rule, code, w, pc, depth, resume)) {
        case STEP_ON:
            continue;
        case STEP_NOT_FOUND:
            return false;
        case STEP_LAND:
            t = {pc - 1, words, static_cast<unsigned>(resume)};
            return true;
        }
    }
    return false;
}

}  // namespace

// The skip mode's tick. Its first word looks up where the skip lands (or
// walks it once and keeps the result) and jumps there, leaving the state
// the walk would: the counter gone, the mode normal, m_pc where the rule
// resumes. The words passed still count against a word budget; a budget
// that would run out inside the skip, and a skip that never lands ("Not
// found ..."), walk word by word instead.
template <const CProcessor::skip_rule& rule>
bool CProcessor::skip(word_t& w) {
    VARIANT& counter = m_s.back();
    const std::vector<word_t>& code = m_pp->m_code;
    skip_resume resume;
    if (counter.wReserved2 == 0) {
        counter.wReserved2 = 1;
        const size_t start = m_pc - 1;
        JumpTargets::target t;
        bool known = m_pp->m_jumps.find(start, rule.id, t);
        if (!known && walk(rule, code, start, t)) {
            m_pp->m_jumps.keep(start, code.size(), rule.id, t);
            known = true;
        }
        if (known && (m_cc == 0 || m_cc >= t.words)) {
            // The run loop charges the landing word itself.
            const size_t passed = t.words - 1;
            if (m_cc) m_cc -= passed;
            if (m_limit) m_tick = m_tick > passed ? m_tick - static_cast<unsigned>(passed) : 0;
            m_pc = t.land + 1;
            return land(static_cast<int>(t.resume), m_pp->m_code[t.land]);
        }
    }
    switch (step(rule, code, w, m_pc, counter.llVal, resume)) {
    case STEP_ON:
        return true;
    case STEP_NOT_FOUND:
        return stop_not_found(*this);
    case STEP_LAND:
        break;
    }
    return land(resume, w);
}

// The skip has found its word w; m_pc is just past it.
bool CProcessor::land(int resume, word_t& w) {
    m_s.pop_back();
    m_mode = &CProcessor::clock_;
    switch (resume) {
    case RESUME_AFTER:
        break;
    case RESUME_AT:
        m_pc--;
        break;
    case RESUME_PAST_NAME:
        if (m_pc < m_pp->m_code.size() && !is_separator(m_pp->m_code[m_pc]) &&
            !is_end(m_pp->m_code[m_pc]))
            m_pc++;
        break;
    case RESUME_PAST_TEST:
        while (m_pc < m_pp->m_code.size() && !is_separator(m_pp->m_code[m_pc]) &&
               !is_end(m_pp->m_code[m_pc]))
            m_pc++;
        break;
    case RESUME_AS_IF:
        return word_if(w);
    }
    return true;
}

// Looking for the Else, ElseIf or End If of a false condition.
bool CProcessor::clock_skiptoelse(word_t& w) { return skip<to_else>(w); }

// A branch ran; looking for its End If.
bool CProcessor::clock_skiptoendif(word_t& w) { return skip<to_endif>(w); }

// No case has matched yet: the next Case, Case Else or End Select of this
// Select runs again in the normal mode.
bool CProcessor::clock_skiptocase(word_t& w) { return skip<to_case>(w); }

// A case body has ended: its End Select runs again in the normal mode.
bool CProcessor::clock_skiptoendselect(word_t& w) { return skip<to_endselect>(w); }

// Looking for the Loop of a loop that ends or is left.
bool CProcessor::clock_skiptoloop(word_t& w) { return skip<to_loop>(w); }

// Looking for the Next of a loop that ends or is left; a variable name
// written after that Next is passed over too.
bool CProcessor::clock_skiptonext(word_t& w) { return skip<to_next>(w); }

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
    handler_t opens[2];  // words that open a nested block of the skipped kind
    handler_t close;     // the word that closes one, and the skip's own block
    skip_resume at_close;
    struct {
        handler_t word;  // a word that ends the skip outside nested blocks
        skip_resume resume;
    } stops[2];
};

typedef CProcessor::skip_rule skip_rule;

static constexpr skip_rule to_else = {{&P::word_if, nullptr},
                                  &P::word_endif,
                                  RESUME_AFTER,
                                  {{&P::word_else, RESUME_AFTER}, {&P::word_elseif, RESUME_AS_IF}}};
static constexpr skip_rule to_endif = {{&P::word_if, nullptr}, &P::word_endif, RESUME_AFTER, {}};
static constexpr skip_rule to_case = {{&P::word_selectcase, nullptr},
                                  &P::word_endselect,
                                  RESUME_AT,
                                  {{&P::word_case, RESUME_AT}, {&P::word_caseelse, RESUME_AT}}};
static constexpr skip_rule to_endselect = {
    {&P::word_selectcase, nullptr}, &P::word_endselect, RESUME_AT, {}};
static constexpr skip_rule to_loop = {
    {&P::word_dowhile, &P::word_dountil}, &P::word_loop, RESUME_PAST_TEST, {}};
static constexpr skip_rule to_next = {
    {&P::word_for, &P::word_foreach}, &P::word_next, RESUME_PAST_NAME, {}};

template <const CProcessor::skip_rule& rule>
bool CProcessor::skip(word_t& w) {
    if (!w.p) return true;
    // Compared as handlers, read once: this runs for every word passed over.
    // A rule's empty slot is a null handler, which no word has.
    const handler_t h = *w.p;
    VARIANT& depth = m_s.back();
    skip_resume resume;
    if (h == &CProcessor::word_if && one_line_if(m_pp->m_code, m_pc - 1)) {
        m_pc = line_end(m_pp->m_code, m_pc - 1);
        return true;
    }
    if (h == rule.opens[0] || h == rule.opens[1]) {
        depth.llVal++;
        return true;
    }
    if (h == rule.close) {
        if (--depth.llVal != 0) return true;
        resume = rule.at_close;
    } else if (depth.llVal == 1 && h == rule.stops[0].word) {
        resume = rule.stops[0].resume;
    } else if (depth.llVal == 1 && h == rule.stops[1].word) {
        resume = rule.stops[1].resume;
    } else if (h == &CProcessor::word_exit) {
        return stop_not_found(*this);
    } else {
        return true;
    }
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

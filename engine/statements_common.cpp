// Stack entries, word kinds and line structure shared by the statements.
#include "statements.h"

namespace stmt {

// Walks down from the top, so the innermost procedure's base is found first; the loop stops at
// index 1 because each candidate needs an entry below it.
size_t procedure_base(P& p) {
    for (size_t i = p.m_s.size(); i-- > 1;)
        if (P::is_ground(p.m_s[i]) && P::kind_of(p.m_s[i - 1]) == VTX_PCFORRETURN) return i;
    return npos;
}

size_t frame_floor(P& p) {
    size_t base = procedure_base(p);
    // In the main program the floor is 1, just above the run's ground at index 0.
    return base == npos ? 1 : base + 1;
}

// The three separators share one handler; their table entries tell them apart.
bool is_line_feed(const word_t& w) {
    // The table entry is looked up once, on the first call, and the pointer is compared
    // afterwards.
    static const handler_t* lf = P::map_word(L"\n");
    return w.p == lf;
}
bool is_colon(const word_t& w) {
    static const handler_t* colon = P::map_word(L":");
    return w.p == colon;
}
bool is_then(const word_t& w) {
    static const handler_t* then = P::map_word(L"then");
    return w.p == then;
}

bool is_block_start(const word_t& w) {
    return P::is_word(w, &P::word_dowhile) || P::is_word(w, &P::word_dountil) ||
           P::is_word(w, &P::word_for) || P::is_word(w, &P::word_foreach) ||
           P::is_word(w, &P::word_selectcase) || P::is_word(w, &P::word_with);
}

bool is_block_end(const word_t& w) {
    return P::is_word(w, &P::word_loop) || P::is_word(w, &P::word_next) ||
           P::is_word(w, &P::word_endselect) || P::is_word(w, &P::word_endwith);
}

size_t statement_start(const std::vector<word_t>& code, size_t i) {
    while (i > 0 && !is_separator(code[i - 1])) i--;
    return i;
}

size_t line_end(const std::vector<word_t>& code, size_t i) {
    while (i + 1 < code.size() && !is_line_feed(code[i]) && !is_end(code[i])) i++;
    return i;
}

bool starts_statement(const std::vector<word_t>& code, size_t i) {
    return i < code.size() && !is_line_feed(code[i]) && !is_colon(code[i]) && !is_end(code[i]);
}

// The header of an If ends at its Then; a separator first means no Then.
static size_t header_then(const std::vector<word_t>& code, size_t i) {
    for (i++; i < code.size(); i++) {
        if (is_then(code[i])) return i;
        if (is_separator(code[i]) || is_end(code[i])) return npos;
    }
    return npos;
}

bool one_line_if(const std::vector<word_t>& code, size_t i) {
    size_t t = header_then(code, i);
    // "If x Then y = 1" is one-line because "y" starts a statement; "If x Then:" or Then before a
    // line feed keeps a block.
    return t != npos && starts_statement(code, t + 1);
}

bool one_line_else(const std::vector<word_t>& code, size_t i) {
    // Scans back only as far as the line's start; any Then there with a statement after it makes
    // this Else one-line.
    while (i-- > 0 && !is_line_feed(code[i]))
        if (is_then(code[i]) && starts_statement(code, i + 1)) return true;
    return false;
}

size_t one_line_false_target(const std::vector<word_t>& code, size_t t) {
    // Each Else first closes the innermost open nested If: in "If a Then If b Then x Else y Else
    // z", the first Else brings nested back to 0, and the second is the target.
    size_t nested = 0;
    for (size_t i = t + 1; i < code.size(); i++) {
        const word_t& w = code[i];
        if (is_line_feed(w) || is_end(w)) return i;
        if (P::is_word(w, &P::word_if)) {
            nested++;
        } else if (P::is_word(w, &P::word_else)) {
            if (nested == 0) return i + 1;
            nested--;
        }
    }
    return code.size() - 1;
}

}  // namespace stmt

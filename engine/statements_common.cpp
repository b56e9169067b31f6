// Stack entries, word kinds and line structure shared by the statements.
#include "statements.h"

namespace stmt {

void push_marker(P& p, int index) {
    VARIANT& e = p.push_blank();
    e.wReserved1 = VTX_INST;
    e.byref = const_cast<inst_t*>(P::inst(index));
}

void push_index(P& p, VARENUMX k, size_t index) {
    VARIANT& e = p.push_blank();
    e.wReserved1 = k;
    e.byref = reinterpret_cast<void*>(static_cast<uintptr_t>(index));
}

void push_ground(P& p) { p.push_blank().wReserved1 = VTX_GROUND; }

void push_counter(P& p, VARENUMX k) {
    VARIANT& e = p.push_blank();
    e.wReserved1 = k;
    e.llVal = 1;
}

void push_copy(P& p, VARIANT* v) {
    _variant_t e(*follow(v));
    e.wReserved1 = VTX_NONE;
    p.m_s.push_back(std::move(e));
}

size_t procedure_base(P& p) {
    for (size_t i = p.m_s.size(); i-- > 1;)
        if (is_ground(p.m_s[i]) && kind(p.m_s[i - 1]) == VTX_PCFORRETURN) return i;
    return npos;
}

size_t frame_floor(P& p) {
    size_t base = procedure_base(p);
    return base == npos ? 1 : base + 1;
}

size_t find_inst(P& p, inst_t m) {
    size_t floor = frame_floor(p);
    for (size_t i = p.m_s.size(); i-- > floor;)
        if (is_marker(p.m_s[i], m)) return i;
    return npos;
}

// The three separators share one handler; their table entries tell them apart.
bool is_line_feed(const word_t& w) {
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
    return is(w, &P::word_dowhile) || is(w, &P::word_dountil) || is(w, &P::word_for) ||
           is(w, &P::word_foreach) || is(w, &P::word_selectcase) || is(w, &P::word_with);
}

bool is_block_end(const word_t& w) {
    return is(w, &P::word_loop) || is(w, &P::word_next) || is(w, &P::word_endselect) ||
           is(w, &P::word_endwith);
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
    return t != npos && starts_statement(code, t + 1);
}

bool one_line_else(const std::vector<word_t>& code, size_t i) {
    while (i-- > 0 && !is_line_feed(code[i]))
        if (is_then(code[i]) && starts_statement(code, i + 1)) return true;
    return false;
}

size_t one_line_false_target(const std::vector<word_t>& code, size_t t) {
    size_t nested = 0;
    for (size_t i = t + 1; i < code.size(); i++) {
        const word_t& w = code[i];
        if (is_line_feed(w) || is_end(w)) return i;
        if (is(w, &P::word_if)) {
            nested++;
        } else if (is(w, &P::word_else)) {
            if (nested == 0) return i + 1;
            nested--;
        }
    }
    return code.size() - 1;
}

}  // namespace stmt

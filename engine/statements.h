// What the statement and error-handling code shares: finding the frame a
// statement works in, stopping, the kinds of words, and the line structure
// that one-line Ifs and the skip modes depend on.
//
// A block statement keeps its state on the value stack m_s; nothing is
// linked at compile time. So every lookup below walks the stack or the word
// list and stops at a frame boundary: the bottom of the stack or the base of
// the running procedure (a ground entry sitting on a VTX_PCFORRETURN entry).
#pragma once
#include <vector>
#include "processor.h"

namespace stmt {

typedef CProcessor P;
constexpr size_t npos = static_cast<size_t>(-1);

// ---- frames ----
//
// The value-stack helpers are CProcessor's (processor.h); these find the
// frame a statement works in.

// The lowest stack index a statement may reach: just above the running
// procedure's base ground, or above the run's own ground (index 0) in the
// main program.
size_t frame_floor(P& p);
// Index of the running procedure's base ground, or npos in the main program.
size_t procedure_base(P& p);

// ---- stopping ----

// A statement that finds no frame or operand it can use: the error mode
// stops the run at the current word, with text saying what was wrong or
// expected ("Runtime error" when null). An instruction returns this
// result; a word handler returns true after calling it.
inline bool fail(P& p, const wchar_t* text = nullptr) {
    p.m_stop_text = text;
    p.m_mode = &P::clock_throw_statement;
    p.m_pc--;
    return false;
}
// A skip that reaches the end of its body stops the run, which is then
// reported by its skip mode ("Not found ..."), never by an error that an
// earlier On Error Resume Next left in the record.
inline bool stop_not_found(P& p) {
    p.m_err->Clear();
    return false;
}

// Walks the words from index from to index target, one at a time, and
// unwinds the frame of every block the walk leaves (a block end passed going
// forward, a block start passed going back, with nesting counted). Fails
// when the target lies inside a block the walk would enter, or when a frame
// to unwind is missing.
bool walk_unwinding(P& p, size_t from, size_t target);

// ---- words ----

bool is_line_feed(const word_t& w);
bool is_colon(const word_t& w);  // the ":" word itself
bool is_then(const word_t& w);
inline bool is_separator(const word_t& w) { return P::is_word(w, &P::word_colon); }
inline bool is_end(const word_t& w) { return P::is_word(w, &P::word_exit); }
bool is_block_start(const word_t& w);  // do, do while, while, do until, for, for each, select case, with
bool is_block_end(const word_t& w);    // loop, loop while, loop until, wend, next, end select, end with

// ---- lines and one-line Ifs ----
//
// "If c Then stmt [Else stmt]" is told from the block form by the word after
// Then: a statement makes it one-line, ":" or a line feed keeps it a block
// (script pages rely on "If c Then:...:End If" on one line). A one-line If
// reaches to the end of its line, ":" included.

// Index of the first word of the statement that holds word i.
size_t statement_start(const std::vector<word_t>& code, size_t i);
// Index of the line feed or end word that ends the line holding word i.
size_t line_end(const std::vector<word_t>& code, size_t i);
// Whether word i can start a statement (it is no separator and not the end).
bool starts_statement(const std::vector<word_t>& code, size_t i);
// Whether the "if" at index i opens a one-line If.
bool one_line_if(const std::vector<word_t>& code, size_t i);
// Whether the "else" at index i belongs to a one-line If of its own line.
bool one_line_else(const std::vector<word_t>& code, size_t i);
// Where a false one-line If whose Then is at index t goes on: after its own
// Else on the line, or to the line's end. Nested one-line Ifs own the Elses
// that follow them.
size_t one_line_false_target(const std::vector<word_t>& code, size_t t);

}  // namespace stmt

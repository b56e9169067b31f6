// Statement plans: the deciding part of evaluation done once per statement.
//
// Running a statement word by word, each word re-decides what to do: unary
// or binary, which pending markers its priority lets run, whether "=" assigns,
// where a ")" closes. Those decisions depend only on the words and on the
// kinds of the value-stack entries above the statement's ground, so they are
// worked out once, when the program is bound, by replaying the reduction
// over an abstract stack (plan_build.cpp). What is left is a flat list of
// steps that only does: push an operand through its word's own handler, push
// a marker, run the instruction whose marker sits at a known place, end the
// statement (plan_run.cpp). The instructions are the word path's own, so
// results and errors are the same.
//
// A plan starts at one word index and holds only while the stack from the
// nearest ground up has the kinds it was made for (`entry`); it is looked up
// before each word in the normal mode (CProcessor::try_plan). The stack it
// leaves at every word boundary is the word path's, except that a grouping
// parenthesis keeps no marker: so a plan hands back to the word path (at a
// word boundary, with the same stack) only outside parentheses, and a plan
// that would reach the word path's statement limit inside them stands aside.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CProgram;

namespace plan {

// Kinds of entries in `entry` and in the builder's abstract stack.
enum : uint16_t {
    kValue = 0,     // a value or a variable reference (VTX_NONE)
    kGround = 1,    // VTX_GROUND
    kHead = 2,      // a Do loop's head (VTX_PCFORLOOP, ...WHILE, ...UNTIL)
    kProgram = 3,   // a procedure waiting for its call (VTX_PROGRAM)
    kInst = 0x100,  // kInst + i: the marker of instruction i
};

// Each step belongs to the word it does the work of: m_pc is that word's
// index + 1 while it runs, as in the word path.
enum class Op : uint8_t {
    literal,       // word_literal
    slot,          // word_dim, word_gdim, word_pdim, word_cdim: a variable's reference
    name,          // word_: an undeclared name
    operand,       // any other word whose own handler runs; stops when it left the normal mode
    operand_call,  // the same, for a procedure word called at once: stops
    push,          // pushes the marker of instruction a
    omitted,       // pushes an omitted argument (",," or "(,")
    run,           // runs the marker at a above the ground; stops when it returns false
    append,        // "x = x & y" at its end: appends in place, or runs "&" and "="
    array,         // "(" after a variable: hands back unless it holds an array
    put,           // the [array] marker at a becomes a write: "a(i) = ..."
    call,          // runs the call marker at a: the procedure's words come next
    call_sep,      // the same at a separator, which the call returns to
    end,           // the statement is over: drops what is above the ground
    handover,      // the word path goes on at this word
};

struct Step {
    Op op;
    uint32_t a;
    uint32_t word;
};

struct Plan {
    std::vector<uint16_t> entry;  // kinds of the stack from the nearest ground up
    std::vector<Step> steps;
    size_t depth = 0;  // most entries the word path has from the ground up meanwhile
};

// Makes the plans of a bound program tree (every body it holds). Nothing is
// made while the environment variable VELLUM_NO_PLANS is set, so that tests
// can compare a run with plans against the word path alone.
void make_plans(CProgram& program);

}  // namespace plan

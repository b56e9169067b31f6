// One compiled word: the unit the processor executes, one per clock tick.
#pragma once
#include <cstddef>
#include "istring.h"
#include "plinth.h"

class CProcessor;
struct word_t;

// A word handler; also the type of the processor's clock mode.
typedef bool (CProcessor::*handler_t)(word_t&);

struct word_t {
    istring s;            // text as written (decoded for string literals)
    const handler_t* p;   // entry of CProcessor::s_words: identifies the word's kind
    _variant_t v;         // literal value, slot index, code position, DISPID...
    size_t l;             // 0-based source line
};

// Handlers not written yet: each fails, which stops a run with "Runtime error".
// Delete an entry here when its real definition lands.
#include "processor.h"

bool CProcessor::word_me(word_t&) { return false; }
bool CProcessor::word_new(word_t&) { return false; }
bool CProcessor::word_jsonobj(word_t&) { return false; }
bool CProcessor::word_jsonary(word_t&) { return false; }
bool CProcessor::word_closure(word_t&) { return false; }
bool CProcessor::word_DUMP(word_t&) { return false; }
bool CProcessor::stmt_new(VARIANT*) { return false; }

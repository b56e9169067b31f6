// Handlers not written yet: each fails, which stops a run with "Runtime error".
// Delete an entry here when its real definition lands.
#include "processor.h"

// The division error mode belongs with the other handled error modes; until
// it lands a failed division stops the run.
bool CProcessor::clock_throw_(word_t&) { return false; }

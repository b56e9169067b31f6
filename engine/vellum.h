// The script engine: compile a source text into a CProgram, run it with a
// CProcessor. Hosts run scripts through embedding.h. See program.h and
// processor.h.
#pragma once
#include "istring.h"
#include "word.h"
#include "error.h"
#include "program.h"
#include "processor.h"
#include "embedding.h"

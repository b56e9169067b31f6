// The word table, and the instruction and priority tables made from the
// list in instructions.h.
#include "processor.h"

typedef CProcessor P;

// Word text -> handler. Lookups are case-insensitive through istring; a
// text that is no key is a plain name (entry "@").
const std::map<istring, P::mode_t> CProcessor::s_words = {
    {L"if", &P::word_if},
    {L"then", &P::word_colon},
    {L"else", &P::word_else},
    {L"elseif", &P::word_elseif},
    {L"end if", &P::word_endif},
    {L"select case", &P::word_selectcase},
    {L"case", &P::word_case},
    {L"case else", &P::word_caseelse},
    {L"end select", &P::word_endselect},
    {L"do", &P::word_dowhile},
    {L"do while", &P::word_dowhile},
    {L"while", &P::word_dowhile},
    {L"do until", &P::word_dountil},
    {L"loop", &P::word_loop},
    {L"loop while", &P::word_loop},
    {L"loop until", &P::word_loop},
    {L"wend", &P::word_loop},
    {L"for each", &P::word_foreach},
    {L"in", &P::word_in},
    {L"for", &P::word_for},
    {L"to", &P::word_to},
    {L"step", &P::word_step},
    {L"next", &P::word_next},
    {L"goto", &P::word_goto},
    {L"return", &P::word_return},
    {L"exit function", &P::word_exitfunction},
    {L"exit sub", &P::word_exitfunction},
    {L"exit do", &P::word_exitdo},
    {L"exit for", &P::word_exitfor},
    {L"with", &P::word_with},
    {L"end with", &P::word_endwith},
    {L"=", &P::word_equal},
    {L":=", &P::word_coleq},
    {L"+", &P::word_plus},
    {L"-", &P::word_minus},
    {L"^", &P::word_hat},
    {L"*", &P::word_aster},
    {L"/", &P::word_slash},
    {L"\\", &P::word_backslash},
    {L"mod", &P::word_mod},
    {L"&", &P::word_amp},
    {L"++", &P::word_inc},
    {L"--", &P::word_dec},
    {L"<", &P::word_lthan},
    {L">", &P::word_gthan},
    {L"<=", &P::word_lethan},
    {L">=", &P::word_gethan},
    {L"<>", &P::word_neq},
    {L"==", &P::word_eqeq},
    {L"===", &P::word_eqeqeq},
    {L"!==", &P::word_exeqeq},
    {L"is", &P::word_is},
    {L"not", &P::word_not},
    {L"and", &P::word_and},
    {L"or", &P::word_or},
    {L"xor", &P::word_xor},
    {L"\n", &P::word_colon},
    {L":", &P::word_colon},
    {L".", &P::word_dot},
    {L"?.", &P::word_quesdot},
    {L"??", &P::word_quesques},
    {L",", &P::word_comma},
    {L"(", &P::word_parenL},
    {L")", &P::word_parenR},
    {L"", &P::word_exit},
    {L"getref", &P::word_getref},
    {L"me", &P::word_me},
    {L"err", &P::word_err},
    {L"new", &P::word_new},
    {L"redim", &P::word_redim},
    {L"redim preserve", &P::word_redimpreserve},
    {L"on error resume next", &P::word_onerrorresumenext},
    {L"on error goto catch", &P::word_onerrorgotocatch},
    {L"on error catch", &P::word_onerrorcatch},
    {L"on error goto 0", &P::word_onerrorgoto0},
    {L"@literal", &P::word_literal},
    {L"@json_obj", &P::word_jsonobj},
    {L"@json_ary", &P::word_jsonary},
    {L"@dim", &P::word_dim},
    {L"@pdim", &P::word_pdim},
    {L"@gdim", &P::word_gdim},
    {L"@cdim", &P::word_cdim},
    {L"@closure", &P::word_closure},
    {L"@extdisp", &P::word_extdisp},
    {L"@noop", &P::word_noop},
    {L"@func", &P::word_func},
    {L"@class", &P::word_class},
    {L"@builtin", &P::word_builtin},
    {L"@ext", &P::word_ext},
    {L"@env", &P::word_env},
    {L"@", &P::word_},
    {L"_DUMP_", &P::word_DUMP},
};

const handler_t* CProcessor::map_word(const istring& s) {
    auto it = s_words.find(s);
    if (it == s_words.end()) it = s_words.find(L"@");
    return &it->second;
}

const handler_t* CProgram::map_word(const istring& s) { return CProcessor::map_word(s); }

// Indexed by the INST_ enumeration; a marker on the value stack points at
// its entry here.
const inst_t CProcessor::s_insts[INST_COUNT] = {
#define INSTRUCTION(member, priority) &P::member,
#include "instructions.h"
#undef INSTRUCTION
};

// Indexed by the INST_ enumeration too, with a null entry at the end for
// lookups by member. Lower binds tighter; equal priorities associate to the
// left.
const priority_t CProcessor::s_priorities[INST_COUNT + 1] = {
#define INSTRUCTION(member, priority) {&P::member, priority},
#include "instructions.h"
#undef INSTRUCTION
    {nullptr, 99},
};

// The word table, the instruction table and the priority table: each entry
// once, in the order the evaluator relies on.
#include "processor.h"

typedef CProcessor P;

// Word text -> handler. Lookups are case-insensitive through istring; a
// text that is no key is a plain name (entry "@").
const std::map<istring, P::mode_t> CProcessor::s_words = {
    {L"if", &P::word_if},                 {L"then", &P::word_colon},
    {L"else", &P::word_else},             {L"elseif", &P::word_elseif},
    {L"end if", &P::word_endif},          {L"select case", &P::word_selectcase},
    {L"case", &P::word_case},             {L"case else", &P::word_caseelse},
    {L"end select", &P::word_endselect},  {L"do while", &P::word_dowhile},
    {L"while", &P::word_dowhile},         {L"do until", &P::word_dountil},
    {L"loop", &P::word_loop},             {L"wend", &P::word_loop},
    {L"for each", &P::word_foreach},      {L"in", &P::word_in},
    {L"for", &P::word_for},               {L"to", &P::word_to},
    {L"step", &P::word_step},             {L"next", &P::word_next},
    {L"goto", &P::word_goto},             {L"return", &P::word_return},
    {L"exit function", &P::word_exitfunction}, {L"exit sub", &P::word_exitfunction},
    {L"exit do", &P::word_exitdo},        {L"exit for", &P::word_exitfor},
    {L"with", &P::word_with},             {L"end with", &P::word_endwith},
    {L"=", &P::word_equal},               {L":=", &P::word_coleq},
    {L"+", &P::word_plus},                {L"-", &P::word_minus},
    {L"^", &P::word_hat},                 {L"*", &P::word_aster},
    {L"/", &P::word_slash},               {L"mod", &P::word_mod},
    {L"&", &P::word_amp},                 {L"++", &P::word_inc},
    {L"--", &P::word_dec},                {L"<", &P::word_lthan},
    {L">", &P::word_gthan},               {L"<=", &P::word_lethan},
    {L">=", &P::word_gethan},             {L"<>", &P::word_neq},
    {L"==", &P::word_eqeq},               {L"===", &P::word_eqeqeq},
    {L"!==", &P::word_exeqeq},            {L"is", &P::word_is},
    {L"not", &P::word_not},               {L"and", &P::word_and},
    {L"or", &P::word_or},                 {L"xor", &P::word_xor},
    {L"\n", &P::word_colon},              {L":", &P::word_colon},
    {L".", &P::word_dot},                 {L"?.", &P::word_quesdot},
    {L"??", &P::word_quesques},           {L",", &P::word_comma},
    {L"(", &P::word_parenL},              {L")", &P::word_parenR},
    {L"", &P::word_exit},                 {L"getref", &P::word_getref},
    {L"me", &P::word_me},                 {L"err", &P::word_err},
    {L"new", &P::word_new},               {L"redim", &P::word_redim},
    {L"redim preserve", &P::word_redimpreserve},
    {L"on error resume next", &P::word_onerrorresumenext},
    {L"on error goto catch", &P::word_onerrorgotocatch},
    {L"on error catch", &P::word_onerrorcatch},
    {L"on error goto 0", &P::word_onerrorgoto0},
    {L"@literal", &P::word_literal},
    {L"@json_obj", &P::word_jsonobj},     {L"@json_ary", &P::word_jsonary},
    {L"@dim", &P::word_dim},              {L"@pdim", &P::word_pdim},
    {L"@gdim", &P::word_gdim},            {L"@cdim", &P::word_cdim},
    {L"@closure", &P::word_closure},      {L"@extdisp", &P::word_extdisp},
    {L"@noop", &P::word_noop},            {L"@func", &P::word_func},
    {L"@class", &P::word_class},          {L"@ext", &P::word_ext},
    {L"@env", &P::word_env},              {L"@", &P::word_},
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
    &P::op_copy, &P::op_plus1, &P::op_plus, &P::op_minus1, &P::op_minus, &P::op_hat,
    &P::op_aster, &P::op_slash, &P::op_mod, &P::op_amp, &P::op_incR, &P::op_incL,
    &P::op_decR, &P::op_decL, &P::op_lthan, &P::op_gthan, &P::op_lethan, &P::op_gethan,
    &P::op_neq, &P::op_equal, &P::op_triequal, &P::op_trineq, &P::op_is, &P::op_not,
    &P::op_and, &P::op_or, &P::op_xor, &P::op_step, &P::op_parenL, &P::op_invoke,
    &P::op_invoke_put, &P::op_call, &P::op_array, &P::op_array_put, &P::op_getref,
    &P::op_exit, &P::stmt_if, &P::stmt_selectcase, &P::stmt_case, &P::stmt_caseelse,
    &P::stmt_do, &P::stmt_foreach, &P::stmt_in, &P::stmt_for, &P::stmt_next,
    &P::stmt_goto, &P::stmt_return, &P::stmt_with, &P::stmt_new, &P::stmt_redim,
    &P::stmt_redimpreserve,
};

// Lower binds tighter; anything not listed is 99. Equal priorities
// associate to the left.
const priority_t CProcessor::s_priorities[] = {
    {&P::op_plus1, 0},   {&P::op_minus1, 0},
    {&P::op_incL, 1},    {&P::op_incR, 1},    {&P::op_decL, 1},   {&P::op_decR, 1},
    {&P::op_hat, 2},
    {&P::op_aster, 3},   {&P::op_slash, 3},
    {&P::op_mod, 4},
    {&P::op_plus, 5},    {&P::op_minus, 5},
    {&P::op_amp, 6},
    {&P::op_equal, 10},  {&P::op_neq, 10},    {&P::op_lthan, 10}, {&P::op_gthan, 10},
    {&P::op_lethan, 10}, {&P::op_gethan, 10}, {&P::op_triequal, 10}, {&P::op_trineq, 10},
    {&P::op_is, 11},
    {&P::op_not, 20},
    {&P::op_and, 21},
    {&P::op_or, 22},
    {&P::op_xor, 23},
    {nullptr, 99},
};

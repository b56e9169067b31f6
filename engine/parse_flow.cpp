// Control-flow and error statements. Nothing is matched or resolved here:
// the modes only join a keyword with its second part into one word (End If,
// Do While, On Error Resume Next...) and the processor finds the partners
// of these words when it runs them.
#include "program.h"

const wchar_t* CProgram::parse_second(const wchar_t* t, size_t n, std::initializer_list<const wchar_t*> seconds,
                                      mode_t next) {
    const istring token(t, n);
    for (const wchar_t* second : seconds) {
        if (token != second) continue;
        join_word(t, n);
        m_parse_mode = next;
        return t + n;
    }
    return redispatch(t, n);  // the leading keyword stays as it was pushed
}

const wchar_t* CProgram::parse_on(const wchar_t* t, size_t n) {
    return parse_second(t, n, {L"error"}, &CProgram::parse_onerror);
}

const wchar_t* CProgram::parse_onerror(const wchar_t* t, size_t n) {
    const istring token(t, n);
    const mode_t next = token == L"resume" ? &CProgram::parse_onerrorresume
                        : token == L"goto" ? &CProgram::parse_onerrorgoto
                                           : &CProgram::parse_;
    return parse_second(t, n, {L"resume", L"goto", L"catch"}, next);
}

const wchar_t* CProgram::parse_onerrorresume(const wchar_t* t, size_t n) {
    return parse_second(t, n, {L"next"}, &CProgram::parse_);
}

const wchar_t* CProgram::parse_onerrorgoto(const wchar_t* t, size_t n) {
    return parse_second(t, n, {L"0", L"catch"}, &CProgram::parse_);
}

const wchar_t* CProgram::parse_end(const wchar_t* t, size_t n) {
    const istring token(t, n);
    if (token == L"function" || token == L"sub" || token == L"property" || token == L"class") {
        // Any of them ends any body; in the main program it ends compiling.
        // The check refuses a body that no End closed.
        m_code.pop_back();  // the "end" word
        m_closed_by = token;
        m_parse_mode = nullptr;
        return t + n;
    }
    return parse_second(t, n, {L"if", L"select", L"with"}, &CProgram::parse_);
}

const wchar_t* CProgram::parse_do(const wchar_t* t, size_t n) {
    return parse_second(t, n, {L"while", L"until"}, &CProgram::parse_);
}

// Loop While and Loop Until are joined; their condition follows them.
const wchar_t* CProgram::parse_loop(const wchar_t* t, size_t n) {
    return parse_second(t, n, {L"while", L"until"}, &CProgram::parse_);
}

// For Each stays in this mode, which hands the loop variable on.
const wchar_t* CProgram::parse_for(const wchar_t* t, size_t n) {
    return parse_second(t, n, {L"each"}, &CProgram::parse_for);
}

const wchar_t* CProgram::parse_select(const wchar_t* t, size_t n) {
    return parse_second(t, n, {L"case"}, &CProgram::parse_);
}

// Case Else stays in this mode, which hands the next token on.
const wchar_t* CProgram::parse_case(const wchar_t* t, size_t n) {
    return parse_second(t, n, {L"else"}, &CProgram::parse_case);
}

const wchar_t* CProgram::parse_exit(const wchar_t* t, size_t n) {
    return parse_second(t, n, {L"do", L"for", L"function", L"sub", L"property"}, &CProgram::parse_);
}

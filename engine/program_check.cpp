// The check a script passes before it may run: blocks opened and closed in
// order, every body closed by its End, strings closed and parentheses
// balanced on each line. One walk over each body's words with a stack of
// the blocks still open; a script that fails is refused, so a mistake is
// reported instead of half run.
//
// Block Ifs are told from one-line Ifs by the engine's own rule (the word
// after Then, see statements.h), so the check accepts exactly the Ifs the
// processor runs as blocks, also those a script page spreads over several
// <% %> blocks.
#include <vector>

#include "program.h"
#include "statements.h"

namespace {

enum block_kind { B_IF, B_FOR, B_DO, B_WHILE, B_SELECT, B_WITH };

// How each kind is named in a message: the word that opens it and the word
// that closes it.
const wchar_t* const opener_name[] = {L"If", L"For", L"Do", L"While", L"Select Case", L"With"};
const wchar_t* const closer_name[] = {L"End If", L"Next", L"Loop", L"Wend", L"End Select", L"End With"};

enum word_role { OPENS, CLOSES, INSIDE };

// The words the check looks at, by their entry of the word table. A word
// INSIDE a block must stand directly in one of its kind.
struct role_t {
    const wchar_t* word;
    word_role role;
    block_kind kind;
    const wchar_t* name;  // as named in a message
};

const role_t roles[] = {
    {L"if", OPENS, B_IF, L"If"},
    {L"else", INSIDE, B_IF, L"Else"},
    {L"elseif", INSIDE, B_IF, L"ElseIf"},
    {L"end if", CLOSES, B_IF, L"End If"},
    {L"for", OPENS, B_FOR, L"For"},
    {L"for each", OPENS, B_FOR, L"For Each"},
    {L"next", CLOSES, B_FOR, L"Next"},
    {L"do", OPENS, B_DO, L"Do"},
    {L"do while", OPENS, B_DO, L"Do While"},
    {L"do until", OPENS, B_DO, L"Do Until"},
    {L"loop", CLOSES, B_DO, L"Loop"},
    {L"loop while", CLOSES, B_DO, L"Loop While"},
    {L"loop until", CLOSES, B_DO, L"Loop Until"},
    {L"while", OPENS, B_WHILE, L"While"},
    {L"wend", CLOSES, B_WHILE, L"Wend"},
    {L"select case", OPENS, B_SELECT, L"Select Case"},
    {L"case", INSIDE, B_SELECT, L"Case"},
    {L"case else", INSIDE, B_SELECT, L"Case Else"},
    {L"end select", CLOSES, B_SELECT, L"End Select"},
    {L"with", OPENS, B_WITH, L"With"},
    {L"end with", CLOSES, B_WITH, L"End With"},
};

const role_t* role_of(const word_t& w) {
    // Built on first use, after the word table's static initialisation.
    static const std::vector<const handler_t*> entries = [] {
        std::vector<const handler_t*> e;
        for (const role_t& r : roles) e.push_back(CProgram::map_word(r.word));
        return e;
    }();
    for (size_t i = 0; i < entries.size(); ++i)
        if (w.p == entries[i]) return &roles[i];
    return nullptr;
}

std::wstring quoted(const wchar_t* word) { return std::wstring(L"'") + word + L"'"; }

std::wstring unclosed(block_kind kind) {
    return quoted(opener_name[kind]) + L" without " + quoted(closer_name[kind]);
}

// The first fault found, by line.
struct fault_t {
    std::wstring text;
    size_t line = 0;  // from 1; 0: none

    void note(std::wstring what, size_t at) {
        if (line != 0 && line <= at) return;
        text = std::move(what);
        line = at;
    }
};

struct open_t {
    block_kind kind;
    size_t line;
};

// Blocks and parentheses of one body's words.
void check_words(const std::vector<word_t>& code, fault_t& fault) {
    std::vector<open_t> open;
    size_t parens = 0, paren_line = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        const word_t& w = code[i];
        const size_t line = w.l + 1;
        if (stmt::is_line_feed(w) || stmt::is_end(w)) {
            if (parens != 0) fault.note(L"Expected ')'", paren_line);
            parens = 0;
            continue;
        }
        if (CProcessor::is_word(w, &CProcessor::word_parenL)) {
            if (parens++ == 0) paren_line = line;
            continue;
        }
        if (CProcessor::is_word(w, &CProcessor::word_parenR)) {
            if (parens == 0) fault.note(L"Unexpected ')'", line);
            else --parens;
            continue;
        }
        const role_t* r = role_of(w);
        if (!r) continue;
        if (r->kind == B_IF && r->role == OPENS && stmt::one_line_if(code, i)) continue;
        if (r->kind == B_IF && r->role == INSIDE && w.s == L"else" && stmt::one_line_else(code, i))
            continue;
        if (r->role == OPENS) {
            open.push_back(open_t{r->kind, line});
            continue;
        }
        if (!open.empty() && open.back().kind == r->kind) {
            if (r->role == CLOSES) open.pop_back();
            continue;
        }
        // Closing or continuing a block of another kind than the innermost
        // one: the innermost one is left open, unless no block of the word's
        // kind is open at all.
        bool found = false;
        for (const open_t& o : open) found = found || o.kind == r->kind;
        if (found) {
            fault.note(unclosed(open.back().kind), open.back().line);
        } else {
            fault.note(quoted(r->name) + L" without " + quoted(opener_name[r->kind]), line);
        }
        return;
    }
    if (!open.empty()) fault.note(unclosed(open.back().kind), open.back().line);
}

const wchar_t* body_name(const istring& kind) {
    if (kind == L"sub") return L"Sub";
    if (kind == L"property") return L"Property";
    if (kind == L"class") return L"Class";
    return L"Function";
}

void check_body(const CProgram& body, fault_t& fault);

void check_children(const std::map<istring, CProgram::funcs_t>& table, fault_t& fault) {
    for (const auto& entry : table) check_body(*entry.second.p, fault);
}

void check_body(const CProgram& body, fault_t& fault) {
    // Any End closes any body, and one in the main program ends the script
    // text: only a body that ran into the end of the text lacks its End.
    // "*" marks a body cut short by the nesting bound instead.
    if (body.m_parent && body.m_closed_by.empty()) {
        const std::wstring name = body_name(body.m_kind);
        fault.note(quoted(name.c_str()) + L" without " + quoted((L"End " + name).c_str()),
                   body.m_first_line);
    }
    check_words(body.m_code, fault);
    check_children(body.m_funcs, fault);
    check_children(body.m_plets, fault);
    for (const auto& entry : body.m_classes) check_body(*entry.second, fault);
    for (const auto& closure : body.m_closures) check_body(*closure, fault);
}

}  // namespace

void CProgram::check() {
    if (!m_refusal.empty()) return;  // the compiler refused it already
    if (m_unclosed_string != 0) {
        m_refusal = L"unclosed string";
        m_refusal_line = m_unclosed_string;
        return;
    }
    fault_t fault;
    check_body(*this, fault);
    if (fault.line == 0) return;
    m_refusal = fault.text;
    m_refusal_line = fault.line;
}

// The scanner and the main parse mode. The constructor cuts the text into
// tokens and hands each one to the current mode; the main mode pushes words,
// reads literals and labels, and switches to the follow-up modes of the
// statements that need more than one token.
#include <cwchar>

#include "program.h"

namespace {

bool is_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool is_hex(wchar_t c) {
    return is_digit(c) || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f');
}

// Characters that end a name; the terminator ends it too.
bool ends_name(wchar_t c) { return c == 0 || wcschr(L"=+-:.,()\n\r&^*/\\<>? \t'\"#{}[]", c); }

bool is_operator(wchar_t c) { return c != 0 && wcschr(L"=+-:.,()\n&^*/\\<>?", c); }

// The characters of the line end at `p`: 1 for LF or a lone CR, 2 for CR LF,
// 0 when no line ends there. A host that decodes the script drops the CR of
// CR LF and keeps a lone CR, which ends a line like LF does.
size_t line_end(const wchar_t* p) {
    if (*p == L'\n') return 1;
    if (*p == L'\r') return p[1] == L'\n' ? 2 : 1;
    return 0;
}

// Moves over a bracketed literal whose first bracket `p` stands after,
// counting only its own kind of bracket; stops at the end of the text.
const wchar_t* skip_bracketed(const wchar_t* p, wchar_t open, wchar_t close, size_t& lines) {
    for (int depth = 1; *p && depth > 0; ++p) {
        if (*p == open) ++depth;
        else if (*p == close) --depth;
        else if (*p == L'\n' || (*p == L'\r' && p[1] != L'\n')) ++lines;
    }
    return p;
}

// A JSON literal's text without its carriage returns: between its values
// they are blanks, and inside its strings they are dropped as in string
// literals.
istring without_cr(const wchar_t* t, size_t n) {
    istring text;
    for (size_t i = 0; i < n; ++i)
        if (t[i] != L'\r') text += t[i];
    return text;
}

}  // namespace

CProgram::CProgram(const wchar_t*& source, mode_t mode, CProgram* parent)
    : m_parse_mode(mode),
      parse_const_positive(true),
      parse_function_paran_default_positive(true),
      m_option_explicit(false),
      m_parent(parent),
      m_granpa(parent ? parent->m_granpa : this),
      m_lines(parent ? parent->m_lines : 0),
      parse_dim_mode(&CProgram::parse_dim) {
    m_first_line = m_lines + 1;
    _variant_t nothing;
    nothing.vt = VT_DISPATCH;
    nothing.pdispVal = nullptr;
    _variant_t null;
    null.vt = VT_NULL;
    m_consts.emplace(L"true", _variant_t(true));
    m_consts.emplace(L"false", _variant_t(false));
    m_consts.emplace(L"empty", _variant_t());
    m_consts.emplace(L"null", null);
    m_consts.emplace(L"nothing", nothing);

    push_word(L":");
    const wchar_t*& p = source;
    // A byte-order mark that an editor put before the script is no text of it.
    if (!parent && *p == L'\uFEFF') ++p;
    while (*p && m_parse_mode) {
        const wchar_t* blank = p;
        while (*p == L' ' || *p == L'\t') ++p;
        m_spaced = p != blank;
        if (!*p) break;
        if (*p == L'_' && line_end(p + 1)) {  // line continuation
            p += 1 + line_end(p + 1);
            ++m_lines;
            continue;
        }
        if (*p == L'\'') {  // comment: the line end is still scanned
            while (*p && !line_end(p)) ++p;
            continue;
        }
        const wchar_t* t = p;
        const wchar_t* e = cut_token(t);
        if (*t == L'\r') {
            // A line ended by CR reaches the modes as the line feed token; a
            // mode that hands the token back to be scanned again gets the CR.
            static const wchar_t lf[] = L"\n";
            p = (this->*m_parse_mode)(lf, 1) == lf ? t : e;
        } else {
            p = (this->*m_parse_mode)(t, e - t);
        }
        // A comma at the very end of a line continues the statement.
        if (e - t == 1 && *t == L',' && line_end(p)) {
            p += line_end(p);
            ++m_lines;
        }
    }
    // Compared by kind: a string literal ":" does not end the last statement.
    if (m_code.back().p != entries().colon) push_word(L":");
    // A class keeps only its declarations; statements in its body do nothing,
    // and labels into the discarded words go with them.
    if (mode == &CProgram::parse_class_name) {
        m_code.clear();
        m_labels.clear();
    }
    push_word(L"");
    if (!parent) {
        check();
        bind();
    }
}

const wchar_t* CProgram::cut_token(const wchar_t* p) {
    const wchar_t c = *p++;
    if (is_digit(c)) {
        while (is_digit(*p)) ++p;
        return p;
    }
    if (c == L'&' && (*p == L'H' || *p == L'h')) {
        for (++p; is_hex(*p); ++p) {}
        return p;
    }
    if (c == L'&' && (*p == L'B' || *p == L'b')) {
        for (++p; *p == L'0' || *p == L'1'; ++p) {}
        return p;
    }
    if (c == L'"') {  // a doubled quote does not close; a line feed does not end it
        const size_t start = m_lines + 1;
        for (; *p; ++p) {
            if (*p == L'"') {
                if (p[1] != L'"') return p + 1;
                ++p;
            } else if (*p == L'\n') {
                ++m_lines;
            }
        }
        if (!m_granpa->m_unclosed_string) m_granpa->m_unclosed_string = start;
        return p;
    }
    if (c == L'#') {
        for (; *p && *p != L'#'; ++p)
            if (*p == L'\n') ++m_lines;
        return *p ? p + 1 : p;
    }
    if (c == L'\r') return *p == L'\n' ? p + 1 : p;  // a line end, read as LF
    if (c == L'{') return skip_bracketed(p, L'{', L'}', m_lines);
    if (c == L'[') return skip_bracketed(p, L'[', L']', m_lines);
    if ((c == L'=' || c == L'!') && p[0] == L'=' && p[1] == L'=') return p + 2;
    static const wchar_t* const pairs[] = {L"<=", L">=", L"<>", L"==", L"++", L"--", L":=", L"?.", L"??"};
    for (const wchar_t* pair : pairs)
        if (c == pair[0] && *p == pair[1]) return p + 1;
    if (is_operator(c)) return p;
    while (!ends_name(*p)) ++p;
    return p;
}

const wchar_t* CProgram::parse_(const wchar_t* t, size_t n) {
    const istring token(t, n);
    const wchar_t* const end = t + n;

    // Keywords that lead a statement; `push` keeps the keyword as a word,
    // which the follow-up mode may join with its second part.
    static const struct {
        const wchar_t* key;
        mode_t mode;
        bool push;
    } keywords[] = {
        {L"option", &CProgram::parse_option, true},     {L"on", &CProgram::parse_on, true},
        {L"dim", &CProgram::parse_dim, false},          {L"public", &CProgram::parse_public, false},
        {L"private", &CProgram::parse_private, false},  {L"const", &CProgram::parse_const, false},
        {L"redim", &CProgram::parse_redim, true},       {L"end", &CProgram::parse_end, true},
        {L"do", &CProgram::parse_do, true},             {L"loop", &CProgram::parse_loop, true},
        {L"for", &CProgram::parse_for, true},           {L"select", &CProgram::parse_select, true},
        {L"case", &CProgram::parse_case, true},         {L"function", &CProgram::parse_function, false},
        {L"sub", &CProgram::parse_function, false},     {L"property", &CProgram::parse_property, false},
        {L"exit", &CProgram::parse_exit, true},         {L"class", &CProgram::parse_class, false},
    };
    for (const auto& k : keywords) {
        if (token != k.key) continue;
        if (k.push) push_word(token);
        parse_header = token;
        // A new declaration statement has named no variable yet.
        if (k.mode == &CProgram::parse_dim || k.mode == &CProgram::parse_public ||
            k.mode == &CProgram::parse_private)
            parse_dim_name.clear();
        m_parse_mode = k.mode;
        return end;
    }

    if (token == L"\n" || token == L":") {
        // Runs of the same separator collapse into one word.
        if (m_code.back().p != map_word(token)) push_word(token);
        if (*t == L'\n') ++m_lines;
        return end;
    }
    if (token == L"set" || token == L"call") return end;
    if (token == L"rem") {
        const wchar_t* p = end;
        while (*p && !line_end(p)) ++p;
        return p;
    }

    // Labels: a name beginning with @, or a number, first in a statement.
    if ((*t == L'@' || (*t >= L'0' && *t <= L'9')) && at_statement_start()) {
        m_labels.emplace(token, m_code.size() - 1);
        return end;
    }
    literal_t literal;
    if (read_literal(t, n, literal)) {
        push_word(literal.s, entries().literal, std::move(literal.v));
        return literal.end;
    }
    if (n >= 2 && *t == L'{' && t[n - 1] == L'}') {
        push_word(without_cr(t + 1, n - 2), entries().json_obj, _variant_t());
        return end;
    }
    if (n >= 2 && *t == L'[' && t[n - 1] == L']') {
        push_word(without_cr(t + 1, n - 2), entries().json_ary, _variant_t());
        return end;
    }
    if (n == 1 && *t == L'.' && m_spaced) {
        push_word(token, map_word(token), _variant_t(true));
        return end;
    }
    // The entries whose keys begin with "@" are the compiler's and the
    // binder's own kinds, each expecting a value that source text cannot
    // give: a name spelled like one is an ordinary name.
    if (*t == L'@') {
        push_word(token, entries().plain, _variant_t());
        return end;
    }
    push_word(token);
    return end;
}

void CProgram::push_word(const istring& s) { push_word(s, map_word(s), _variant_t(), m_lines); }

void CProgram::push_word(const istring& s, const handler_t* p, _variant_t v) {
    push_word(s, p, std::move(v), m_lines);
}

void CProgram::push_word(const istring& s, const handler_t* p, _variant_t v, size_t line) {
    m_code.push_back(word_t{s, p, std::move(v), line});
}

void CProgram::join_word(const wchar_t* t, size_t n) {
    istring joined = m_code.back().s;
    joined += L' ';
    joined.append(t, n);
    m_code.pop_back();
    push_word(joined);
}

const wchar_t* CProgram::redispatch(const wchar_t* t, size_t n) {
    m_parse_mode = &CProgram::parse_;
    return parse_(t, n);
}

bool CProgram::at_statement_start() const {
    const handler_t* p = m_code.back().p;
    return p == entries().colon || p == entries().line_feed;
}

bool CProgram::last_is_marker(const wchar_t* marker) const {
    const word_t& w = m_code.back();
    return w.p == entries().plain && w.s == marker;
}

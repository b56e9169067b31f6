// Procedures, closures and classes. Each body is compiled by a child program
// that scans on from the parent's own position up to its End keyword; the
// parent files the child in its tables and goes on right after it.
#include <cwctype>

#include "processor.h"
#include "program.h"

namespace {

bool is_line_feed(const wchar_t* t, size_t n) { return n == 1 && *t == L'\n'; }

// Compiling, binding and destroying a body each take one call level per
// enclosing body, so nesting is bounded to keep any text from exhausting
// the stack. No script written by hand comes near it.
const size_t kMaxNesting = 200;

// Words that a body never reads as a plain name: keywords and operators
// with their own entry of the word table, the words that lead a statement,
// and the constants no script can redefine. A parameter so named could
// never be read.
bool is_word_of_the_language(const istring& token) {
    static const wchar_t* const leading[] = {
        L"option", L"on", L"dim", L"public", L"private", L"const", L"redim", L"end", L"do",
        L"loop", L"for", L"select", L"case", L"function", L"sub", L"property", L"exit", L"class",
        L"set", L"call", L"rem", L"true", L"false", L"empty", L"null", L"nothing"};
    if (token.empty() || !iswalpha(token[0])) return false;
    if (CProgram::map_word(token) != CProgram::entries().plain) return true;
    for (const wchar_t* word : leading)
        if (token == word) return true;
    return false;
}

}  // namespace

bool CProgram::nested_too_deep() const {
    size_t depth = 0;
    for (const CProgram* p = this; p->m_parent; p = p->m_parent) ++depth;
    return depth + 1 >= kMaxNesting;
}

const wchar_t* CProgram::parse_property(const wchar_t* t, size_t n) {
    const istring token(t, n);
    m_parse_mode = &CProgram::parse_function;
    // Property Set is filed with the Lets: an assignment with or without Set
    // stores the same value, so both call the same procedure.
    if (token == L"let" || token == L"set" || token == L"get") {
        push_word(token == L"get" ? L"get" : L"let");
        return t + n;
    }
    return parse_function(t, n);  // Property X: X is the procedure's name
}

const wchar_t* CProgram::parse_function(const wchar_t* t, size_t n) {
    // A body nested too deep is not compiled: the body around it ends here
    // and its parent goes on with the same token.
    if (nested_too_deep()) {
        m_parse_mode = nullptr;
        m_closed_by = L"*";
        return t;
    }
    const wchar_t* position = t;
    if (*t == L'(') {
        // A closure: an expression that leaves one word creating it at run time.
        const size_t line = m_lines;
        _prog_ptr_t child(new CProgram(position, &CProgram::parse_function_noname, this), false);
        child->m_kind = parse_header;
        m_closures.push_back(child);
        _variant_t closure;
        closure.wReserved1 = VTX_CLOSURE;
        closure.byref = child.m_p;  // not counted: m_closures owns the child
        push_word(L"closure", entries().closure, std::move(closure), line);
        m_lines = child->m_lines;
        m_parse_mode = &CProgram::parse_;
        return position;
    }
    // A header without a name: nothing to compile, the line feed ends the statement.
    if (is_line_feed(t, n)) return redispatch(t, n);

    // The markers left by Public, Private, Default and Property Let / Get.
    bool let = false;
    if (last_is_marker(L"let")) {
        let = true;
        m_code.pop_back();
    } else if (last_is_marker(L"get")) {
        m_code.pop_back();
    }
    DIMSCOPE scope = DSC_PUBLIC;
    bool is_default = false;
    if (last_is_marker(L"public")) {
        m_code.pop_back();
        if (last_is_marker(L"default")) {
            is_default = true;
            m_code.pop_back();
        }
    } else if (last_is_marker(L"private")) {
        scope = DSC_PRIVATE;
        m_code.pop_back();
    }

    _prog_ptr_t child(new CProgram(position, &CProgram::parse_function_name, this), false);
    child->m_kind = parse_header;
    // The first definition of a name wins; a later one is dropped.
    auto& table = let ? m_plets : m_funcs;
    if (table.emplace(istring(t, n), funcs_t{scope, child}).second && is_default) m_default = child;
    m_lines = child->m_lines;
    m_parse_mode = &CProgram::parse_;
    return position;
}

const wchar_t* CProgram::parse_function_name(const wchar_t* t, size_t n) {
    m_name.assign(t, n);
    declare(m_name, DSC_PUBLIC);  // slot 0: the return value
    m_parse_mode = &CProgram::parse_function_param;
    return t + n;
}

const wchar_t* CProgram::parse_function_noname(const wchar_t* t, size_t) {
    m_name.clear();
    declare(m_name, DSC_PUBLIC);
    m_parse_mode = &CProgram::parse_function_param;
    return t;  // the "(" opens the parameter list
}

const wchar_t* CProgram::parse_function_param(const wchar_t* t, size_t n) {
    const istring token(t, n);
    if (token == L"(" || token == L",") return t + n;
    if (token == L"=") {
        parse_function_paran_default_positive = true;
        m_parse_mode = &CProgram::parse_function_param_default;
        return t + n;
    }
    if (token == L")") {
        m_parse_mode = &CProgram::parse_;
        return t + n;
    }
    if (token == L"\n") return redispatch(t, n);  // the body's first separator
    // ByRef is what a parameter does anyway: a variable argument is shared.
    if (token == L"byval" || token == L"byref") {
        parse_param_byval = token == L"byval";
        return t + n;
    }
    if (is_word_of_the_language(token))
        refuse(L"'" + std::wstring(t, n) + L"' is a word of the language, not a parameter name");
    // A repeated name takes a new slot and refers to it from now on.
    m_params.push_back(token);
    m_byval.push_back(parse_param_byval);
    parse_param_byval = false;
    m_dim_names[token] = dim_names_t{DSC_PUBLIC, m_dim_defs.size()};
    _variant_t missing;
    missing.vt = VT_ERROR;
    missing.scode = 0;
    m_dim_defs.push_back(std::move(missing));
    return t + n;
}

const wchar_t* CProgram::parse_function_param_default(const wchar_t* t, size_t n) {
    const istring token(t, n);
    if (token == L"+" || token == L"-") {
        parse_function_paran_default_positive = *t == L'+';
        return t + n;
    }
    m_parse_mode = &CProgram::parse_function_param;
    // A line feed ends the header even when the default is missing.
    if (token == L"\n") return parse_function_param(t, n);

    const wchar_t* end = t + n;
    _variant_t value;
    bool found = false;
    literal_t literal;
    if (read_literal(t, n, literal)) {
        apply_sign(literal, parse_function_paran_default_positive);
        value = std::move(literal.v);
        end = literal.end;
        found = true;
    } else {
        // Only this body's constants: while the header is read, the built-in five.
        const auto it = m_consts.find(token);
        if (it != m_consts.end()) {
            value = it->second;
            found = true;
        }
    }
    // A default before any parameter has nowhere to go: slot 0 is the return value.
    if (found && !m_params.empty()) m_dim_defs.back() = std::move(value);
    return end;
}

const wchar_t* CProgram::parse_class(const wchar_t* t, size_t n) {
    if (is_line_feed(t, n)) return redispatch(t, n);
    if (nested_too_deep()) {
        m_parse_mode = nullptr;
        m_closed_by = L"*";
        return t;
    }
    const wchar_t* position = t;
    _prog_ptr_t child(new CProgram(position, &CProgram::parse_class_name, this), false);
    child->m_kind = L"class";
    m_classes.emplace(istring(t, n), child);
    m_lines = child->m_lines;
    m_parse_mode = &CProgram::parse_;
    return position;
}

const wchar_t* CProgram::parse_class_name(const wchar_t* t, size_t n) {
    m_name.assign(t, n);  // a class name has no slot
    m_parse_mode = &CProgram::parse_;
    return t + n;
}

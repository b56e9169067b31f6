// Declarations: Option Explicit, Dim, Public, Private (with initialisers and
// array bounds), Const and ReDim. Apart from an initialiser and ReDim they
// leave no words: they fill the body's slot and constant tables.
#include <climits>
#include <limits>
#include <cwchar>
#include <cwctype>
#include <string>

#include "program.h"

namespace {
bool is_line_feed(const wchar_t* t, size_t n) { return n == 1 && *t == L'\n'; }
}  // namespace

const wchar_t* CProgram::parse_option(const wchar_t* t, size_t n) {
    if (istring(t, n) != L"explicit") return redispatch(t, n);
    m_code.pop_back();  // the "option" word
    m_option_explicit = true;
    m_parse_mode = &CProgram::parse_;
    return t + n;
}

void CProgram::declare(const istring& name, DIMSCOPE scope) {
    // The next free slot is counted in m_dim_defs, not in the name map: a
    // repeated parameter name leaves a slot that no name maps to.
    if (m_dim_names.emplace(name, dim_names_t{scope, m_dim_defs.size()}).second)
        m_dim_defs.emplace_back();
}

const wchar_t* CProgram::parse_declaration(const wchar_t* t, size_t n, DIMSCOPE scope) {
    const istring token(t, n);
    if (token == L",") return t + n;
    if (token == L"=" || token == L":=") {
        // The rest of the statement is an assignment to the variable just declared.
        if (!parse_dim_name.empty()) push_word(parse_dim_name);
        return redispatch(t, n);
    }
    if (token == L"(") {
        parse_dim_array_sab.clear();
        parse_dim_mode = m_parse_mode;
        m_parse_mode = &CProgram::parse_dim_array;
        return t + n;
    }
    if (token == L"\n" || token == L":") {
        if (*t == L'\n') ++m_lines;
        m_parse_mode = &CProgram::parse_;
        return t + n;
    }
    parse_dim_name = token;
    declare(token, scope);
    return t + n;
}

const wchar_t* CProgram::parse_dim(const wchar_t* t, size_t n) { return parse_declaration(t, n, DSC_PUBLIC); }

const wchar_t* CProgram::parse_public(const wchar_t* t, size_t n) {
    const istring token(t, n);
    if (token == L"default") {
        push_word(L"default");
        return t + n;
    }
    if (token == L"function" || token == L"sub" || token == L"property") {
        parse_header = token;
        push_word(L"public");
        m_parse_mode = token == L"property" ? &CProgram::parse_property : &CProgram::parse_function;
        return t + n;
    }
    return parse_declaration(t, n, DSC_PUBLIC);
}

const wchar_t* CProgram::parse_private(const wchar_t* t, size_t n) {
    const istring token(t, n);
    if (token == L"function" || token == L"sub" || token == L"property") {
        parse_header = token;
        push_word(L"private");
        m_parse_mode = token == L"property" ? &CProgram::parse_property : &CProgram::parse_function;
        return t + n;
    }
    return parse_declaration(t, n, DSC_PRIVATE);
}

const wchar_t* CProgram::parse_dim_array(const wchar_t* t, size_t n) {
    if (n == 1 && (*t == L')' || *t == L'\n')) {
        declare_array();
        m_parse_mode = parse_dim_mode;
        // A line feed before the ")" ends the statement: the declaration mode
        // scans it again, so the line is counted and the next line compiles.
        return *t == L'\n' ? t : t + n;
    }
    if (n == 1 && *t == L',') return t + n;
    // A bound is a literal integer or the name of a constant holding one;
    // any other token reads as 0. Tokens hold no sign, so the bound is never
    // negative; a count that does not fit saturates and the array is then
    // refused as too large.
    unsigned long long upper = static_cast<unsigned long long>(wcstoll(std::wstring(t, n).c_str(), nullptr, 10));
    if (iswalpha(*t) && !dim_bound_constant(istring(t, n), &upper))
        refuse(L"Dim bound '" + std::wstring(t, n) + L"' is not a constant (use ReDim)");
    const ULONG most = std::numeric_limits<ULONG>::max();
    SAFEARRAYBOUND bound;
    bound.cElements = upper >= most ? most : static_cast<ULONG>(upper + 1);
    bound.lLbound = 0;
    parse_dim_array_sab.push_back(bound);
    return t + n;
}

bool CProgram::dim_bound_constant(const istring& name, unsigned long long* upper) {
    for (const CProgram* p = this; p; p = p->m_parent) {
        const auto it = p->m_consts.find(name);
        if (it == p->m_consts.end()) continue;
        _variant_t number;
        if (FAILED(VariantChangeType(&number, &it->second, 0, VT_I8)) || number.llVal < 0) return false;
        *upper = static_cast<unsigned long long>(number.llVal);
        return true;
    }
    return false;
}

void CProgram::declare_array() {
    const auto it = m_dim_names.find(parse_dim_name);
    if (parse_dim_name.empty() || it == m_dim_names.end()) return;  // "Dim (3)" names no variable
    std::vector<SAFEARRAYBOUND> bounds = parse_dim_array_sab;
    if (bounds.empty()) bounds.push_back(SAFEARRAYBOUND{0, 0});  // a dynamic array for ReDim
    if (bounds.size() > USHRT_MAX) return;
    SAFEARRAY* psa = SafeArrayCreate(VT_VARIANT, static_cast<UINT>(bounds.size()), bounds.data());
    if (!psa) return;  // too large to describe: the slot keeps its value
    _variant_t array;
    array.vt = VT_ARRAY | VT_VARIANT;
    array.parray = psa;
    m_dim_defs[it->second.i] = std::move(array);
}

const wchar_t* CProgram::parse_const(const wchar_t* t, size_t n) {
    if (is_line_feed(t, n)) return redispatch(t, n);  // no name: nothing to declare
    parse_const_name.assign(t, n);
    parse_const_positive = true;
    m_parse_mode = &CProgram::parse_const_literal;
    return t + n;
}

const wchar_t* CProgram::parse_const_literal(const wchar_t* t, size_t n) {
    const istring token(t, n);
    if (token == L"=" || token == L":=") return t + n;
    if (token == L",") {  // Const A = 1, B = 2: the next name
        m_parse_mode = &CProgram::parse_const;
        return t + n;
    }
    if (token == L"+" || token == L"-") {
        parse_const_positive = *t == L'+';
        return t + n;
    }
    if (token == L"\n" || token == L":") {
        if (*t == L'\n') ++m_lines;
        m_parse_mode = &CProgram::parse_;
        return t + n;
    }
    // Only the first value of each name counts: an existing constant is
    // never replaced.
    literal_t literal;
    if (!read_literal(t, n, literal)) {
        m_consts.emplace(parse_const_name, _variant_t());
        return t + n;
    }
    apply_sign(literal, parse_const_positive);
    m_consts.emplace(parse_const_name, std::move(literal.v));
    return literal.end;
}

const wchar_t* CProgram::parse_redim(const wchar_t* t, size_t n) {
    return parse_second(t, n, {L"preserve"}, &CProgram::parse_);
}

// Binding: after the whole tree is compiled, plain name words are rewritten
// into words that address a constant, a slot or a code position directly.
// What stays plain is left to the processor's own binding and to run time.
#include "program.h"

namespace {

_variant_t index_value(size_t i) { return _variant_t(static_cast<long long>(i)); }

// Words after which a statement starts: separators, Then and Else.
bool starts_after(const word_t& w) {
    const CProgram::entries_t& e = CProgram::entries();
    return w.p == e.colon || w.p == e.line_feed || w.s == L"then" || w.s == L"else";
}

// Whether the word at index, a body's own name, is a call of that body: with
// "(" after it, or first in a statement and followed by an argument
// ("R n - 1"). Otherwise it is the result slot (R = 1, R.x, R, y = ...).
bool calls_itself(const std::vector<word_t>& code, size_t index) {
    if (index + 1 >= code.size()) return false;
    const word_t& next = code[index + 1];
    if (next.s == L"(") return true;
    if (index == 0 || !starts_after(code[index - 1])) return false;
    if (next.p == CProgram::entries().literal || next.p == CProgram::entries().plain) return true;
    static const wchar_t* const not_arguments[] = {L":", L"\n", L"", L"then", L"else", L"=", L":=",
                                                   L".", L"?.", L"++", L"--", L",", L")"};
    for (const wchar_t* text : not_arguments)
        if (next.s == text) return false;
    return true;
}

const _variant_t* find_const(const CProgram* p, const istring& name) {
    if (!p) return nullptr;
    const auto it = p->m_consts.find(name);
    return it == p->m_consts.end() ? nullptr : &it->second;
}

}  // namespace

void CProgram::bind() {
    for (size_t i = 0; i < m_code.size(); ++i)
        if (m_code[i].p == entries().plain) bind_word(i);
    for (auto& f : m_funcs) bind_child(f.second.p);
    for (auto& f : m_plets) bind_child(f.second.p);
    for (auto& c : m_closures) bind_child(c);
    for (auto& c : m_classes) bind_child(c.second);
}

void CProgram::bind_child(CProgram* child) {
    // The main program's Option Explicit holds in every body of the tree.
    child->m_option_explicit = m_option_explicit;
    child->bind();
}

// The first rule that matches wins; constants at every level come before
// any variable, so an enclosing constant hides an inner variable.
void CProgram::bind_word(size_t index) {
    word_t& w = m_code[index];
    const entries_t& e = entries();

    const _variant_t* value = find_const(this, w.s);
    if (!value) value = find_const(m_parent, w.s);
    if (!value) value = find_const(m_granpa, w.s);
    if (value) {
        w.p = e.literal;
        w.v = *value;
        return;
    }

    const auto own = m_dim_names.find(w.s);
    if (own != m_dim_names.end()) {
        // f(...) and the statement "f arguments" inside f are recursive
        // calls, not its return slot.
        const bool call = w.s == m_name && calls_itself(m_code, index);
        if (!call) {
            w.p = e.dim;
            w.v = index_value(own->second.i);
        }
        return;
    }

    if (m_parent) {
        const auto outer = m_parent->m_dim_names.find(w.s);
        if (outer != m_parent->m_dim_names.end()) {
            if (!m_name.empty()) {
                w.p = e.pdim;
                w.v = index_value(outer->second.i);
                return;
            }
            // A closure captures the variable: one capture per name.
            const auto capture = m_clo_names.emplace(w.s, m_clo_names.size());
            if (capture.second) {
                m_clo_ids.push_back(outer->second.i);
                m_clo_defs.emplace_back();
            }
            w.p = e.cdim;
            w.v = index_value(capture.first->second);
            return;
        }
    }

    const auto global = m_granpa->m_dim_names.find(w.s);
    if (global != m_granpa->m_dim_names.end()) {
        w.p = e.gdim;
        w.v = index_value(global->second.i);
        return;
    }

    const auto label = m_labels.find(w.s);
    if (label != m_labels.end()) {
        w.p = e.literal;
        w.v = _variant_t();
        w.v.vt = VT_UI8;
        w.v.ullVal = label->second;
    }
}

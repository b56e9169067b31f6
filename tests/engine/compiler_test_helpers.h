// Compiling a text and reading a program back as short strings, so that a
// test states a whole word list or table on one line.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "vellum.h"

// The main program of a text, owned by the caller.
inline _prog_ptr_t Compile(const wchar_t* text) {
    const wchar_t* position = text;
    return _prog_ptr_t(new CProgram(position, &CProgram::parse_, nullptr), false);
}

inline std::string Narrow(const std::wstring& s) {
    std::vector<char> out(wchar_utf8(nullptr, 0, s.c_str()) + 1);
    wchar_utf8(out.data(), out.size(), s.c_str());
    return out.data();
}

inline std::string Narrow(const istring& s) { return Narrow(std::wstring(s.data(), s.size())); }

// The key of the word-table entry `p` designates.
inline std::string EntryOf(const handler_t* p) {
    for (const auto& e : CProcessor::s_words)
        if (&e.second == p) return e.first == L"\n" ? "\\n" : Narrow(e.first);
    return "?";
}

inline std::string ValueOf(const VARIANT& v) {
    std::ostringstream out;
    switch (v.vt) {
    case VT_EMPTY: return "";
    case VT_NULL: return "NULL";
    case VT_I8: out << "I8:" << v.llVal; break;
    case VT_UI8: out << "UI8:" << v.ullVal; break;
    case VT_R8: out << "R8:" << v.dblVal; break;
    case VT_BOOL: out << "BOOL:" << v.boolVal; break;
    case VT_ERROR: out << "ERROR:" << v.scode; break;
    case VT_DATE: out << "DATE:" << v.date; break;
    case VT_DISPATCH: out << "DISPATCH:" << (v.pdispVal ? "object" : "0"); break;
    case VT_BSTR: out << "BSTR:" << Narrow(std::wstring(v.bstrVal ? v.bstrVal : L"")); break;
    default:
        if (v.vt == (VT_ARRAY | VT_VARIANT)) {
            out << "ARRAY";
            for (USHORT i = 0; i < v.parray->cDims; ++i)
                out << (i ? "," : "(") << v.parray->rgsabound[i].cElements;
            out << (v.parray->cDims ? ")" : "()");
        } else {
            out << "vt" << v.vt;
        }
    }
    return out.str();
}

// One word: its text ("\n" for a line feed, <end> for the end word), then
// {entry} when the entry is not the one its text maps to, then =value.
inline std::string WordOf(const word_t& w) {
    std::string s = w.s.empty() ? "<end>" : w.s == L"\n" ? "\\n" : Narrow(w.s);
    if (w.p != CProgram::map_word(w.s)) s += "{" + EntryOf(w.p) + "}";
    const std::string value = ValueOf(w.v);
    if (!value.empty()) s += "=" + value;
    return s;
}

inline std::string Words(const CProgram& p) {
    std::string s;
    for (const word_t& w : p.m_code) s += (s.empty() ? "" : " ") + WordOf(w);
    return s;
}

inline std::string Lines(const CProgram& p) {
    std::string s;
    for (const word_t& w : p.m_code) s += (s.empty() ? "" : " ") + std::to_string(w.l);
    return s;
}

// Slots in index order: name=initial value ("?" for a slot no name maps to).
inline std::string Slots(const CProgram& p) {
    std::vector<std::string> slots(p.m_dim_defs.size(), "?");
    for (const auto& d : p.m_dim_names) {
        if (d.second.i >= slots.size()) return "slot index out of range";
        slots[d.second.i] = Narrow(d.first) + (d.second.s == CProgram::DSC_PRIVATE ? "(private)" : "");
    }
    std::string s;
    for (size_t i = 0; i < slots.size(); ++i) {
        const std::string value = ValueOf(p.m_dim_defs[i]);
        s += (i ? " " : "") + slots[i] + (value.empty() ? "" : "=" + value);
    }
    return s;
}

// Constants other than the five built-in ones, in key order.
inline std::string Consts(const CProgram& p) {
    std::string s;
    for (const auto& c : p.m_consts) {
        const istring& k = c.first;
        if (k == L"true" || k == L"false" || k == L"empty" || k == L"null" || k == L"nothing") continue;
        s += (s.empty() ? "" : " ") + Narrow(k) + "=" + ValueOf(c.second);
    }
    return s;
}

inline std::string Labels(const CProgram& p) {
    std::string s;
    for (const auto& l : p.m_labels) s += (s.empty() ? "" : " ") + Narrow(l.first) + "@" + std::to_string(l.second);
    return s;
}

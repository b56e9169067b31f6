// words: prints the word list a script compiles to, one word per line
// (index, line, entry, text, value), then the same for every procedure,
// class and closure of the tree. A developer aid; not part of any host.
//
//   words [script.vbs]      (standard input when no file is named)
#include <cstdio>
#include <string>
#include <vector>

#include "vellum.h"

namespace {

// Dumps a compiled script for inspection: main reads the whole input, converts it from UTF-8 to
// wide text, builds a CProgram from it and passes it to print. print lists the program's slots,
// constants, labels, captures and code words, then recurses into each nested function, let,
// closure and class under a path title such as main/class X. narrow, entry_of and value_of turn
// wide strings, handler pointers and VARIANT values into printable text.
std::string narrow(const wchar_t* s, size_t n) {
    std::wstring w(s, n);
    std::string out;
    // Newlines and tabs are escaped so that each word stays on one output line; other characters
    // are encoded one at a time.
    for (wchar_t c : w) {
        if (c == L'\n') out += "\\n";
        else if (c == L'\t') out += "\\t";
        else {
            char buf[8];
            // A one-character NUL-terminated string, so that wchar_utf8 converts just c.
            const wchar_t one[2] = {c, 0};
            wchar_utf8(buf, sizeof buf, one);
            out += buf;
        }
    }
    return out;
}

std::string narrow(const istring& s) { return narrow(s.data(), s.size()); }

std::string entry_of(const handler_t* p) {
    // The handler is found by address: only a pointer into s_words itself matches, and anything
    // else prints as ?.
    for (const auto& e : CProcessor::s_words)
        if (&e.second == p) return "\"" + narrow(e.first) + "\"";
    return "?";
}

std::string value_of(const VARIANT& v) {
    char buf[64];
    switch (v.vt) {
    case VT_EMPTY:
        // An empty value tagged as a closure shows its pointer; a plain empty value prints
        // nothing.
        if (v.wReserved1 == VTX_CLOSURE) {
            snprintf(buf, sizeof buf, "closure %p", v.byref);
            return buf;
        }
        return "";
    case VT_NULL: return "Null";
    case VT_I8: snprintf(buf, sizeof buf, "I8 %lld", static_cast<long long>(v.llVal)); return buf;
    case VT_UI8: snprintf(buf, sizeof buf, "UI8 %llu", static_cast<unsigned long long>(v.ullVal)); return buf;
    // %.17g prints enough digits to tell any two doubles apart.
    case VT_R8: snprintf(buf, sizeof buf, "R8 %.17g", v.dblVal); return buf;
    case VT_DATE: snprintf(buf, sizeof buf, "DATE %.17g", v.date); return buf;
    case VT_BOOL: return v.boolVal ? "BOOL True" : "BOOL False";
    case VT_ERROR: snprintf(buf, sizeof buf, "ERROR %d", static_cast<int>(v.scode)); return buf;
    case VT_DISPATCH: return v.pdispVal ? "DISPATCH" : "Nothing";
    case VT_BSTR: return "BSTR \"" + narrow(v.bstrVal ? v.bstrVal : L"", v.bstrVal ? SysStringLen(v.bstrVal) : 0) + "\"";
    default:
        // Variant arrays list the element count of each dimension, for example ARRAY(3,4) for two
        // dimensions.
        if (v.vt == (VT_ARRAY | VT_VARIANT) && v.parray) {
            std::string s = "ARRAY";
            for (USHORT i = 0; i < v.parray->cDims; ++i)
                s += (i ? "," : "(") + std::to_string(v.parray->rgsabound[i].cElements);
            return s + ")";
        }
        // Any other type is shown by its number.
        snprintf(buf, sizeof buf, "vt %u", static_cast<unsigned>(v.vt));
        return buf;
    }
}

void print(const CProgram& p, const std::string& title) {
    printf("== %s%s\n", title.c_str(), p.m_option_explicit ? " (option explicit)" : "");
    // A slot index past m_dim_defs prints ? instead of reading out of range.
    for (const auto& d : p.m_dim_names)
        printf("   slot %zu %s%s = %s\n", d.second.i, narrow(d.first).c_str(),
               d.second.s == CProgram::DSC_PRIVATE ? " (private)" : "",
               d.second.i < p.m_dim_defs.size() ? value_of(p.m_dim_defs[d.second.i]).c_str() : "?");
    for (const auto& c : p.m_consts) printf("   const %s = %s\n", narrow(c.first).c_str(), value_of(c.second).c_str());
    for (const auto& l : p.m_labels) printf("   label %s -> %zu\n", narrow(l.first).c_str(), l.second);
    for (const auto& c : p.m_clo_names)
        printf("   capture %zu %s <- parent slot %zu\n", c.second, narrow(c.first).c_str(), p.m_clo_ids[c.second]);
    for (size_t i = 0; i < p.m_code.size(); ++i) {
        const word_t& w = p.m_code[i];
        // w.l is shown plus one.
        printf("%4zu  line %-4zu %-16s %-20s %s\n", i, w.l + 1, entry_of(w.p).c_str(), narrow(w.s).c_str(),
               value_of(w.v).c_str());
    }
    const std::string prefix = title + "/";
    for (const auto& f : p.m_funcs)
        print(*f.second.p, prefix + narrow(f.first) + (f.second.p.m_p == p.m_default.m_p ? " (default)" : ""));
    for (const auto& f : p.m_plets) print(*f.second.p, prefix + "let " + narrow(f.first));
    for (size_t i = 0; i < p.m_closures.size(); ++i)
        print(*p.m_closures[i], prefix + "closure " + std::to_string(i));
    for (const auto& c : p.m_classes) print(*c.second, prefix + "class " + narrow(c.first));
}

}  // namespace

int main(int argc, char** argv) {
    setlocale(LC_ALL, "");
    // With no argument the script comes from standard input, so perror is only reached for a named
    // file.
    FILE* in = argc > 1 ? fopen(argv[1], "rb") : stdin;
    if (!in) {
        perror(argv[1]);
        return 1;
    }
    std::string bytes;
    char buf[4096];
    // Reads until fread returns 0, whether at end of file or on an error.
    for (size_t n; (n = fread(buf, 1, sizeof buf, in)) > 0;) bytes.append(buf, n);
    if (in != stdin) fclose(in);

    // The first call, with no output buffer, gives the count needed, and one more makes room for
    // the terminator.
    std::vector<wchar_t> text(utf8_wchar(nullptr, 0, bytes.c_str()) + 1);
    // A count of zero for non-empty input means the bytes did not convert; empty input passes on.
    if (text.size() == 1 && !bytes.empty()) {
        fprintf(stderr, "not UTF-8\n");
        return 1;
    }
    utf8_wchar(text.data(), text.size(), bytes.c_str());
    const wchar_t* position = text.data();
    CProgram program(position, &CProgram::parse_, nullptr);
    print(program, "main");
    return 0;
}

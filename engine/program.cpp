// The program object: lifetime, reference counting and the word kinds the
// compiler recognises. Compiling is in parse_*.cpp, binding in program_bind.cpp.
#include "program.h"

#include "processor.h"

CProgram::~CProgram() = default;

// A program is shared by reference only; nothing calls it by name.
HRESULT CProgram::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT CProgram::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return E_NOTIMPL;
}

void CProgram::refuse(const std::wstring& text) {
    if (!m_granpa->m_refusal.empty()) return;  // the first one is reported
    m_granpa->m_refusal = text;
    m_granpa->m_refusal_line = m_lines + 1;
}

const CProgram::entries_t& CProgram::entries() {
    // Built on first use, after the word table's static initialisation.
    static const entries_t e = {
        map_word(L":"),         map_word(L"\n"),       map_word(L""),
        map_word(L"@"),         map_word(L"@literal"), map_word(L"@json_obj"),
        map_word(L"@json_ary"), map_word(L"@dim"),     map_word(L"@pdim"),
        map_word(L"@gdim"),     map_word(L"@cdim"),    map_word(L"@closure"),
    };
    return e;
}

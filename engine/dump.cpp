// "_DUMP_": prints the processor's whole run-time state and changes nothing.
#include <cwchar>

#include "processor.h"

// Walks four per-frame stacks in the order scope, auto-dim names, With targets, then the value
// stack, and writes one line per element to standard output.
void CProcessor::dump() {
    const char* f = "dump";
    for (const dims_t& scope : m_scope) {
        // Each slot shows its variant type, its raw 64-bit payload whatever the type, and its own
        // address.
        for (const _variant_t& slot : scope)
            console_printf(stdout, L"***%s-scope (vt:0x%x, [0x%llx p:%p])\n", f, (unsigned)slot.vt,
                    (unsigned long long)slot.llVal, (const void*)&slot);
        // A "---" line closes each frame, so an empty frame still shows as a lone marker.
        console_printf(stdout, L"***%s-scope ---\n", f);
    }
    for (const autodims_t& names : m_autodim) {
        for (const auto& entry : names)
            console_printf(stdout, L"***%s-atdim %ls(vt:0x%x, [0x%llx])\n", f, entry.first.c_str(),
                    (unsigned)entry.second.vt, (unsigned long long)entry.second.llVal);
        console_printf(stdout, L"***%s-atdim ---\n", f);
    }
    for (const auto& targets : m_with) {
        for (const _variant_t& target : targets)
            console_printf(stdout, L"***%s-with vt:0x%x, wR:0x%x, [0x%llx]\n", f, (unsigned)target.vt,
                    (unsigned)target.wReserved1, (unsigned long long)target.llVal);
        console_printf(stdout, L"***%s-with ---\n", f);
    }
    // The value stack is printed bottom to top, with no frame markers.
    for (const _variant_t& entry : m_s)
        console_printf(stdout, L"***%s-stack vt:0x%x, wR:0x%x, [0x%llx p:%p]\n", f, (unsigned)entry.vt,
                (unsigned)entry.wReserved1, (unsigned long long)entry.llVal, (const void*)&entry);
    console_printf(stdout, L"***%s       //\n", f);
}

// Returning true lets the run go on after the dump.
bool CProcessor::word_DUMP(word_t&) {
    dump();
    return true;
}

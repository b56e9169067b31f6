// Compiling arbitrary text never fails and always gives a well-formed tree:
// every body starts with ":" and ends with ":" and the end word, the end word
// appears nowhere else, and every slot and label index is inside its table.
#include <algorithm>
#include <memory>

#include "fuzz_input.h"
#include "vellum.h"

namespace {

void check_tree(const CProgram& p, bool is_class) {
    FUZZ_CHECK(!p.m_code.empty());
    FUZZ_CHECK(p.m_code.back().p == CProgram::entries().end);
    if (is_class) {
        FUZZ_CHECK(p.m_code.size() == 1);
    } else {
        FUZZ_CHECK(p.m_code.size() >= 2);
        FUZZ_CHECK(p.m_code.front().p == CProgram::entries().colon);
        FUZZ_CHECK(p.m_code[p.m_code.size() - 2].p == CProgram::entries().colon);
    }
    for (size_t i = 0; i + 1 < p.m_code.size(); ++i) FUZZ_CHECK(p.m_code[i].p != CProgram::entries().end);
    for (const auto& d : p.m_dim_names) FUZZ_CHECK(d.second.i < p.m_dim_defs.size());
    for (const auto& l : p.m_labels) FUZZ_CHECK(l.second < p.m_code.size());
    FUZZ_CHECK(p.m_clo_ids.size() == p.m_clo_names.size());
    FUZZ_CHECK(p.m_clo_defs.size() == p.m_clo_names.size());
    for (const auto& f : p.m_funcs) check_tree(*f.second.p, false);
    for (const auto& f : p.m_plets) check_tree(*f.second.p, false);
    for (const auto& c : p.m_closures) check_tree(*c, false);
    for (const auto& c : p.m_classes) check_tree(*c.second, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring text = fuzz_text(data, size);
    // The source sits in a block of exactly its size: a read past the
    // terminator is caught by the address sanitizer.
    std::unique_ptr<wchar_t[]> block(new wchar_t[text.size() + 1]);
    std::copy(text.begin(), text.end(), block.get());
    block[text.size()] = 0;
    const wchar_t* position = block.get();
    _prog_ptr_t program(new CProgram(position, &CProgram::parse_, nullptr), false);
    FUZZ_CHECK(position >= block.get() && position <= block.get() + text.size());
    check_tree(*program, false);
    return 0;
}

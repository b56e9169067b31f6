// The script-page splitter and translation over arbitrary text: the literal
// blocks and code blocks put back together with their "<%" and "%>" give the
// page again, there is one literal block more than code blocks, and the
// translation compiles.
#include "arbor.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring text = fuzz_text(data, size);
    std::vector<std::wstring> soto, naka;
    split_page(text, soto, naka);
    FUZZ_CHECK(soto.size() == naka.size() + 1);
    std::wstring joined;
    for (size_t i = 0; i < naka.size(); ++i) {
        joined += soto[i] + L"<%" + naka[i];
        // Only the last block may lack its "%>": it then runs to the end.
        // A closed block leaves at least its "%>" still to come.
        bool unclosed = i + 1 == naka.size() && soto.back().empty() && joined.size() == text.size();
        if (!unclosed) joined += L"%>";
    }
    joined += soto.back();
    FUZZ_CHECK(joined == text);

    std::wstring script = translate_page(soto, naka);
    const wchar_t* source = script.c_str();
    _prog_ptr_t program(new CProgram(source, &CProgram::parse_, nullptr), false);
    FUZZ_CHECK(!program->m_code.empty());
    return 0;
}

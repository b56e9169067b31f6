// Compiling and running arbitrary text with the built-in library, under the
// word budget print pages run with: the run always returns, and a failed run
// leaves an error record with a description or a number, and a line inside
// the text.
#include <unistd.h>

#include <clocale>
#include <cstdlib>

#include "fuzz_input.h"
#include "library.h"
#include "vellum.h"

namespace {

const size_t k_word_budget = 10000;  // as a print page

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A module named by the script is looked up in the registry directory;
    // an empty one keeps the fuzzer from loading (and starting) the page
    // server. Whatever scripts print goes nowhere.
    setenv("REGISTRY", "/nonexistent-registry/", 1);
    setlocale(LC_ALL, "C.UTF-8");
    if (!freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring text = fuzz_text(data, size);
    // A line ends at LF, CR LF or a lone CR.
    size_t lines = 1;
    for (size_t i = 0; i < text.size(); ++i)
        lines += text[i] == L'\n' || (text[i] == L'\r' && (i + 1 == text.size() || text[i + 1] != L'\n'));
    VBScript* library = new VBScript;
    {
        CExtension ext;
        RunOptions options;
        options.words = k_word_budget;
        HostedScript script(text.c_str(), library, &ext, options);
        Outcome outcome = script.run();
        if (outcome.failed()) {
            // Err.Raise may name a number and no description.
            FUZZ_CHECK(script.error().bstrDescription != nullptr || script.error().number() != 0);
            FUZZ_CHECK(outcome.line >= 1);
            FUZZ_CHECK(static_cast<size_t>(outcome.line) <= lines + 1);
        }
    }
    // Not checked to reach zero: objects a script links in a cycle keep each
    // other (and the library) alive, as reference counting does.
    library->Release();
    return 0;
}

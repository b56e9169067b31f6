// The JSON reader and writer over arbitrary text: whatever the reader keeps,
// the writer writes as a text that reads back to the same value, so writing
// it again gives the same text.
#include "fuzz_input.h"
#include "json.h"

namespace {

template <class T>
void round_trip(const std::wstring& text) {
    T* first = new T(L"");
    first->from(text.c_str());
    std::wstring written = first->to();
    T* second = new T(L"");
    FUZZ_CHECK(second->from(written.c_str()));  // the writer's text reads completely
    FUZZ_CHECK(second->to() == written);
    first->Release();
    second->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring text = fuzz_text(data, size);
    round_trip<JSONArray>(text);
    round_trip<JSONObject>(text);
    return 0;
}

// Date text and the value conversions over arbitrary text: a text read as a
// date gives a finite date that converts to text and back to the same day;
// every conversion that succeeds gives the requested type, and an integer
// written as text reads back as the same integer.
#include <cmath>

#include "fuzz_input.h"
#include "plinth.h"

namespace {

// The types text converts to (the others print the unimplemented notice).
const VARTYPE k_targets[] = {VT_I2, VT_I4, VT_I8, VT_R8, VT_DATE, VT_BSTR, VT_BOOL};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring text = fuzz_text(data, size);

    DATE date = 0;
    if (SUCCEEDED(VarDateFromStr(text.c_str(), 0, 0, &date))) {
        FUZZ_CHECK(std::isfinite(date));
        _variant_t d;
        d.vt = VT_DATE;
        d.date = date;
        _variant_t as_text, back;
        if (SUCCEEDED(VariantChangeType(&as_text, &d, 0, VT_BSTR)) &&
            SUCCEEDED(VariantChangeType(&back, &as_text, 0, VT_DATE)))
            FUZZ_CHECK(std::floor(back.date) == std::floor(date));
    }

    _variant_t source(text.c_str());
    for (VARTYPE vt : k_targets) {
        _variant_t out;
        if (FAILED(VariantChangeType(&out, &source, 0, vt))) continue;
        FUZZ_CHECK(out.vt == vt);
        if (vt == VT_I8) {
            _variant_t written, read;
            FUZZ_CHECK(SUCCEEDED(VariantChangeType(&written, &out, 0, VT_BSTR)));
            FUZZ_CHECK(SUCCEEDED(VariantChangeType(&read, &written, 0, VT_I8)));
            FUZZ_CHECK(read.llVal == out.llVal);
        }
    }
    return 0;
}

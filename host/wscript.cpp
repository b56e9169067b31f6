#include "wscript.h"

#include <cwchar>
#include <string>

static const DISPID DISPID_ECHO = 1;

const dispatch::Table<WScript>& WScript::members() {
    static const dispatch::Table<WScript> table = {
        dispatch::notice(SourceBaseName(__FILE__), __LINE__), DISP_E_MEMBERNOTFOUND, L"WScript",
        {{L"Echo", DISPID_ECHO, &WScript::echo, {}}}};
    return table;
}

// Arguments arrive last-first: print from the end of rgvarg down to index 0,
// separated by spaces and ended by one newline. Each argument is written as
// soon as it is converted, so a notice printed by a failed conversion shows
// where it happened. A text ends at its first zero character; an argument
// without a text form shows its tag and bits and ends the line.
HRESULT WScript::echo(const dispatch::Call& c) {
    const DISPPARAMS* params = c.params;
    if (!params) return S_OK;
    for (UINT i = params->cArgs; i-- > 0;) {
        const VARIANT* arg = &params->rgvarg[i];
        if (arg->vt == (VT_BYREF | VT_VARIANT) && arg->pvarVal) arg = arg->pvarVal;
        _variant_t text;
        HRESULT hr = VariantChangeType(&text, arg, 0, VT_BSTR);
        if (SUCCEEDED(hr)) {
            std::wstring piece(text.bstrVal ? text.bstrVal : L"");
            piece += i > 0 ? L' ' : L'\n';
            console_write(stdout, piece.c_str());
        } else {
            console_printf(stdout, L"VARIANT:0x%x[0x%llx]\n", (unsigned)arg->vt,
                           (unsigned long long)arg->llVal);
        }
    }
    return S_OK;
}

#include "wscript.h"

#include <cwchar>
#include <string>

static const DISPID DISPID_ECHO = 1;

HRESULT WScript::QueryInterface(REFIID, void**) { return E_NOTIMPL; }
ULONG WScript::AddRef() { return ++m_refc; }
ULONG WScript::Release() {
    ULONG n = --m_refc;
    if (n == 0) delete this;
    return n;
}
HRESULT WScript::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
HRESULT WScript::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT WScript::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) {
    if (cNames >= 1 && rgszNames && rgszNames[0] && wcscasecmp(rgszNames[0], L"echo") == 0) {
        rgDispId[0] = DISPID_ECHO;
        return S_OK;
    }
    IMPLEMENT_HERE("GetIDsOfNames", cNames >= 1 && rgszNames && rgszNames[0] ? rgszNames[0] : L"");
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT WScript::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams, VARIANT*,
                        EXCEPINFO*, UINT*) {
    if (dispIdMember != DISPID_ECHO) return DISP_E_MEMBERNOTFOUND;
    if (pDispParams) echo(pDispParams);
    return S_OK;
}

// Arguments arrive last-first: print from the end of rgvarg down to index 0,
// separated by spaces and ended by one newline. Each argument is written as
// soon as it is converted, so a notice printed by a failed conversion shows
// where it happened. A text ends at its first zero character; an argument
// without a text form shows its tag and bits and ends the line.
void WScript::echo(const DISPPARAMS* params) {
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
}

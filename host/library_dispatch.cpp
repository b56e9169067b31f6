// The library object's lifetime, its dispatch table, name lookup (with
// plug-in modules found by bare name) and Invoke.
#include <cctype>
#include <cwchar>
#include <new>

#include "library.h"

// Identifiers 1 to 48: the constants, in identifier order.
//   I(name, integer)   a VT_I8 constant
//   S(name, text)      a VT_BSTR constant
//   N(name)            a VT_BSTR constant holding a null string
#define VBS_CONSTANTS(I, S, N)                                                           \
    I(vbBinaryCompare, 0) I(vbTextCompare, 1)                                            \
    I(vbSunday, 1) I(vbMonday, 2) I(vbTuesday, 3) I(vbWednesday, 4) I(vbThursday, 5)     \
    I(vbFriday, 6) I(vbSaturday, 7)                                                      \
    I(vbUseSystemDayOfWeek, 0) I(vbFirstJan1, 1) I(vbFirstFourDays, 2)                   \
    I(vbFirstFullWeek, 3)                                                                \
    I(vbGeneralDate, 0) I(vbLongDate, 1) I(vbShortDate, 2) I(vbLongTime, 3)              \
    I(vbShortTime, 4)                                                                    \
    I(vbObjectError, 2147745792LL) /* 0x80040000 read as a non-negative number */       \
    I(vbUseDefault, -2)                                                                  \
    I(vbTrue, -1) /* an integer, not a boolean */                                       \
    I(vbFalse, 0)                                                                        \
    I(vbEmpty, 0) I(vbNull, 1) I(vbInteger, 2) I(vbLong, 3) I(vbSingle, 4)               \
    I(vbDouble, 5) I(vbCurrency, 6) I(vbDate, 7) I(vbString, 8) I(vbObject, 9)           \
    I(vbError, 10) I(vbBoolean, 11) I(vbVariant, 12) I(vbDataObject, 13)                 \
    I(vbDecimal, 14) I(vbByte, 17) I(vbArray, 8192)                                      \
    S(vbCr, L"\r") S(VbCrLf, L"\r\n") S(vbFormFeed, L"\f") S(vbLf, L"\n")                \
    S(vbNewLine, L"\n") /* line feed alone */                                            \
    S(vbNullChar, L"") /* the empty string, not character 0 */                          \
    N(vbNullString) S(vbTab, L"\t") S(vbVerticalTab, L"\v")

namespace {

#define NAME_OF(name, ...) L## #name,
const wchar_t* const g_names[] = {
    L"",
    VBS_CONSTANTS(NAME_OF, NAME_OF, NAME_OF)
    VBS_FUNCTIONS(NAME_OF)
};
#undef NAME_OF
static_assert(sizeof(g_names) / sizeof(g_names[0]) == VBScript::s_disps_n,
              "the dispatch table has one entry per name");

std::vector<_variant_t> build_disps() {
    std::vector<_variant_t> t;
    t.reserve(VBScript::s_disps_n);
    t.emplace_back();  // 0: the empty name, a function
#define CONST_I8(name, value) t.emplace_back(static_cast<long long>(value));
#define CONST_STR(name, text) t.emplace_back(text);
#define CONST_NULL(name)        \
    t.emplace_back();           \
    t.back().vt = VT_BSTR;      \
    t.back().bstrVal = nullptr;
    VBS_CONSTANTS(CONST_I8, CONST_STR, CONST_NULL)
#undef CONST_I8
#undef CONST_STR
#undef CONST_NULL
#define FUNCTION(name) t.emplace_back();
    VBS_FUNCTIONS(FUNCTION)
#undef FUNCTION
    return t;
}

std::map<istring, size_t> build_ids() {
    std::map<istring, size_t> ids;
    for (size_t i = 0; i < VBScript::s_disps_n; i++) ids.emplace(g_names[i], i);
    return ids;
}

}  // namespace

const std::vector<_variant_t> VBScript::s_disps = build_disps();
const std::map<istring, size_t> VBScript::s_disps_ids = build_ids();

#define HANDLER(name) &VBScript::vb##name,
const VBScript::invoke_t VBScript::s_handlers[VBScript::s_disps_n] = {
    &VBScript::_,
#define NO_HANDLER(...) nullptr,
    VBS_CONSTANTS(NO_HANDLER, NO_HANDLER, NO_HANDLER)
#undef NO_HANDLER
    VBS_FUNCTIONS(HANDLER)
};
#undef HANDLER

VBScript::VBScript() : m_rnd(5489) { draw(); }

void VBScript::draw() {
    // Outputs within rounding distance of 2^64 give exactly 1.0.
    m_rnd_last = static_cast<double>(m_rnd()) / 18446744073709551616.0;
}

HRESULT VBScript::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID,
                                DISPID* rgDispId) {
    if (cNames < 1 || !rgszNames || !rgDispId) return E_INVALIDARG;
    const wchar_t* name = rgszNames[0] ? rgszNames[0] : L"";
    auto it = s_disps_ids.find(name);
    if (it != s_disps_ids.end()) {
        rgDispId[0] = static_cast<DISPID>(it->second);
        return s_disps[it->second].vt != VT_EMPTY ? S_FALSE : S_OK;
    }

    // A module of that name in the registry directory: the file name is
    // upper-cased, the module's entry point gets the name as written.
    wchar_t upper[256];
    size_t n = 0;
    for (; name[n] && n < 255; n++) {
        wchar_t c = name[n];
        upper[n] = (c >= 0 && c < 256) ? static_cast<wchar_t>(toupper(c)) : c;
    }
    upper[n] = 0;
    HMODULE module = LoadLibraryW(upper);
    if (!module) return E_FAIL;
    auto entry = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
    if (!entry) return E_FAIL;
    void* p = const_cast<wchar_t*>(name);
    if (entry(CLSID_NULL, IID_IClassFactory, &p) < 0) return E_FAIL;
    m_cfs.emplace_back(static_cast<IClassFactory*>(p), false);  // takes over the module's reference
    rgDispId[0] = static_cast<DISPID>(s_disps_n + m_cfs.size() - 1);
    return S_OK;
}

HRESULT VBScript::Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                         DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                         UINT* puArgErr) {
    // A caller that wants no result still gets one written somewhere.
    _variant_t scratch;
    if (!pVarResult) pVarResult = &scratch;

    // Identifiers outside the tables are members the library does not have.
    if (dispIdMember < 0) return DISP_E_MEMBERNOTFOUND;
    size_t id = static_cast<size_t>(dispIdMember);
    if (id < s_disps_n) {
        const _variant_t& entry = s_disps[id];
        if (entry.vt != VT_EMPTY) return VariantCopy(pVarResult, &entry);
        // The library may run inside a page server module: memory running
        // out (or a result past the block cap) leaves as a failed call,
        // never as an exception across modules; the engine ends the run with
        // "Out of memory" when it sees E_OUTOFMEMORY.
        try {
            return (this->*s_handlers[id])(dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult,
                                           pExcepInfo, puArgErr);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    size_t k = id - s_disps_n;
    if (k >= m_cfs.size()) return DISP_E_MEMBERNOTFOUND;

    // The factory receives this call's arguments through the out-parameter.
    void* obj = pDispParams;
    if (m_cfs[k]->CreateInstance(nullptr, IID_IDispatch, &obj) < 0) return E_FAIL;
    pVarResult->vt = VT_DISPATCH;
    pVarResult->pdispVal = static_cast<IDispatch*>(obj);
    return S_OK;
}

HRESULT VBScript::_(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return E_NOTIMPL;
}

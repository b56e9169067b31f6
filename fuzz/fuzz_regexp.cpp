// The regular expression object over any pattern and text. The input's
// first line is the pattern, its second line the options (the letters i, g
// and m anywhere in it) and also the replacement text, the rest the text
// searched. Every call returns; a failure is one of the object's own
// pattern or limit errors, the same for Test, Execute and Replace; and what
// succeeds agrees with itself:
//   - Test finds a match exactly when Execute does;
//   - each match's Value is the text at FirstIndex for Length characters,
//     it has one SubMatch per group, each Empty or a piece of the text;
//   - matches come in order and do not overlap, and an empty one is never
//     followed by another at the same place; without Global there is one;
//   - Replace with "$&" gives the text back, and so does any replacement
//     when nothing matched.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "wispobjects.h"

namespace {

_variant_t wide(const std::wstring& s) {
    _variant_t v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
    return v;
}

std::wstring text_of(const VARIANT& v) {
    FUZZ_CHECK(v.vt == VT_BSTR);
    return std::wstring(v.bstrVal, SysStringLen(v.bstrVal));
}

// One call by name, arguments in script order; the error's number when it
// fails (0 when it succeeds).
long call(IDispatch* o, const wchar_t* name, std::vector<VARIANT> args, _variant_t* result,
          WORD flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET) {
    DISPID id = DISPID_VALUE;
    if (name) {
        LPOLESTR n = const_cast<LPOLESTR>(name);
        FUZZ_CHECK(o->GetIDsOfNames(IID_NULL, &n, 1, 0, &id) == S_OK);
    }
    std::vector<VARIANT> block(args.rbegin(), args.rend());
    DISPID named = DISPID_PROPERTYPUT;
    const bool put = flags == DISPATCH_PROPERTYPUT;
    DISPPARAMS params = {block.data(), put ? &named : nullptr, static_cast<UINT>(block.size()), put ? 1u : 0u};
    EXCEPINFO e = {};
    _variant_t ignored;
    HRESULT hr = o->Invoke(id, IID_NULL, 0, flags, &params, result ? result : &ignored, &e, nullptr);
    SysFreeString(e.bstrSource);
    SysFreeString(e.bstrDescription);
    if (SUCCEEDED(hr)) return 0;
    FUZZ_CHECK(e.wCode != 0);
    return e.wCode;
}

long long number(IDispatch* o, const wchar_t* name) {
    _variant_t v;
    FUZZ_CHECK(call(o, name, {}, &v) == 0);
    FUZZ_CHECK(v.vt == VT_I8);
    return v.llVal;
}

// An item of a collection (Matches or SubMatches).
_variant_t item(IDispatch* list, long long i) {
    _variant_t index(i), v;
    FUZZ_CHECK(call(list, L"Item", {index}, &v) == 0);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring input = fuzz_text(data, size);
    const size_t first = input.find(L'\n');
    const size_t second = first == std::wstring::npos ? first : input.find(L'\n', first + 1);
    const std::wstring pattern = input.substr(0, first);
    const std::wstring options =
        first == std::wstring::npos ? L"" : input.substr(first + 1, second == std::wstring::npos ? second : second - first - 1);
    const std::wstring subject = second == std::wstring::npos ? L"" : input.substr(second + 1);
    const bool global = options.find(L'g') != std::wstring::npos;

    IDispatch* re = NewRegExp();
    FUZZ_CHECK(call(re, L"Pattern", {wide(pattern)}, nullptr, DISPATCH_PROPERTYPUT) == 0);
    _variant_t on(true);
    if (options.find(L'i') != std::wstring::npos) call(re, L"IgnoreCase", {on}, nullptr, DISPATCH_PROPERTYPUT);
    if (global) call(re, L"Global", {on}, nullptr, DISPATCH_PROPERTYPUT);
    if (options.find(L'm') != std::wstring::npos) call(re, L"Multiline", {on}, nullptr, DISPATCH_PROPERTYPUT);

    const _variant_t s = wide(subject), with = wide(options), whole(L"$&");
    _variant_t found, matches, replaced, same;
    const long test = call(re, L"Test", {s}, &found);
    const long execute = call(re, L"Execute", {s}, &matches);
    const long replace = call(re, L"Replace", {s, with}, &replaced);
    const long back = call(re, L"Replace", {s, whole}, &same);
    for (long code : {test, execute, replace, back}) FUZZ_CHECK(code == 0 || (code >= 5017 && code <= 5022));
    // A bad pattern fails every use alike (a limit may be met by one call only).
    if (test >= 5017 && test <= 5021) FUZZ_CHECK(execute == test && replace == test && back == test);

    if (execute == 0) {
        FUZZ_CHECK(matches.vt == VT_DISPATCH);
        IDispatch* ms = matches.pdispVal;
        const long long count = number(ms, L"Count");
        if (test == 0) FUZZ_CHECK((found.boolVal != VARIANT_FALSE) == (count > 0));
        FUZZ_CHECK(global || count <= 1);
        long long end = -1, last_first = -1;
        for (long long i = 0; i < count; ++i) {
            _variant_t m = item(ms, i);
            FUZZ_CHECK(m.vt == VT_DISPATCH);
            const long long at = number(m.pdispVal, L"FirstIndex"), length = number(m.pdispVal, L"Length");
            FUZZ_CHECK(at >= 0 && length >= 0 && static_cast<size_t>(at + length) <= subject.size());
            _variant_t value;
            FUZZ_CHECK(call(m.pdispVal, L"Value", {}, &value) == 0);
            FUZZ_CHECK(text_of(value) == subject.substr(static_cast<size_t>(at), static_cast<size_t>(length)));
            FUZZ_CHECK(at >= end && at > last_first);
            end = at + length;
            last_first = at;
            _variant_t subs;
            FUZZ_CHECK(call(m.pdispVal, L"SubMatches", {}, &subs) == 0 && subs.vt == VT_DISPATCH);
            const long long groups = number(subs.pdispVal, L"Count");
            for (long long g = 0; g < groups; ++g) {
                _variant_t piece = item(subs.pdispVal, g);
                FUZZ_CHECK(piece.vt == VT_EMPTY || subject.find(text_of(piece)) != std::wstring::npos);
            }
        }
        if (replace == 0 && count == 0) FUZZ_CHECK(text_of(replaced) == subject);
    }
    if (back == 0) FUZZ_CHECK(text_of(same) == subject);
    re->Release();
    return 0;
}

// WScript.Arguments, its Named and Unnamed views, and their enumerators.
#include "arguments.h"

#include <cwchar>

namespace {

// The member identifiers start at 1, so none of them meets DISPID_VALUE (0), which Item takes as
// the default member.
enum : DISPID { DISPID_COUNT = 1, DISPID_LENGTH, DISPID_NAMED, DISPID_UNNAMED, DISPID_EXISTS };

const wchar_t kSource[] = L"Arguments";

}  // namespace

// Each word goes into all; a named word is also split into its name and value. For /out:a.txt the
// colon is at 4, so the name is the 3 characters out and the value is the text a.txt; /v has no
// colon, so its value stays Empty.
ArgumentWords::ArgumentWords(const std::vector<std::wstring>& words) : all(words) {
    for (const std::wstring& w : words) {
        // A lone / and any word not starting with / are unnamed.
        if (w.size() < 2 || w[0] != L'/') {
            unnamed.push_back(w);
            continue;
        }
        size_t colon = w.find(L':');
        Named n;
        n.name = w.substr(1, colon == std::wstring::npos ? std::wstring::npos : colon - 1);
        if (colon != std::wstring::npos) n.value = _variant_t(w.c_str() + colon + 1);
        // A name given twice keeps its last value.
        bool replaced = false;
        // Names match without regard to case, so /A:1 /a:2 leaves one entry under the first
        // spelling A, with the value 2.
        for (Named& old : named)
            if (wcscasecmp(old.name.c_str(), n.name.c_str()) == 0) old.value = n.value, replaced = true;
        if (!replaced) named.push_back(n);
    }
}

template <bool kTop>
const dispatch::Table<ArgumentList<kTop>>& ArgumentList<kTop>::members() {
    using dispatch::kAny;
    using dispatch::takes;
    typedef ArgumentList<kTop> L;
    // Built on the first call and kept; only the full list (kTop) adds Named and Unnamed, so the
    // Unnamed view offers neither.
    static const dispatch::Table<L> table = [] {
        dispatch::Table<L> t = {
            dispatch::notice(SourceBaseName(__FILE__), __LINE__), DISP_E_MEMBERNOTFOUND, kSource,
            {{L"Item", DISPID_VALUE, &L::item, takes(kAny)},
             {L"Count", DISPID_COUNT, &L::count, {}},
             {L"Length", DISPID_LENGTH, &L::count, {}},
             {nullptr, DISPID_NEWENUM, &L::enumerate, {}}}};
        if (kTop) {
            t.members.push_back({L"Named", DISPID_NAMED, &L::named, {}});
            t.members.push_back({L"Unnamed", DISPID_UNNAMED, &L::unnamed, {}});
        }
        return t;
    }();
    return table;
}

template <bool kTop>
HRESULT ArgumentList<kTop>::item(const dispatch::Call& c) {
    _variant_t index;
    // The index is converted to a 64-bit integer first, so text such as "1" serves too; a failed
    // conversion returns its own code.
    HRESULT hr = VariantChangeType(&index, c.arg(1), 0, VT_I8);
    if (FAILED(hr)) return hr;
    const std::vector<std::wstring>& words = list();
    // Negative indexes are refused before the unsigned comparison; with 3 words, index 3 is out of
    // range and raises error 9.
    if (index.llVal < 0 || static_cast<unsigned long long>(index.llVal) >= words.size())
        return dispatch::refuse(c.error, kSource, static_cast<HRESULT>(0x800A0009u), 9,
                                L"Subscript out of range");
    c.give(_variant_t(words[static_cast<size_t>(index.llVal)].c_str()));
    return S_OK;
}

template <bool kTop>
HRESULT ArgumentList<kTop>::count(const dispatch::Call& c) {
    c.give(_variant_t(static_cast<long long>(list().size())));
    return S_OK;
}

// A view without arguments is the collection itself; with them, its default
// member reads one item at once (Named(name), Unnamed(i)).
static HRESULT give_view(const dispatch::Call& c, IDispatch* view) {
    if (c.count() == 0) {
        c.give_object(view);
        return S_OK;
    }
    // With arguments, the call goes to the view's default member with the caller's parameters,
    // result and error slots, and the view is released afterwards, so Named("v") reads
    // Named.Item("v").
    HRESULT hr = view->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, c.params, c.result, c.error,
                              nullptr);
    view->Release();
    return hr;
}

template <bool kTop>
HRESULT ArgumentList<kTop>::named(const dispatch::Call& c) {
    // The view shares the parsed words through the shared pointer; nothing is parsed again.
    return give_view(c, new NamedArguments(m_words));
}

template <bool kTop>
HRESULT ArgumentList<kTop>::unnamed(const dispatch::Call& c) {
    // The unnamed view is the list with kTop false, whose list() gives the unnamed words.
    return give_view(c, new ArgumentList<false>(m_words));
}

template <bool kTop>
HRESULT ArgumentList<kTop>::enumerate(const dispatch::Call& c) {
    c.give_enumerator(dispatch::TextEnumerator(list()));
    return S_OK;
}

// The template's members are defined only in this file, so both lists are instantiated here.
template class ArgumentList<true>;
template class ArgumentList<false>;

const dispatch::Table<NamedArguments>& NamedArguments::members() {
    using dispatch::kAny;
    using dispatch::takes;
    static const dispatch::Table<NamedArguments> table = {
        dispatch::notice(SourceBaseName(__FILE__), __LINE__), DISP_E_MEMBERNOTFOUND, kSource,
        {{L"Item", DISPID_VALUE, &NamedArguments::item, takes(kAny)},
         {L"Exists", DISPID_EXISTS, &NamedArguments::exists, takes(kAny)},
         {L"Count", DISPID_COUNT, &NamedArguments::count, {}},
         {L"Length", DISPID_LENGTH, &NamedArguments::count, {}},
         {nullptr, DISPID_NEWENUM, &NamedArguments::enumerate, {}}}};
    return table;
}

const ArgumentWords::Named* NamedArguments::find(const dispatch::Call& c) const {
    _variant_t name;
    // A name that cannot become text finds nothing instead of failing; a null string is looked up
    // as the empty name.
    if (FAILED(VariantChangeType(&name, c.arg(1), 0, VT_BSTR))) return nullptr;
    const wchar_t* text = name.bstrVal ? name.bstrVal : L"";
    for (const ArgumentWords::Named& n : m_words->named)
        if (wcscasecmp(n.name.c_str(), text) == 0) return &n;
    return nullptr;
}

HRESULT NamedArguments::item(const dispatch::Call& c) {
    const ArgumentWords::Named* n = find(c);
    // A name not given writes no result and still succeeds.
    if (n) c.give(n->value);
    return S_OK;
}

HRESULT NamedArguments::exists(const dispatch::Call& c) {
    c.give(_variant_t(find(c) != nullptr));
    return S_OK;
}

HRESULT NamedArguments::count(const dispatch::Call& c) {
    c.give(_variant_t(static_cast<long long>(m_words->named.size())));
    return S_OK;
}

HRESULT NamedArguments::enumerate(const dispatch::Call& c) {
    std::vector<std::wstring> names;
    // Names come in the order first given, each once, since the constructor merges repeats.
    for (const ArgumentWords::Named& n : m_words->named) names.push_back(n.name);
    c.give_enumerator(dispatch::TextEnumerator(names));
    return S_OK;
}

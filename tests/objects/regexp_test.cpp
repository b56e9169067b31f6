// Wisp.RegExp through its dispatch interface, as the engine calls it: what
// each pattern matches (values, positions in characters, groups), what
// Replace makes of each $ form, which error a bad pattern gives, and that a
// match running past its limits is an error and not a hang.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wispobjects.h"

namespace {

// Calls members by name, arguments in script order.
class Object {
public:
    explicit Object(IDispatch* p) : m_p(p) {}
    ~Object() {
        if (m_p) m_p->Release();
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    Object(Object&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }

    HRESULT call(const wchar_t* name, std::vector<_variant_t> args, _variant_t* result = nullptr,
                 WORD flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET, EXCEPINFO* error = nullptr) {
        DISPID id = DISPID_VALUE;
        if (name) {
            LPOLESTR n = const_cast<LPOLESTR>(name);
            HRESULT hr = m_p->GetIDsOfNames(IID_NULL, &n, 1, 0, &id);
            if (FAILED(hr)) return hr;
        }
        std::vector<VARIANT> block(args.rbegin(), args.rend());
        DISPID named = DISPID_PROPERTYPUT;
        const bool put = flags == DISPATCH_PROPERTYPUT;
        DISPPARAMS params = {block.data(), put ? &named : nullptr, static_cast<UINT>(block.size()), put ? 1u : 0u};
        _variant_t ignored;
        return m_p->Invoke(id, IID_NULL, 0, flags, &params, result ? result : &ignored, error, nullptr);
    }
    _variant_t get(const wchar_t* name, std::vector<_variant_t> args = {}) {
        _variant_t v;
        EXPECT_EQ(call(name, std::move(args), &v), S_OK) << (name ? name : L"(default)");
        return v;
    }
    void put(const wchar_t* name, _variant_t value) {
        EXPECT_EQ(call(name, {value}, nullptr, DISPATCH_PROPERTYPUT), S_OK) << name;
    }
    // The member's object result, owned by the returned wrapper.
    Object object(const wchar_t* name, std::vector<_variant_t> args = {}) {
        _variant_t v = get(name, std::move(args));
        EXPECT_EQ(v.vt, VT_DISPATCH);
        IDispatch* p = v.vt == VT_DISPATCH ? v.pdispVal : nullptr;
        if (p) p->AddRef();
        return Object(p);
    }
    // The error code a failing call gives (0 when it succeeds).
    long code(const wchar_t* name, std::vector<_variant_t> args) {
        EXCEPINFO e = {};
        _variant_t v;
        HRESULT hr = call(name, std::move(args), &v, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &e);
        SysFreeString(e.bstrSource);
        SysFreeString(e.bstrDescription);
        if (SUCCEEDED(hr)) return 0;
        return e.wCode ? e.wCode : hr;
    }
    IDispatch* raw() const { return m_p; }

private:
    IDispatch* m_p;
};

std::wstring text(const VARIANT& v) {
    if (v.vt == VT_EMPTY) return L"~";
    if (v.vt != VT_BSTR) return L"?";
    return std::wstring(v.bstrVal, SysStringLen(v.bstrVal));
}

_variant_t wide(const std::wstring& s) {
    _variant_t v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
    return v;
}

// One argument, moved in whole (a copy of a text ends at a zero character).
std::vector<_variant_t> one(_variant_t v) {
    std::vector<_variant_t> args;
    args.push_back(std::move(v));
    return args;
}

Object make(const wchar_t* pattern, const char* flags) {
    Object re(NewRegExp());
    re.put(L"Pattern", _variant_t(pattern));
    for (const char* f = flags; *f; ++f) {
        if (*f == 'i') re.put(L"IgnoreCase", _variant_t(true));
        if (*f == 'g') re.put(L"Global", _variant_t(true));
        if (*f == 'm') re.put(L"Multiline", _variant_t(true));
    }
    return re;
}

// Every match as [value]@first{group|group}, a group that took no part as ~.
std::wstring matches(Object& re, const std::wstring& subject) {
    Object ms = re.object(L"Execute", one(wide(subject)));
    _variant_t count = ms.get(L"Count");
    std::wstring out;
    for (long long i = 0; i < count.llVal; ++i) {
        Object m = ms.object(L"Item", {_variant_t(i)});
        _variant_t value = m.get(L"Value"), first = m.get(L"FirstIndex"), length = m.get(L"Length");
        EXPECT_EQ(static_cast<size_t>(length.llVal), text(value).size());
        if (!out.empty()) out += L' ';
        out += L"[" + text(value) + L"]@" + std::to_wstring(first.llVal);
        Object subs = m.object(L"SubMatches");
        _variant_t n = subs.get(L"Count");
        for (long long k = 0; k < n.llVal; ++k) {
            out += k == 0 ? L"{" : L"|";
            out += text(subs.get(L"Item", {_variant_t(k)}));
        }
        if (n.llVal > 0) out += L"}";
    }
    return out;
}

TEST(RegExp, Matches) {
    const struct {
        const wchar_t* pattern;
        const char* flags;
        std::wstring subject;
        std::wstring expected;
    } cases[] = {
        {L"\\d+", "g", L"a1b22c333", L"[1]@1 [22]@3 [333]@6"},
        {L"\\d+", "", L"a1b22c333", L"[1]@1"},
        {L"x", "g", L"abc", L""},
        // Empty matches: every position once, after a longer match too.
        {L"a*", "g", L"baaa", L"[]@0 [aaa]@1 []@4"},
        {L"x*", "g", L"", L"[]@0"},
        {L"", "g", L"ab", L"[]@0 []@1 []@2"},
        // Anchors: lines only with Multiline; "$" is the very end otherwise.
        {L"^\\w+", "gm", L"one\ntwo\nthree", L"[one]@0 [two]@4 [three]@8"},
        {L"^\\w+", "g", L"one\ntwo\nthree", L"[one]@0"},
        {L"^a", "g", L"aaa", L"[a]@0"},
        {L"\\w+$", "g", L"ab\ncd\n", L""},
        {L"\\w+$", "gm", L"ab\ncd\n", L"[ab]@0 [cd]@3"},
        {L"\\bw\\w*", "g", L"wow what", L"[wow]@0 [what]@4"},
        // "." stops at a line feed only; [^] takes anything, [] nothing.
        {L".", "g", L"a\nb\r", L"[a]@0 [b]@2 [\r]@3"},
        {L"[^]", "", L"\n", L"[\n]@0"},
        {L"a[]", "g", L"aa", L""},
        // Letter case: ASCII and beyond.
        {L"abc", "i", L"xABCx", L"[ABC]@1"},
        {L"abc", "", L"xABCx", L""},
        {L"\u00e9t\u00e9", "i", L"\u00c9T\u00c9", L"[\u00c9T\u00c9]@0"},
        // Groups, alternation, back references.
        {L"(a)|(b)", "g", L"ab", L"[a]@0{a|~} [b]@1{~|b}"},
        {L"(\\w)\\1", "g", L"aabccd", L"[aa]@0{a} [cc]@3{c}"},
        {L"(a)?b\\1", "", L"b", L"[b]@0{~}"},
        {L"(?:ab)+(c)", "", L"xababc", L"[ababc]@1{c}"},
        {L"a|ab", "", L"ab", L"[a]@0"},
        {L"(\\w+)@(\\w+)\\.com", "g", L"ann@ex.com, bob@corp.com",
         L"[ann@ex.com]@0{ann|ex} [bob@corp.com]@12{bob|corp}"},
        // Lookaround.
        {L"\\d(?=px)", "g", L"1px 2em 3px", L"[1]@0 [3]@8"},
        {L"\\d(?!px)", "g", L"1px 2em 3px", L"[2]@4"},
        {L"(?<!a)b", "g", L"ab cb", L"[b]@4"},
        // Quantifiers.
        {L"a{2,3}", "g", L"aaaaaaa", L"[aaa]@0 [aaa]@3"},
        {L"a{2}", "g", L"aaaaa", L"[aa]@0 [aa]@2"},
        {L"a+?", "", L"aaa", L"[a]@0"},
        {L"<.*?>", "g", L"<a><b>", L"[<a>]@0 [<b>]@3"},
        {L"x{", "", L"x{", L"[x{]@0"},
        // Classes and escapes.
        {L"\\s+", "g", L"a \t\nb", L"[ \t\n]@1"},
        {L"[a-c]+", "g", L"abcdcba", L"[abc]@0 [cba]@4"},
        {L"[^\\d\\s]+", "g", L"a1 bc", L"[a]@0 [bc]@3"},
        {L"\\W", "g", L"a-b", L"[-]@1"},
        {L"\\u0041\\x42", "", L"zAB", L"[AB]@1"},
        {L"\\u00", "", L"u00", L"[u00]@0"},
        {L"\\.\\*", "", L"a.*", L"[.*]@1"},
        // Positions count characters: one for a character beyond the
        // basic plane, one for a value that is no character, one for a zero.
        {L"b", "g", L"\U0001F600ab\U0001F600b", L"[b]@2 [b]@4"},
        {L"b", "g", std::wstring(L"\xD800") + L"b", L"[b]@1"},
        {L"a.c", "", std::wstring(L"a\0c", 3), L"[" + std::wstring(L"a\0c", 3) + L"]@0"},
    };
    for (const auto& c : cases) {
        Object re = make(c.pattern, c.flags);
        EXPECT_EQ(matches(re, c.subject), c.expected) << c.pattern << " over " << c.subject;
        _variant_t found = re.get(L"Test", one(wide(c.subject)));
        EXPECT_EQ(found.vt, VT_BOOL);
        EXPECT_EQ(found.boolVal != VARIANT_FALSE, !c.expected.empty()) << c.pattern;
    }
}

TEST(RegExp, Replace) {
    const struct {
        const wchar_t* pattern;
        const char* flags;
        const wchar_t* subject;
        const wchar_t* with;
        const wchar_t* expected;
    } cases[] = {
        {L"(\\w+)\\s(\\w+)", "", L"John Smith", L"$2, $1", L"Smith, John"},
        {L"o", "g", L"foo", L"0", L"f00"},
        {L"o", "", L"foo", L"0", L"f0o"},
        {L"x", "g", L"foo", L"0", L"foo"},
        {L"a*", "g", L"baaa", L"-", L"-b--"},
        {L"", "g", L"ab", L"-", L"-a-b-"},
        {L"A", "gi", L"aAa", L"b", L"bbb"},
        {L"b", "", L"abc", L"[$`|$&|$']", L"a[a|b|c]c"},
        {L"b", "", L"abc", L"$$", L"a$c"},
        {L"b", "", L"abc", L"$", L"a$c"},
        {L"b", "", L"abc", L"$x$", L"a$x$c"},
        {L"(b)", "", L"abc", L"$0$1$2", L"a$0b$2c"},
        {L"(b)", "", L"abc", L"$01", L"abc"},
        {L"(b)", "", L"abc", L"$10", L"ab0c"},
        {L"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "", L"abcdefghij", L"$10-$1-$11", L"j-a-a1"},
        {L"(x)?b", "", L"abc", L"[$1]", L"a[]c"},
        {L"(\\d+)", "g", L"a1b22", L"<$1>", L"a<1>b<22>"},
        {L"^", "gm", L"a\nb", L"> ", L"> a\n> b"},
    };
    for (const auto& c : cases) {
        Object re = make(c.pattern, c.flags);
        _variant_t out = re.get(L"Replace", {_variant_t(c.subject), _variant_t(c.with)});
        EXPECT_EQ(text(out), c.expected) << c.pattern << " with " << c.with;
    }
}

TEST(RegExp, BadPatternsAreScriptErrors) {
    const struct {
        const wchar_t* pattern;
        long code;
    } cases[] = {
        {L"(a", 5020}, {L"((a)", 5020}, {L"[a", 5019}, {L"[a-", 5019}, {L"*a", 5018},
        {L"a|+", 5018}, {L"[z-a]", 5021}, {L"a)", 5017}, {L"a{3,1}", 5017}, {L"\\", 5017},
        {L"(?<n", 5017}, {L"(?z)", 5017},
    };
    for (const auto& c : cases) {
        Object re = make(c.pattern, "");
        // Setting the pattern succeeds; each use reports it.
        EXPECT_EQ(re.code(L"Test", {_variant_t(L"a")}), c.code) << c.pattern;
        EXPECT_EQ(re.code(L"Execute", {_variant_t(L"a")}), c.code) << c.pattern;
        EXPECT_EQ(re.code(L"Replace", {_variant_t(L"a"), _variant_t(L"b")}), c.code) << c.pattern;
        // A good pattern afterwards works.
        re.put(L"Pattern", _variant_t(L"a"));
        EXPECT_EQ(re.code(L"Test", {_variant_t(L"a")}), 0) << c.pattern;
    }
    Object re = make(L"(a", "");
    EXCEPINFO e = {};
    _variant_t v;
    EXPECT_EQ(re.call(L"Test", {_variant_t(L"a")}, &v, DISPATCH_METHOD, &e), static_cast<HRESULT>(0x800A139Cu));
    EXPECT_STREQ(e.bstrDescription, L"Expected ')' in regular expression");
    EXPECT_STREQ(e.bstrSource, L"RegExp");
    SysFreeString(e.bstrSource);
    SysFreeString(e.bstrDescription);
}

// Patterns that backtrack without end, over texts long enough to take
// ages: each call fails with 5022 and the object goes on working.
TEST(RegExp, RunawayMatchesStopAtTheirLimits) {
    const struct {
        const wchar_t* pattern;
        std::wstring subject;
    } cases[] = {
        {L"^(\\w+\\s?)*$", std::wstring(5000, L'a') + L"!"},
        {L"(a|aa)+$", std::wstring(5000, L'a') + L"!"},
        {L"^(a+)+$", std::wstring(60, L'a') + L"!"},
        {L"^(([a-z])+.)+[A-Z]([a-z])+$", std::wstring(60, L'a') + L"!"},
        // Deep nesting of a group repeated once per character.
        {L"^(a|b)*$", std::wstring(1000000, L'a') + L"!"},
    };
    for (const auto& c : cases) {
        for (const char* flags : {"", "g"}) {
            Object re = make(c.pattern, flags);
            EXPECT_EQ(re.code(L"Test", {wide(c.subject)}), 5022) << c.pattern;
            EXPECT_EQ(re.code(L"Execute", {wide(c.subject)}), 5022) << c.pattern;
            EXPECT_EQ(re.code(L"Replace", {wide(c.subject), _variant_t(L"")}), 5022) << c.pattern;
            EXPECT_EQ(re.code(L"Test", {_variant_t(L"ab")}), 0) << c.pattern;
        }
    }
}

TEST(RegExp, Properties) {
    Object re(NewRegExp());
    const struct {
        const wchar_t* name;
        _variant_t first;
    } initial[] = {
        {L"Pattern", _variant_t(L"")},
        {L"IgnoreCase", _variant_t(false)},
        {L"Global", _variant_t(false)},
        {L"Multiline", _variant_t(false)},
    };
    for (const auto& p : initial) {
        _variant_t v = re.get(p.name);
        EXPECT_EQ(v.vt, p.first.vt) << p.name;
        EXPECT_EQ(VarCmp(&v, const_cast<_variant_t*>(&p.first), 0, 0), VARCMP_EQ) << p.name;
    }
    // Values are converted: a number becomes text, any number a truth.
    re.put(L"Pattern", _variant_t(12LL));
    EXPECT_EQ(text(re.get(L"Pattern")), L"12");
    re.put(L"IgnoreCase", _variant_t(5LL));
    _variant_t on = re.get(L"IgnoreCase");
    EXPECT_EQ(on.vt, VT_BOOL);
    EXPECT_EQ(on.boolVal, VARIANT_TRUE);
    re.put(L"Global", _variant_t(L"True"));
    EXPECT_EQ(re.get(L"Global").boolVal, VARIANT_TRUE);
    // Names match without regard to case.
    EXPECT_EQ(text(re.get(L"pATTERN")), L"12");

    // A changed option takes effect at the next use.
    re.put(L"Pattern", _variant_t(L"^b"));
    re.put(L"IgnoreCase", _variant_t(false));
    EXPECT_EQ(re.get(L"Test", {_variant_t(L"a\nB")}).boolVal, VARIANT_FALSE);
    re.put(L"Multiline", _variant_t(true));
    EXPECT_EQ(re.get(L"Test", {_variant_t(L"a\nB")}).boolVal, VARIANT_FALSE);
    re.put(L"IgnoreCase", _variant_t(true));
    EXPECT_EQ(re.get(L"Test", {_variant_t(L"a\nB")}).boolVal, VARIANT_TRUE);

    // Arguments that are no text: numbers are, Null and arrays are not.
    re.put(L"Pattern", _variant_t(L"^\\d+$"));
    EXPECT_EQ(re.get(L"Test", {_variant_t(42LL)}).boolVal, VARIANT_TRUE);
    EXPECT_EQ(re.get(L"Test", {_variant_t()}).boolVal, VARIANT_FALSE);
    _variant_t null;
    null.vt = VT_NULL;
    EXPECT_EQ(re.code(L"Test", {null}), 94);
    EXPECT_EQ(re.code(L"Replace", {_variant_t(L"1"), null}), 94);
    EXPECT_EQ(re.code(L"Pattern", {null}), 0);  // a read with an extra argument
    EXPECT_EQ(re.call(L"Pattern", {null}, nullptr, DISPATCH_PROPERTYPUT), static_cast<HRESULT>(0x800A005Eu));
    SAFEARRAYBOUND b = {2, 0};
    _variant_t array;
    array.vt = VT_ARRAY | VT_VARIANT;
    array.parray = SafeArrayCreate(VT_VARIANT, 1, &b);
    EXPECT_EQ(re.code(L"Test", {array}), 13);
    EXPECT_EQ(re.code(L"Test", {}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(re.code(L"Replace", {_variant_t(L"1")}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(re.call(L"Source", {}), DISP_E_MEMBERNOTFOUND);
}

TEST(RegExp, Collections) {
    Object re = make(L"(\\w)(\\d)?", "g");
    Object ms = re.object(L"Execute", {_variant_t(L"a1 b")});
    EXPECT_EQ(ms.get(L"Count").llVal, 2);
    // Item is the default member; indexes count from 0.
    Object second = ms.object(nullptr, {_variant_t(1LL)});
    EXPECT_EQ(text(second.get(nullptr)), L"b");
    EXPECT_EQ(second.get(L"FirstIndex").llVal, 3);
    // SubMatches(i) reads a group at once; an index is converted.
    EXPECT_EQ(text(second.get(L"SubMatches", {_variant_t(L"0")})), L"b");
    EXPECT_EQ(second.get(L"SubMatches", {_variant_t(1LL)}).vt, VT_EMPTY);
    for (long long bad : {-1LL, 2LL}) {
        EXPECT_EQ(ms.code(L"Item", {_variant_t(bad)}), 5) << bad;
        EXPECT_EQ(second.code(L"SubMatches", {_variant_t(bad)}), 5) << bad;
    }
    EXPECT_EQ(ms.code(L"Item", {_variant_t(L"x")}), 13);
    // Read-only: nothing can be written.
    EXPECT_EQ(ms.call(L"Count", {_variant_t(1LL)}, nullptr, DISPATCH_PROPERTYPUT), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(second.call(L"Value", {_variant_t(L"x")}, nullptr, DISPATCH_PROPERTYPUT), DISP_E_MEMBERNOTFOUND);

    // For Each: the enumerator hands out the matches, then the groups.
    _variant_t unknown;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    ASSERT_EQ(ms.raw()->Invoke(DISPID_NEWENUM, IID_NULL, 0, DISPATCH_METHOD, &none, &unknown, nullptr, nullptr),
              S_OK);
    ASSERT_EQ(unknown.vt, VT_UNKNOWN);
    IEnumVARIANT* walk = nullptr;
    ASSERT_EQ(unknown.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&walk)), S_OK);
    std::wstring seen;
    VARIANT item;
    ULONG got = 0;
    while (walk->Next(1, &item, &got) == S_OK && got == 1) {
        Object m(item.pdispVal);  // takes the reference Next handed out
        seen += text(m.get(L"Value")) + L";";
    }
    walk->Release();
    unknown.punkVal->Release();  // a VT_UNKNOWN value owns nothing for the value helpers
    unknown.vt = VT_EMPTY;
    EXPECT_EQ(seen, L"a1;b;");

    // What Execute gave outlives the RegExp and later changes to it.
    Object first = ms.object(L"Item", {_variant_t(0LL)});
    re.put(L"Pattern", _variant_t(L"zzz"));
    EXPECT_EQ(text(first.get(L"Value")), L"a1");
    EXPECT_EQ(text(first.get(L"SubMatches", {_variant_t(1LL)})), L"1");
}

// A function given to Replace: called for each match with the match, its
// groups, its position and the whole text; what it returns replaces it.
class Recorder : public dispatch::Callable<> {
public:
    HRESULT call(const dispatch::Call& c) override {
        std::wstring line;
        for (UINT n = 1; n <= c.count(); ++n) {
            _variant_t v;
            VariantChangeType(&v, c.arg(n), 0, VT_BSTR);
            line += (n > 1 ? L"," : L"") + (c.arg(n)->vt == VT_EMPTY ? std::wstring(L"~") : text(v));
        }
        m_calls.push_back(line);
        if (m_fail) return dispatch::refuse(c.error, L"test", static_cast<HRESULT>(0x800A0009u), 9, L"stop");
        c.give(_variant_t((L"<" + std::to_wstring(m_calls.size()) + L">").c_str()));
        return S_OK;
    }
    std::vector<std::wstring> m_calls;
    bool m_fail = false;
};

TEST(RegExp, ReplaceCallsAFunction) {
    Object re = make(L"(\\d)(x)?", "g");
    Recorder* f = new Recorder();
    _variant_t with(static_cast<IDispatch*>(f));
    _variant_t out = re.get(L"Replace", {_variant_t(L"a1b2x"), with});
    EXPECT_EQ(text(out), L"a<1>b<2>");
    ASSERT_EQ(f->m_calls.size(), 2u);
    EXPECT_EQ(f->m_calls[0], L"1,1,~,1,a1b2x");
    EXPECT_EQ(f->m_calls[1], L"2x,2,x,3,a1b2x");
    // Its error is the call's error.
    f->m_fail = true;
    EXPECT_EQ(re.code(L"Replace", {_variant_t(L"a1"), with}), 9);
    f->Release();
}

}  // namespace

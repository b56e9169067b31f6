// Wisp.RegExp: a pattern and its options, and what a script does with them
// (Test, Execute, Replace).
//
// The pattern is compiled when it is first used after Pattern, IgnoreCase or
// Multiline changed, so a bad pattern fails the Test, Execute or Replace
// that uses it, with its own error number (5017 to 5021); a match that runs
// past the limits fails the same calls with 5022.
#include <new>

#include "regexp.h"

namespace regexp {

namespace {

enum : DISPID {
    DISPID_PATTERN = 1,
    DISPID_IGNORECASE,
    DISPID_GLOBAL,
    DISPID_MULTILINE,
    DISPID_TEST,
    DISPID_EXECUTE,
    DISPID_REPLACE,
};

HRESULT type_mismatch(const dispatch::Call& c) {
    return dispatch::refuse(c.error, kSource, DISP_E_TYPEMISMATCH, 13, L"Type mismatch");
}

// Argument n as text: numbers and dates as they print, Empty as "", an
// object through its default member; Null and arrays are refused.
HRESULT text_of(const dispatch::Call& c, UINT n, std::wstring* out) {
    const VARIANT* v = c.arg(n);
    if (!v) return DISP_E_BADPARAMCOUNT;
    if (v->vt == VT_NULL) return ScriptError(c, kSource, 94, L"Invalid use of Null");
    if (v->vt & VT_ARRAY) return type_mismatch(c);
    if (v->vt == VT_BSTR) {  // whole, a zero character included
        out->assign(v->bstrVal ? v->bstrVal : L"", v->bstrVal ? SysStringLen(v->bstrVal) : 0);
        return S_OK;
    }
    _variant_t text;
    if (FAILED(VariantChangeType(&text, v, 0, VT_BSTR))) return type_mismatch(c);
    out->assign(text.bstrVal ? text.bstrVal : L"", text.bstrVal ? SysStringLen(text.bstrVal) : 0);
    return S_OK;
}

HRESULT truth_of(const dispatch::Call& c, UINT n, bool* out) {
    const VARIANT* v = c.arg(n);
    if (!v) return DISP_E_BADPARAMCOUNT;
    if (v->vt == VT_NULL) return ScriptError(c, kSource, 94, L"Invalid use of Null");
    _variant_t truth;
    if ((v->vt & VT_ARRAY) || FAILED(VariantChangeType(&truth, v, 0, VT_BOOL))) return type_mismatch(c);
    *out = truth.boolVal != VARIANT_FALSE;
    return S_OK;
}

class RegExp : public dispatch::Members<RegExp> {
public:
    static const dispatch::Table<RegExp>& members();

private:
    HRESULT pattern(const dispatch::Call& c);
    HRESULT ignore_case(const dispatch::Call& c);
    HRESULT global(const dispatch::Call& c);
    HRESULT multiline(const dispatch::Call& c);
    HRESULT test(const dispatch::Call& c);
    HRESULT execute(const dispatch::Call& c);
    HRESULT replace(const dispatch::Call& c);

    HRESULT option(const dispatch::Call& c, bool* flag, bool recompile);
    // The compiled pattern, compiling it when the text or options changed.
    HRESULT compiled(const dispatch::Call& c, std::shared_ptr<Pattern>* out);
    // The replacement of one match: the text with its $ forms, or what the
    // function the script gave returns.
    HRESULT substitute(const dispatch::Call& c, const VARIANT* with, const std::wstring& text,
                       const std::wstring& subject, const Found& f, std::wstring* out);

    std::wstring m_pattern;
    bool m_ignore_case = false, m_global = false, m_multiline = false;
    std::shared_ptr<Pattern> m_compiled;  // null: compile before the next use
};

const dispatch::Table<RegExp>& RegExp::members() {
    using dispatch::kAny;
    using dispatch::takes;
    static const dispatch::Table<RegExp> table = {
        dispatch::notice(SourceBaseName(__FILE__), __LINE__), DISP_E_MEMBERNOTFOUND, kSource,
        {{L"Pattern", DISPID_PATTERN, &RegExp::pattern, {}},
         {L"IgnoreCase", DISPID_IGNORECASE, &RegExp::ignore_case, {}},
         {L"Global", DISPID_GLOBAL, &RegExp::global, {}},
         {L"Multiline", DISPID_MULTILINE, &RegExp::multiline, {}},
         {L"Test", DISPID_TEST, &RegExp::test, takes(kAny)},
         {L"Execute", DISPID_EXECUTE, &RegExp::execute, takes(kAny)},
         {L"Replace", DISPID_REPLACE, &RegExp::replace, takes(kAny, kAny)}}};
    return table;
}

HRESULT RegExp::pattern(const dispatch::Call& c) {
    if (!c.put()) {
        c.give(Text(m_pattern));
        return S_OK;
    }
    std::wstring text;
    HRESULT hr = text_of(c, 1, &text);
    if (FAILED(hr)) return hr;
    m_pattern.swap(text);
    m_compiled.reset();
    return S_OK;
}

HRESULT RegExp::option(const dispatch::Call& c, bool* flag, bool recompile) {
    if (!c.put()) {
        c.give(_variant_t(*flag));
        return S_OK;
    }
    bool value = false;
    HRESULT hr = truth_of(c, 1, &value);
    if (FAILED(hr)) return hr;
    if (recompile && value != *flag) m_compiled.reset();
    *flag = value;
    return S_OK;
}

HRESULT RegExp::ignore_case(const dispatch::Call& c) { return option(c, &m_ignore_case, true); }
HRESULT RegExp::global(const dispatch::Call& c) { return option(c, &m_global, false); }
HRESULT RegExp::multiline(const dispatch::Call& c) { return option(c, &m_multiline, true); }

HRESULT RegExp::compiled(const dispatch::Call& c, std::shared_ptr<Pattern>* out) {
    if (!m_compiled) {
        WORD code = 0;
        const wchar_t* message = nullptr;
        m_compiled = Pattern::compile(m_pattern, m_ignore_case, m_multiline, &code, &message);
        if (!m_compiled) return ScriptError(c, kSource, code, message);
    }
    *out = m_compiled;
    return S_OK;
}

HRESULT RegExp::test(const dispatch::Call& c) try {
    std::wstring subject;
    std::shared_ptr<Pattern> p;
    HRESULT hr = text_of(c, 1, &subject);
    if (SUCCEEDED(hr)) hr = compiled(c, &p);
    if (FAILED(hr)) return hr;
    Found f;
    Pattern::Outcome o = p->find(subject, 0, &f);
    if (o == Pattern::TOO_COMPLEX) return TooComplex(c);
    c.give(_variant_t(o == Pattern::MATCHED));
    return S_OK;
} catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
}

HRESULT RegExp::execute(const dispatch::Call& c) try {
    std::wstring subject;
    std::shared_ptr<Pattern> p;
    HRESULT hr = text_of(c, 1, &subject);
    if (SUCCEEDED(hr)) hr = compiled(c, &p);
    if (FAILED(hr)) return hr;
    std::vector<Found> found;
    Walk walk(*p, subject, m_global);
    Found f;
    for (;;) {
        Pattern::Outcome o = walk.next(&f);
        if (o == Pattern::TOO_COMPLEX) return TooComplex(c);
        if (o == Pattern::NO_MATCH) break;
        found.push_back(f);
    }
    c.give_object(NewMatches(subject, found));
    return S_OK;
} catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
}

// Replace(text, with): each match (the first, or all when Global) gives way
// to `with`. A text `with` may name parts of the match:
//   $1 .. $99  a group (two digits when that many groups exist, else one;
//              a group that took no part is empty)
//   $&  the match   $`  the text before it   $'  the text after it
//   $$  a dollar sign; a $ followed by anything else stays as it is.
// An object `with` (GetRef of a function) is called for each match with the
// match, each group, the match's position and the whole text, and its result
// replaces the match.
HRESULT RegExp::replace(const dispatch::Call& c) try {
    std::wstring subject, text;
    std::shared_ptr<Pattern> p;
    const VARIANT* with = c.arg(2);
    const bool call = with->vt == VT_DISPATCH;
    if (call && !with->pdispVal) return ScriptError(c, kSource, 91, L"Object variable not set");
    HRESULT hr = text_of(c, 1, &subject);
    if (SUCCEEDED(hr) && !call) hr = text_of(c, 2, &text);
    if (SUCCEEDED(hr)) hr = compiled(c, &p);
    if (FAILED(hr)) return hr;
    // The function may drop the script's last reference to this object.
    _disp_ptr_t keep(this, true);
    std::wstring out;
    size_t copied = 0;
    Walk walk(*p, subject, m_global);
    Found f;
    for (;;) {
        Pattern::Outcome o = walk.next(&f);
        if (o == Pattern::TOO_COMPLEX) return TooComplex(c);
        if (o == Pattern::NO_MATCH) break;
        out.append(subject, copied, f.begin - copied);
        std::wstring piece;
        hr = substitute(c, with, text, subject, f, &piece);
        if (FAILED(hr)) return hr;
        out += piece;
        copied = f.end;
    }
    out.append(subject, copied, std::wstring::npos);
    c.give(Text(out));
    return S_OK;
} catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
}

HRESULT RegExp::substitute(const dispatch::Call& c, const VARIANT* with, const std::wstring& text,
                           const std::wstring& subject, const Found& f, std::wstring* out) {
    auto group = [&](size_t n) {
        const auto& g = f.groups[n - 1];
        if (g.first != Found::kUnset) out->append(subject, g.first, g.second - g.first);
    };
    if (with->vt != VT_DISPATCH) {
        const size_t groups = f.groups.size();
        for (size_t i = 0; i < text.size(); ++i) {
            const wchar_t ch = text[i];
            const wchar_t next = i + 1 < text.size() ? text[i + 1] : L'\0';
            if (ch != L'$' || i + 1 == text.size()) {
                *out += ch;
            } else if (next == L'$') {
                *out += L'$', ++i;
            } else if (next == L'&') {
                out->append(subject, f.begin, f.end - f.begin), ++i;
            } else if (next == L'`') {
                out->append(subject, 0, f.begin), ++i;
            } else if (next == L'\'') {
                out->append(subject, f.end, std::wstring::npos), ++i;
            } else if (next >= L'0' && next <= L'9') {
                const size_t one = static_cast<size_t>(next - L'0');
                const wchar_t after = i + 2 < text.size() ? text[i + 2] : L'\0';
                const size_t two = after >= L'0' && after <= L'9' ? one * 10 + static_cast<size_t>(after - L'0') : 0;
                if (two >= 1 && two <= groups) {
                    group(two), i += 2;
                } else if (one >= 1 && one <= groups) {
                    group(one), ++i;
                } else {
                    *out += ch;
                }
            } else {
                *out += ch;
            }
        }
        return S_OK;
    }

    // The function's arguments, last first as a call block holds them.
    std::vector<_variant_t> args;
    args.push_back(Text(subject));
    args.emplace_back(static_cast<long long>(f.begin));
    for (size_t n = f.groups.size(); n >= 1; --n) {
        const auto& g = f.groups[n - 1];
        if (g.first == Found::kUnset) args.emplace_back();
        else args.push_back(Text(subject.substr(g.first, g.second - g.first)));
    }
    args.push_back(Text(subject.substr(f.begin, f.end - f.begin)));
    DISPPARAMS params = {args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    _variant_t result;
    HRESULT hr = with->pdispVal->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, &params, &result, c.error,
                                        nullptr);
    if (FAILED(hr)) return hr;
    if (result.vt == VT_NULL) return S_OK;
    _variant_t piece;
    if ((result.vt & VT_ARRAY) || FAILED(VariantChangeType(&piece, &result, 0, VT_BSTR))) return type_mismatch(c);
    if (piece.bstrVal) out->append(piece.bstrVal, SysStringLen(piece.bstrVal));
    return S_OK;
}

}  // namespace

}  // namespace regexp

IDispatch* NewRegExp() { return new regexp::RegExp(); }

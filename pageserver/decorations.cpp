// Decoration objects of print pages: each wraps text in a piece of HTML and
// yields it as its value, so printing one writes the HTML. LINK and IMG keep
// a target; the colour, size and alignment families keep their contents
// and differ only in the CSS value they pick from their table.
#include "arbor.h"

namespace {

enum COLOR { C_RED = 0, C_GREEN = 1, C_BLUE = 2 };
enum FSIZE { SZ_SMALL = 0, SZ_LARGE = 1 };
enum TALIGN { AL_LEFT = 0, AL_CENTER = 1, AL_RIGHT = 2 };

const wchar_t* const g_colors[] = {L"red", L"green", L"blue"};
const wchar_t* const g_sizes[] = {L"xx-small", L"xx-large"};
const wchar_t* const g_aligns[] = {L"left", L"center", L"right"};

// A decoration has no names: every call yields its HTML.
class DECO : public dispatch::Callable<> {
protected:
    static HRESULT result(VARIANT* out, const std::wstring& html) {
        if (out) {
            out->vt = VT_BSTR;
            out->bstrVal = SysAllocStringLen(html.data(), static_cast<UINT>(html.size()));
        }
        return S_OK;
    }
};

std::wstring text_of(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }

// LINK(href) yields this; calling it with the link text gives the anchor.
class DECO_LINK : public DECO {
public:
    explicit DECO_LINK(BSTR href) : m_href(text_of(href)) {}
    HRESULT call(const dispatch::Call& c) override {
        VARIANT* v = c.arg(1);
        if (!v) return DISP_E_BADPARAMCOUNT;
        std::wstring text;
        if (v->vt == VT_BSTR) {
            if (v->bstrVal) text.assign(v->bstrVal, SysStringLen(v->bstrVal));
        } else if (v->vt == VT_DISPATCH) {
            default_text(v->pdispVal, text);
        }
        return result(c.result, L"<a href='" + m_href + L"'>" + text + L"</a>");
    }
    std::wstring m_href;
};

class DECO_IMG : public DECO {
public:
    explicit DECO_IMG(BSTR src) : m_src(text_of(src)) {}
    HRESULT call(const dispatch::Call& c) override {
        return result(c.result, L"<img src='" + m_src + L"'>");
    }
    std::wstring m_src;
};

// The contents as text: converted, or through an object's default member.
std::wstring contents_text(const VARIANT& v) {
    std::wstring text;
    _variant_t s;
    if (SUCCEEDED(VariantChangeType(&s, &v, 0, VT_BSTR))) {
        if (s.bstrVal) text.assign(s.bstrVal, SysStringLen(s.bstrVal));
    } else if (v.vt == VT_DISPATCH) {
        default_text(v.pdispVal, text);
    }
    return text;
}

// One template per family; the enumerator picks the CSS value.
template <COLOR color>
class DECO_COLOR : public DECO {
public:
    explicit DECO_COLOR(const VARIANT& v) : m_contents(v) {}
    HRESULT call(const dispatch::Call& c) override {
        return result(c.result, std::wstring(L"<span style='color:") + g_colors[color] + L"; '>" +
                                   contents_text(m_contents) + L"</span>");
    }
    _variant_t m_contents;
};

template <FSIZE s>
class DECO_SIZE : public DECO {
public:
    explicit DECO_SIZE(const VARIANT& v) : m_contents(v) {}
    HRESULT call(const dispatch::Call& c) override {
        return result(c.result, std::wstring(L"<span style='font-size:") + g_sizes[s] + L"; '>" +
                                   contents_text(m_contents) + L"</span>");
    }
    _variant_t m_contents;
};

template <TALIGN a>
class DECO_ALIGN : public DECO {
public:
    explicit DECO_ALIGN(const VARIANT& v) : m_contents(v) {}
    HRESULT call(const dispatch::Call& c) override {
        return result(c.result, std::wstring(L"<pre style='text-align:") + g_aligns[a] + L"; '>" +
                                   contents_text(m_contents) + L"</pre>");
    }
    _variant_t m_contents;
};

DECO* make(DISPID id, const VARIANT& v) {
    switch (id) {
    case DISPID_LINK: return new DECO_LINK(v.bstrVal);
    case DISPID_IMG: return new DECO_IMG(v.bstrVal);
    case DISPID_RED: return new DECO_COLOR<C_RED>(v);
    case DISPID_GREEN: return new DECO_COLOR<C_GREEN>(v);
    case DISPID_BLUE: return new DECO_COLOR<C_BLUE>(v);
    case DISPID_SMALL: return new DECO_SIZE<SZ_SMALL>(v);
    case DISPID_LARGE: return new DECO_SIZE<SZ_LARGE>(v);
    case DISPID_LEFT: return new DECO_ALIGN<AL_LEFT>(v);
    case DISPID_CENTER: return new DECO_ALIGN<AL_CENTER>(v);
    case DISPID_RIGHT: return new DECO_ALIGN<AL_RIGHT>(v);
    default: return nullptr;
    }
}

}  // namespace

HRESULT make_decoration(DISPID id, const VARIANT& v, VARIANT* out) {
    DECO* d = make(id, v);
    if (!d) return E_FAIL;
    if (out) {
        out->vt = VT_DISPATCH;
        out->pdispVal = d;
    } else {
        d->Release();
    }
    return S_OK;
}

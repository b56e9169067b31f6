// Server: the helpers every page shares. HTMLEncode and URLEncode make
// text safe to put into a page or an address; MapPath turns a path of the
// site into a path of the machine, never one outside the site folder;
// ScriptTimeout is the running page's time limit; CreateObject makes a
// component as the library's CreateObject does.
//
// One object serves every thread: what it needs to know of the page that
// calls it (its folder, its run limit, its library) comes from t_page,
// which belongs to the calling thread.
#include <unistd.h>

#include <climits>
#include <cwchar>

#include "arbor.h"

thread_local PageRun* t_page = nullptr;

namespace {

const HRESULT HR_INVALID_ARG = static_cast<HRESULT>(0x800A0005u);

// The longest time limit a page may ask for: a day.
const long long kMaxScriptSeconds = 86400;

std::wstring text_of(const _variant_t& v) {
    return std::wstring(v.bstrVal ? v.bstrVal : L"", v.bstrVal ? SysStringLen(v.bstrVal) : 0);
}

// Argument 1 as text; Null and Empty read as "".
HRESULT text_arg(const dispatch::Call& c, std::wstring& out) {
    const VARIANT* v = c.arg(1);
    if (v->vt == VT_NULL || v->vt == VT_EMPTY) {
        out.clear();
        return S_OK;
    }
    _variant_t text;
    HRESULT hr = VariantChangeType(&text, v, 0, VT_BSTR);
    if (FAILED(hr)) return hr;
    out = text_of(text);
    return S_OK;
}

void give_text(const dispatch::Call& c, const std::wstring& text) {
    _variant_t v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    c.give(std::move(v));
}

// The site folder as an absolute path without a final "/".
std::string site_folder() {
    std::string root = g_site_root;
    if (root.empty() || root[0] != '/') {
        char cwd[PATH_MAX];
        std::string here = getcwd(cwd, sizeof cwd) ? cwd : ".";
        root = here + (here.size() > 1 ? "/" : "") + root;
    }
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

}  // namespace

const dispatch::Table<Server>& Server::members() {
    using dispatch::kAny;
    using dispatch::takes;
    static const dispatch::Table<Server> table = {
        dispatch::notice("ARBOR", __LINE__), DISP_E_MEMBERNOTFOUND, L"Arbor",
        {{L"HTMLEncode", DISPID_HTMLENCODE, &Server::html_encode, takes(kAny)},
         {L"URLEncode", DISPID_URLENCODE, &Server::url_encode, takes(kAny)},
         {L"MapPath", DISPID_MAPPATH, &Server::map_path, takes(kAny)},
         {L"ScriptTimeout", DISPID_SCRIPTTIMEOUT, &Server::script_timeout, {}},
         {L"CreateObject", DISPID_CREATEOBJECT, &Server::create_object, takes(kAny)}}};
    return table;
}

HRESULT Server::html_encode(const dispatch::Call& c) {
    std::wstring text, out;
    HRESULT hr = text_arg(c, text);
    if (FAILED(hr)) return hr;
    for (wchar_t ch : text) {
        switch (ch) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        case L'\'': out += L"&#39;"; break;
        default: out += ch;
        }
    }
    give_text(c, out);
    return S_OK;
}

HRESULT Server::url_encode(const dispatch::Call& c) {
    static const wchar_t hex[] = L"0123456789ABCDEF";
    std::wstring text, out;
    HRESULT hr = text_arg(c, text);
    if (FAILED(hr)) return hr;
    // Letters, digits and "-_.~" stay, a space becomes "+", every other
    // byte of the text's UTF-8 becomes %XX.
    std::string bytes = utf8(text);
    if (text.find(L'\0') != std::wstring::npos) {
        bytes.clear();
        for (wchar_t ch : text) bytes += ch ? utf8(std::wstring(1, ch)) : std::string(1, '\0');
    }
    for (unsigned char b : bytes) {
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
            b == '-' || b == '_' || b == '.' || b == '~') {
            out += static_cast<wchar_t>(b);
        } else if (b == ' ') {
            out += L'+';
        } else {
            out += L'%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    give_text(c, out);
    return S_OK;
}

HRESULT Server::map_path(const dispatch::Call& c) {
    std::wstring text;
    HRESULT hr = text_arg(c, text);
    if (FAILED(hr)) return hr;
    if (text.find(L'\0') != std::wstring::npos)
        return refuse(c.error, HR_INVALID_ARG, 5, L"A path may not hold a NUL");
    std::string path = utf8(text);
    for (char& ch : path)
        if (ch == '\\') ch = '/';
    // A path from "/" starts at the site folder; any other at the folder of
    // the page that asks.
    if (path.empty() || path[0] != '/') path = (t_page ? t_page->folder : std::string("/")) + path;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (parts.empty())
                return refuse(c.error, HR_INVALID_ARG, 5, L"A path may not lead outside the site folder");
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out = site_folder();
    for (const std::string& part : parts) out += (out == "/" ? "" : "/") + part;
    give_text(c, request_data::decode_utf8(out));
    return S_OK;
}

HRESULT Server::script_timeout(const dispatch::Call& c) {
    if (!c.put()) {
        c.give(_variant_t(static_cast<long long>(t_page ? t_page->seconds : g_script_seconds.load())));
        return S_OK;
    }
    if (!t_page)
        return refuse(c.error, HR_INVALID_ARG, 5, L"Only a script page sets its time limit");
    if (c.count() < 1) return DISP_E_BADPARAMCOUNT;
    _variant_t seconds;
    HRESULT hr = VariantChangeType(&seconds, c.arg(c.count()), 0, VT_I8);
    if (FAILED(hr)) return hr;
    if (seconds.llVal < 1 || seconds.llVal > kMaxScriptSeconds)
        return refuse(c.error, HR_INVALID_ARG, 5, L"A time limit is from 1 to 86400 seconds");
    // The limit counts from the page's start, whenever it is set.
    t_page->seconds = static_cast<int>(seconds.llVal);
    t_page->limit->deadline = t_page->started + std::chrono::seconds(seconds.llVal);
    return S_OK;
}

HRESULT Server::create_object(const dispatch::Call& c) {
    // The page's own library makes it, so a failure reads as the library's
    // CreateObject reports it.
    IDispatch* library = t_page ? t_page->library : nullptr;
    if (library) {
        LPOLESTR name = const_cast<LPOLESTR>(L"CreateObject");
        DISPID id;
        HRESULT hr = library->GetIDsOfNames(IID_NULL, &name, 1, 0, &id);
        if (FAILED(hr)) return hr;
        DISPPARAMS one = {c.arg(1), nullptr, 1, 0};
        return library->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &one, c.result, c.error, nullptr);
    }
    _variant_t name;
    HRESULT hr = VariantChangeType(&name, c.arg(1), 0, VT_BSTR);
    if (FAILED(hr)) return hr;
    const wchar_t* text = name.bstrVal ? name.bstrVal : L"";
    CLSID clsid = CLSID_NULL;
    hr = text[0] == L'{' ? CLSIDFromString(text, &clsid) : CLSIDFromProgID(text, &clsid);
    void* obj = nullptr;
    if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, 5, IID_IDispatch, &obj);
    if (FAILED(hr)) return refuse(c.error, hr, 429, L"Bad class name");
    c.give_object(static_cast<IDispatch*>(obj));
    return S_OK;
}

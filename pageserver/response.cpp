// Response: collects a script page's output and the head of its reply. The
// generated script calls WriteBlock(n) for literal block n and Write(v) for
// each "<%= %>" block; a script may call both itself, so arguments are
// checked. ContentType, Charset, Status, AddHeader and Cookies shape the
// head; Redirect and End end the page where it is (the engine's E_QUIT),
// and what it wrote is sent.
//
// Nothing a script gives may hold a CR or LF, and names must be tokens:
// a page cannot write a header line of its own choosing into the reply.
#include <strings.h>

#include <cctype>
#include <cstring>
#include <ctime>
#include <cwchar>

#include "arbor.h"

namespace {

const HRESULT HR_INVALID_ARG = static_cast<HRESULT>(0x800A0005u);

HRESULT invalid(const dispatch::Call& c, const wchar_t* what) {
    return refuse(c.error, HR_INVALID_ARG, 5, what);
}

// Argument n as UTF-8 text; false when it has no text form.
bool text_arg(const dispatch::Call& c, UINT n, std::string& out) {
    _variant_t text;
    if (FAILED(VariantChangeType(&text, c.arg(n), 0, VT_BSTR))) return false;
    out = utf8(std::wstring(text.bstrVal ? text.bstrVal : L"",
                            text.bstrVal ? SysStringLen(text.bstrVal) : 0));
    // A NUL inside the text would cut it short where it is written.
    return out.find('\0') == std::string::npos;
}

bool has_line_break(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// Text that may stand as a header value: no control characters but tab.
bool header_value(const std::string& s) {
    for (unsigned char ch : s)
        if ((ch < 0x20 && ch != '\t') || ch == 0x7f) return false;
    return true;
}

// A token of HTTP: a header name, a cookie name.
bool token(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char ch : s)
        if (ch <= 0x20 || ch >= 0x7f || strchr("()<>@,;:\\\"/[]?={}", ch)) return false;
    return true;
}

bool same_word(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// A cookie value as a browser keeps it: bytes outside the characters a
// cookie value may hold (controls, space, '"', ',', ';', '\', '%' and
// everything past ASCII) are written as %XX, which Request.Cookies undoes.
std::string cookie_text(const std::string& value) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char ch : value) {
        if (ch <= 0x20 || ch >= 0x7f || strchr("\",;\\%", ch)) {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

// A date of the script (local time) as an HTTP date in GMT.
bool http_date(DATE when, std::string& out) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Day 25569 is 1 January 1970; the fields are those of the local time.
    double seconds = (when - 25569.0) * 86400.0;
    if (!(seconds > -1e12 && seconds < 1e12)) return false;
    time_t fields = static_cast<time_t>(seconds + (seconds < 0 ? -0.5 : 0.5));
    struct tm local;
    if (!gmtime_r(&fields, &local)) return false;
    local.tm_isdst = -1;
    time_t real = mktime(&local);
    struct tm g;
    if (real == static_cast<time_t>(-1) || !gmtime_r(&real, &g)) return false;
    char buf[40];
    snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[g.tm_wday], g.tm_mday,
             months[g.tm_mon], g.tm_year + 1900, g.tm_hour, g.tm_min, g.tm_sec);
    out = buf;
    return true;
}

enum : DISPID {
    DISPID_EXPIRES = 1,
    DISPID_PATH,
    DISPID_DOMAIN,
    DISPID_SECURE,
    DISPID_HTTPONLY,
    DISPID_SAMESITE,
};

}  // namespace

// One cookie the page sets: Response.Cookies(name) = value, and its
// attributes as properties. Its default value is the cookie's value.
class ResponseCookie : public dispatch::Members<ResponseCookie> {
public:
    explicit ResponseCookie(std::string name) : m_name(std::move(name)) {}
    static const dispatch::Table<ResponseCookie>& members() {
        static const dispatch::Table<ResponseCookie> table = {
            dispatch::notice("ARBOR", __LINE__), DISP_E_MEMBERNOTFOUND, L"Arbor",
            {{L"Item", DISPID_VALUE, &ResponseCookie::value, {}},
             {L"Expires", DISPID_EXPIRES, &ResponseCookie::expires, {}},
             {L"Path", DISPID_PATH, &ResponseCookie::text, {}},
             {L"Domain", DISPID_DOMAIN, &ResponseCookie::text, {}},
             {L"Secure", DISPID_SECURE, &ResponseCookie::flag, {}},
             {L"HttpOnly", DISPID_HTTPONLY, &ResponseCookie::flag, {}},
             {L"SameSite", DISPID_SAMESITE, &ResponseCookie::same_site, {}}}};
        return table;
    }

    HRESULT value(const dispatch::Call& c) {
        if (!c.put()) {
            c.give(_variant_t(utf8_text(m_value).c_str()));
            return S_OK;
        }
        return put_text(c, m_value, false);
    }
    HRESULT expires(const dispatch::Call& c) {
        if (!c.put()) {
            c.give(m_expires);
            return S_OK;
        }
        _variant_t when;
        if (c.count() < 1) return DISP_E_BADPARAMCOUNT;
        HRESULT hr = VariantChangeType(&when, c.arg(c.count()), 0, VT_DATE);
        if (FAILED(hr)) return hr;
        std::string text;
        if (!http_date(when.date, text)) return invalid(c, L"Invalid procedure call or argument");
        m_expires = when;
        m_expires_text = text;
        return S_OK;
    }
    HRESULT text(const dispatch::Call& c) {
        std::string& field = c.id == DISPID_PATH ? m_path : m_domain;
        if (!c.put()) {
            c.give(_variant_t(utf8_text(field).c_str()));
            return S_OK;
        }
        return put_text(c, field, true);
    }
    HRESULT flag(const dispatch::Call& c) {
        bool& field = c.id == DISPID_SECURE ? m_secure : m_http_only;
        if (!c.put()) {
            c.give(_variant_t(field));
            return S_OK;
        }
        _variant_t on;
        if (c.count() < 1) return DISP_E_BADPARAMCOUNT;
        HRESULT hr = VariantChangeType(&on, c.arg(c.count()), 0, VT_BOOL);
        if (FAILED(hr)) return hr;
        field = on.boolVal != 0;
        return S_OK;
    }
    HRESULT same_site(const dispatch::Call& c) {
        if (!c.put()) {
            c.give(_variant_t(utf8_text(m_same_site).c_str()));
            return S_OK;
        }
        std::string text;
        if (c.count() < 1 || !text_arg(c, c.count(), text)) return DISP_E_TYPEMISMATCH;
        for (const char* word : {"Strict", "Lax", "None", ""})
            if (same_word(text, word)) {
                m_same_site = word;
                return S_OK;
            }
        return invalid(c, L"SameSite is Strict, Lax or None");
    }

    // The Set-Cookie line of this cookie, with its line end.
    std::string line() const {
        std::string out = "set-cookie: " + m_name + "=" + cookie_text(m_value);
        if (!m_expires_text.empty()) out += "; Expires=" + m_expires_text;
        if (!m_path.empty()) out += "; Path=" + m_path;
        if (!m_domain.empty()) out += "; Domain=" + m_domain;
        if (m_secure) out += "; Secure";
        if (m_http_only) out += "; HttpOnly";
        if (!m_same_site.empty()) out += "; SameSite=" + m_same_site;
        return out + "\r\n";
    }

    const std::string m_name;

private:
    static std::wstring utf8_text(const std::string& s) { return request_data::decode_utf8(s); }

    // The value of a put: the last argument. An attribute (Path, Domain)
    // may not hold ';' either, which would start another attribute.
    HRESULT put_text(const dispatch::Call& c, std::string& field, bool attribute) {
        if (c.count() < 1) return DISP_E_BADPARAMCOUNT;
        std::string text;
        if (!text_arg(c, c.count(), text)) return DISP_E_TYPEMISMATCH;
        if (attribute && (!header_value(text) || text.find(';') != std::string::npos))
            return invalid(c, L"A cookie's attribute may not hold ';' or a control character");
        field = text;
        return S_OK;
    }

    std::string m_value, m_path, m_domain, m_same_site, m_expires_text;
    _variant_t m_expires;
    bool m_secure = false, m_http_only = false;
};

// ---- Response ----------------------------------------------------------------

const dispatch::Table<Response>& Response::members() {
    using dispatch::kAny;
    using dispatch::takes;
    static const dispatch::Table<Response> table = {
        dispatch::notice("ARBOR", __LINE__), E_FAIL, L"Arbor",
        {{L"WriteBlock", DISPID_WRITEBLOCK, &Response::write_block, takes(VT_I8)},
         {L"Write", DISPID_WRITE, &Response::write, takes(kAny)},
         {L"ContentType", DISPID_CONTENTTYPE, &Response::content_type, {}},
         {L"Charset", DISPID_CHARSET, &Response::charset, {}},
         {L"Status", DISPID_STATUS, &Response::status, {}},
         {L"AddHeader", DISPID_ADDHEADER, &Response::add_header, takes(kAny, kAny)},
         {L"Cookies", DISPID_COOKIES, &Response::cookies, takes(kAny)},
         {L"Redirect", DISPID_REDIRECT, &Response::redirect, takes(kAny)},
         {L"End", DISPID_END, &Response::end, {}},
         {L"Clear", DISPID_CLEAR, &Response::clear, {}}}};
    return table;
}

Response::~Response() {
    for (IDispatch* cookie : m_cookies) cookie->Release();
}

HRESULT Response::write_block(const dispatch::Call& c) {
    const VARIANT* v = c.arg(1);
    if (v->llVal < 0 || static_cast<unsigned long long>(v->llVal) >= soto.size())
        return refuse(c.error, HR_BADINDEX, 9, L"Subscript out of range");
    resbuf += soto[static_cast<size_t>(v->llVal)];
    return S_OK;
}

HRESULT Response::write(const dispatch::Call& c) {
    append_text(resbuf, c.arg(1));
    return S_OK;
}

namespace {

// A property of the reply head that is text: read it, or set it to the
// last argument after check() approves.
template <class Check>
HRESULT head_text(const dispatch::Call& c, std::string& field, Check check, const wchar_t* refusal) {
    if (!c.put()) {
        c.give(_variant_t(request_data::decode_utf8(field).c_str()));
        return S_OK;
    }
    if (c.count() < 1) return DISP_E_BADPARAMCOUNT;
    std::string text;
    if (!text_arg(c, c.count(), text)) return DISP_E_TYPEMISMATCH;
    if (!check(text)) return invalid(c, refusal);
    field = text;
    return S_OK;
}

}  // namespace

HRESULT Response::content_type(const dispatch::Call& c) {
    return head_text(
        c, m_type, [](const std::string& t) { return !t.empty() && header_value(t); },
        L"A content type is text without line breaks");
}

HRESULT Response::charset(const dispatch::Call& c) {
    return head_text(
        c, m_charset, [](const std::string& t) { return t.empty() || token(t); },
        L"A character set is a name such as utf-8");
}

HRESULT Response::status(const dispatch::Call& c) {
    // "404 Not Found": three digits from 100 to 599, a space, a reason.
    return head_text(
        c, m_status,
        [](const std::string& t) {
            return t.size() >= 5 && t[0] >= '1' && t[0] <= '5' && isdigit(static_cast<unsigned char>(t[1])) &&
                   isdigit(static_cast<unsigned char>(t[2])) && t[3] == ' ' && header_value(t);
        },
        L"A status is a code and its reason, such as \"404 Not Found\"");
}

HRESULT Response::add_header(const dispatch::Call& c) {
    std::string name, value;
    if (!text_arg(c, 1, name) || !text_arg(c, 2, value)) return DISP_E_TYPEMISMATCH;
    if (has_line_break(name) || has_line_break(value))
        return invalid(c, L"A header may not hold a line break");
    if (!token(name) || !header_value(value))
        return invalid(c, L"A header name is a word, its value text without control characters");
    // The length is the server's to tell: the body is only known at the end.
    if (same_word(name, "Content-Length"))
        return invalid(c, L"The server sends the Content-Length itself");
    m_headers.push_back(name + ": " + value);
    return S_OK;
}

HRESULT Response::cookies(const dispatch::Call& c) {
    std::string name;
    if (!text_arg(c, 1, name)) return DISP_E_TYPEMISMATCH;
    if (!token(name)) return invalid(c, L"A cookie name is a word without separators");
    ResponseCookie* cookie = nullptr;
    for (IDispatch* d : m_cookies)
        if (static_cast<ResponseCookie*>(d)->m_name == name) cookie = static_cast<ResponseCookie*>(d);
    if (!cookie) {
        cookie = new ResponseCookie(name);
        m_cookies.push_back(cookie);
    }
    if (c.put()) {
        // Response.Cookies(name) = value: the value is the last argument.
        if (c.count() < 2) return DISP_E_BADPARAMCOUNT;
        DISPPARAMS one = {c.arg(c.count()), nullptr, 1, 0};
        return cookie->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYPUT, &one, nullptr,
                              c.error, nullptr);
    }
    cookie->AddRef();
    c.give_object(cookie);
    return S_OK;
}

HRESULT Response::redirect(const dispatch::Call& c) {
    std::string url;
    if (!text_arg(c, 1, url)) return DISP_E_TYPEMISMATCH;
    if (url.empty() || !header_value(url)) return invalid(c, L"A redirect needs an address without line breaks");
    m_status = "302 Found";
    m_headers.push_back("location: " + url);
    m_redirected = true;
    resbuf.clear();
    return E_QUIT;
}

HRESULT Response::end(const dispatch::Call&) { return E_QUIT; }

HRESULT Response::clear(const dispatch::Call&) {
    resbuf.clear();
    return S_OK;
}

std::string Response::reply(bool head_only, const std::string& extra) const {
    // A page of HTML starts with a byte-order mark, as pages always have;
    // other types (JSON, plain text) and a redirect get their bytes alone.
    std::string type = m_type.substr(0, m_type.find(';'));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    const char* bom = !m_redirected && same_word(type, "text/html") ? "\xEF\xBB\xBF" : "";
    size_t text = utf8_size(resbuf);
    size_t length = strlen(bom) + text;

    std::string head = "HTTP/1.0 " + m_status + "\r\ncontent-type: " + m_type;
    if (!m_charset.empty()) head += "; charset=" + m_charset;
    head += "\r\ncontent-length: " + std::to_string(length) + "\r\n";
    for (const std::string& h : m_headers) head += h + "\r\n";
    for (IDispatch* d : m_cookies) head += static_cast<ResponseCookie*>(d)->line();
    head += extra;
    head += "\r\n";
    if (head_only) return head;
    // The body is written straight after the head: no copy of it is made.
    head.reserve(head.size() + length + 1);
    head += bom;
    append_utf8(head, resbuf, text);
    return head;
}

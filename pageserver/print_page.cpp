// Print pages (.pip): the whole file is a script whose only environment is
// a PippinPage. `print` (or "?") appends a line; the ";" member yields a
// marker that keeps that print from ending its line; the decoration members
// wrap text in HTML. The run is limited to 10,000 words and any one value
// to 16 MB; a page that runs out is still sent, with "[!Script Timeout]"
// or "[!Out of memory]" after its output.
#include <cwchar>
#include <new>

#include "arbor.h"

namespace {

enum : DISPID {
    DISPID_PRINT = 1,
    DISPID_SEMI = 2,
    DISPID_LINK = 3,
    DISPID_IMG = 4,
};

struct member_t { const wchar_t* name; DISPID id; };
const member_t k_members[] = {
    {L"print", DISPID_PRINT}, {L"?", DISPID_PRINT}, {L";", DISPID_SEMI},
    {L"LINK", DISPID_LINK},   {L"IMG", DISPID_IMG},
    {L"RED", 101},   {L"GREEN", 102},  {L"BLUE", 103},
    {L"SMALL", 201}, {L"LARGE", 202},
    {L"LEFT", 301},  {L"CENTER", 302}, {L"RIGHT", 303},
};

const wchar_t k_backspace = 8;
const size_t k_word_budget = 10000;
const size_t k_value_budget = 16u << 20;  // bytes of any one string or array

}  // namespace

HRESULT PippinPage::QueryInterface(REFIID, void**) { return E_NOTIMPL; }
ULONG PippinPage::AddRef() { return ++m_refc; }
ULONG PippinPage::Release() {
    ULONG n = --m_refc;
    if (n == 0) delete this;
    return n;
}
HRESULT PippinPage::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
HRESULT PippinPage::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT PippinPage::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID,
                                  DISPID* rgDispId) {
    if (!cNames || !rgszNames || !rgszNames[0]) return E_FAIL;
    for (const member_t& m : k_members)
        if (wcscasecmp(rgszNames[0], m.name) == 0) return *rgDispId = m.id, S_OK;
    return E_FAIL;
}

HRESULT PippinPage::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams,
                           VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT*) {
    switch (dispIdMember) {
    case DISPID_PRINT: {
        UINT n = pDispParams ? pDispParams->cArgs : 0;
        for (UINT i = 1; i <= n; ++i) {
            VARIANT* v = arg(pDispParams, i);
            if (v->vt == VT_BSTR && v->bstrVal && v->bstrVal[0] == k_backspace)
                m_pmode = PM_NONE;
            else
                append_text(resbuf, v);
        }
        if (m_pmode == PM_CRLF) resbuf += L"\r\n";
        else m_pmode = PM_CRLF;
        // The page's output is one more value: it ends the run like any
        // other value past the budget.
        if (resbuf.size() * sizeof(wchar_t) > k_value_budget) throw std::bad_alloc();
        return S_OK;
    }
    case DISPID_SEMI:
        if (pVarResult) {
            const wchar_t marker[] = {k_backspace, 0};
            pVarResult->vt = VT_BSTR;
            pVarResult->bstrVal = SysAllocString(marker);
        }
        return S_OK;
    default:
        if (dispIdMember == DISPID_LINK || dispIdMember == DISPID_IMG ||
            (dispIdMember > 100 && dispIdMember < 400))
            return make_decoration(dispIdMember, pDispParams, pVarResult, pExcepInfo);
        return E_FAIL;
    }
}

int on_http_request_pip(int sock, context*, FILE* f) {
    std::wstring text = read_text(f);
    PippinPage page;
    CExtension ext;
    RunLimit limit = page_limit();
    RunOptions options;
    options.words = k_word_budget;
    options.limit = &limit;
    // A few words can build a huge value (doubling a string): a page's
    // memory is bounded as well as its words.
    options.value_bytes = k_value_budget;
    bool ok;
    {
        HostedScript script(text.c_str(), &page, &ext, options);
        Outcome outcome = script.run();
        ok = !outcome.failed();
        if (!ok && outcome.stop == STOP_TIMEOUT) {
            page.resbuf += L"[!Script Timeout]";
            ok = true;
        } else if (!ok && outcome.stop == STOP_OUT_OF_MEMORY) {
            page.resbuf += L"[!Out of memory]";
            ok = true;
        }
        if (!ok) report_failure(outcome);
    }  // what the script's objects print as they end comes after the notes

    if (!ok) {
        send_text(sock, "HTTP/1.0 500 Error\r\n\r\n");
        return 0;
    }
    std::string body = "HTTP/1.0 200 OK\r\ncontent-type: text/html\r\n\r\n\xEF\xBB\xBF";
    body += utf8(L"<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<title>PippinPage</title>\r\n"
                 L"</head>\r\n<body>\r\n<pre>");
    body += utf8(page.resbuf);
    body += "</pre>\r\n</body>\r\n</html>";
    send_all(sock, body.data(), body.size());
    return 0;
}

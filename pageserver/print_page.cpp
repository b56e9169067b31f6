// Print pages (.pip): the whole file is a script whose only environment is
// a PippinPage. `print` (or "?") appends a line; the ";" member yields a
// marker that keeps that print from ending its line; the decoration members
// wrap text in HTML. The run is limited to 10,000 words and any one value
// to 16 MB; a page that runs out is still sent, with "[!Script Timeout]"
// or "[!Out of memory]" after its output.
#include <cstring>
#include <cwchar>
#include <new>

#include "arbor.h"

namespace {

enum : DISPID {
    DISPID_PRINT = 1,
    DISPID_SEMI = 2,
};

const wchar_t k_backspace = 8;
const size_t k_word_budget = 10000;
const size_t k_value_budget = 16u << 20;  // bytes of any one string or array

}  // namespace

const dispatch::Table<PippinPage>& PippinPage::members() {
#define DECORATION(name, id, kind) {L## #name, id, &PippinPage::decorate, dispatch::takes(kind)},
    static const dispatch::Table<PippinPage> table = {
        dispatch::fail(E_FAIL), E_FAIL, L"Arbor",
        {{L"print", DISPID_PRINT, &PippinPage::print, {}},
         {L"?", DISPID_PRINT, &PippinPage::print, {}},
         {L";", DISPID_SEMI, &PippinPage::semicolon, {}},
         PIPPIN_DECORATIONS(DECORATION)}};
#undef DECORATION
    return table;
}

HRESULT PippinPage::print(const dispatch::Call& c) {
    for (UINT i = 1; i <= c.count(); ++i) {
        VARIANT* v = c.arg(i);
        if (v->vt == VT_BSTR && v->bstrVal && v->bstrVal[0] == k_backspace)
            m_pmode = PM_NONE;
        else
            append_text(resbuf, v);
    }
    if (m_pmode == PM_CRLF) resbuf += L"\r\n";
    else m_pmode = PM_CRLF;
    // The page's output is one more value: it ends the run like any other
    // value past the budget.
    if (resbuf.size() * sizeof(wchar_t) > k_value_budget) throw std::bad_alloc();
    return S_OK;
}

HRESULT PippinPage::semicolon(const dispatch::Call& c) {
    if (c.result) {
        const wchar_t marker[] = {k_backspace, 0};
        c.result->vt = VT_BSTR;
        c.result->bstrVal = SysAllocString(marker);
    }
    return S_OK;
}

HRESULT PippinPage::decorate(const dispatch::Call& c) {
    return make_decoration(c.id, *c.arg(1), c.result);
}

int on_http_request_pip(int sock, context* ctx, FILE* f, const char* path) {
    // Kept for the next request once this one is done with it; a print page
    // has no host objects but its environment, the PippinPage of the run.
    std::unique_ptr<CompiledPage> compiled = take_compiled_page(path, f);
    std::wstring text;
    if (compiled->program) {
        fclose(f);
    } else {
        text = read_text(f);
        compiled->program = HostedScript::compile(text.c_str());
    }
    PippinPage page;
    RunLimit limit = page_limit();
    RunOptions options;
    options.words = k_word_budget;
    options.limit = &limit;
    // A few words can build a huge value (doubling a string): a page's
    // memory is bounded as well as its words.
    options.value_bytes = k_value_budget;
    Outcome outcome;
    bool ok;
    {
        HostedScript script(compiled->program, &page, &compiled->ext, options);
        outcome = script.run();
        ok = !outcome.failed();
        if (!ok && outcome.stop == STOP_TIMEOUT) {
            page.resbuf += L"[!Script Timeout]";
            ok = true;
        } else if (!ok && outcome.stop == STOP_OUT_OF_MEMORY) {
            page.resbuf += L"[!Out of memory]";
            ok = true;
        }
        if (!ok) report_script_failure(outcome, path);
    }  // what the script's objects print as they end comes after the notes
    give_compiled_page(std::move(compiled));

    if (!ok) {
        send_page_failure(sock, ctx, outcome, path);
        return 0;
    }
    static const char head[] =
        "\xEF\xBB\xBF<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<title>PippinPage</title>\r\n"
        "</head>\r\n<body>\r\n<pre>";
    static const char tail[] = "</pre>\r\n</body>\r\n</html>";
    size_t output = utf8_size(page.resbuf);
    size_t length = strlen(head) + output + strlen(tail);
    std::string reply = "HTTP/1.0 200 OK\r\ncontent-type: text/html\r\ncontent-length: " +
                        std::to_string(length) + "\r\n\r\n";
    // HEAD asks for the head alone. The body is written straight after the
    // head: no copy of it is made.
    if (!ctx || !ctx->hdr.m_pMethod || strcmp(ctx->hdr.m_pMethod, "HEAD") != 0) {
        reply.reserve(reply.size() + length + 1);
        reply += head;
        append_utf8(reply, page.resbuf, output);
        reply += tail;
    }
    send_all(sock, reply.data(), reply.size());
    return 0;
}

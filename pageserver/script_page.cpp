// Script pages (.arb): literal text with "<% code %>" and "<%= expr %>"
// blocks becomes one script line that writes the literal blocks in turn; it
// runs in a fresh engine with the five page objects, and its collected
// output goes out as one reply after the run, or a 500 when it failed.
#include <algorithm>
#include <cstring>
#include <cwchar>

#include "arbor.h"

void split_page(const std::wstring& text, std::vector<std::wstring>& soto,
                std::vector<std::wstring>& naka) {
    size_t start = 0;
    for (;;) {
        size_t open = text.find(L"<%", start);
        if (open == std::wstring::npos) break;
        soto.push_back(text.substr(start, open - start));
        size_t close = text.find(L"%>", open + 2);
        if (close == std::wstring::npos) {
            // An unclosed block runs to the end; the last literal is empty.
            naka.push_back(text.substr(open + 2));
            start = text.size();
            break;
        }
        naka.push_back(text.substr(open + 2, close - open - 2));
        start = close + 2;
    }
    soto.push_back(text.substr(start));
}

// Statements are joined with ":", and each literal block's line breaks go
// before the statement that writes it: every code block then starts on the
// line of the page file where it stands, so the line an error names is the
// file's, and a comment or a one-line If ends where its line in the file
// ends.
std::wstring translate_page(const std::vector<std::wstring>& soto,
                            const std::vector<std::wstring>& naka) {
    std::wstring script;
    for (size_t i = 0; i < soto.size(); ++i) {
        script.append(static_cast<size_t>(std::count(soto[i].begin(), soto[i].end(), L'\n')), L'\n');
        script += L"Response.WriteBlock(" + std::to_wstring(i) + L"):";
        if (i >= naka.size()) continue;
        const std::wstring& block = naka[i];
        if (!block.empty() && block[0] == L'=')
            script += L"Response.Write(" + block.substr(1) + L"):";
        else
            script += block + L":";
    }
    return script;
}

namespace {

// The folder of the page at path, from the site root ("/shop/"): where
// Server.MapPath starts a relative path.
std::string page_folder(const char* path) {
    const std::string& root = g_site_root;
    size_t skip = root.size() + (root.empty() || root.back() != '/' ? 1 : 0);
    std::string rest = strlen(path) > skip ? path + skip : "";
    size_t slash = rest.rfind('/');
    return "/" + (slash == std::string::npos ? std::string() : rest.substr(0, slash + 1));
}

}  // namespace

int on_http_request_arb(int sock, context* ctx, FILE* f, const char* path) {
    // Handed back to the cache when the reply is gone; Response reads its
    // literal blocks until then.
    // Should an exception leave midway, the table's values name objects of
    // this stack that are gone by then: they are forgotten, and the page too.
    struct Lease {
        std::unique_ptr<CompiledPage> page;
        bool settled = true;
        ~Lease() {
            if (!settled)
                for (auto& entry : page->ext) static_cast<VARIANT&>(entry.second).vt = VT_EMPTY;
            else
                give_compiled_page(std::move(page));
        }
    } lease{take_compiled_page(path, f)};
    CompiledPage* page = lease.page.get();
    std::wstring script;  // only when the page is compiled below
    bool fresh = !page->program;
    if (!fresh) {
        fclose(f);
    } else {
        std::wstring text = read_text(f);
        std::vector<std::wstring> naka;
        split_page(text, page->soto, naka);
        script = translate_page(page->soto, naka);
    }

    request_data::Data data;
    if (int status = load_request(sock, ctx, path, data)) {
        send_status(sock, status);
        return 0;
    }

    // Without the host's library a page cannot run: it fails like a page
    // whose script failed.
    IDispatch* library = nullptr;
    if (!CFVBScript ||
        FAILED(CFVBScript->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&library))) ||
        !library) {
        console_printf(stderr, L"!no script library\n");
        send_text(sock, "HTTP/1.0 500 Error\r\ncontent-length: 0\r\n\r\n");
        return 0;
    }

    const request_data::Pairs::Entry* cookie = data.cookies.find(request_data::decode_utf8(Session::kCookie));
    Session session(cookie ? utf8(cookie->values.front()) : std::string());
    Request request(std::move(data));
    Response response(page->soto);
    Outcome outcome;
    bool ok;
    {
        // The same five keys every time: the program's words point at their
        // entries.
        CExtension& ext = page->ext;
        lease.settled = false;
        ext[L"Server"] = _variant_t(static_cast<IDispatch*>(&g_oServer));
        ext[L"Application"] = _variant_t(static_cast<IDispatch*>(&g_oApplication));
        ext[L"Session"] = _variant_t(static_cast<IDispatch*>(&session));
        ext[L"Request"] = _variant_t(static_cast<IDispatch*>(&request));
        ext[L"Response"] = _variant_t(static_cast<IDispatch*>(&response));

        RunLimit limit = page_limit();
        RunOptions options;
        options.limit = &limit;
        PageRun run{library, page_folder(path), &limit, RunLimit::clock::now(), g_script_seconds.load()};
        t_page = &run;
        {
            if (!page->program) page->program = HostedScript::compile(script.c_str());
            HostedScript engine(page->program, library, &ext, options);
            outcome = engine.run();
            // Response.End and Response.Redirect end the page where it is.
            ok = !outcome.failed() || outcome.hr == E_QUIT;
            if (!ok) report_script_failure(outcome, path);
        }
        t_page = nullptr;
        // A page that ends holding Application.Lock lets it go.
        application_release();
        if (fresh) check_page_binding(*page, library);
        library->Release();
        // The objects on this stack are let go before they end, as they were
        // when the table was made for each request.
        for (auto& entry : ext) entry.second = _variant_t();
        lease.settled = true;
    }
    session.finish();

    if (!ok) {
        send_page_failure(sock, ctx, outcome, path);
        return 0;
    }
    const char* method = ctx->hdr.m_pMethod ? ctx->hdr.m_pMethod : "";
    std::string reply = response.reply(strcmp(method, "HEAD") == 0, session.cookie_header());
    send_all(sock, reply.data(), reply.size());
    return 0;
}

// Script pages (.arb): literal text with "<% code %>" and "<%= expr %>"
// blocks becomes one script line that writes the literal blocks in turn; it
// runs in a fresh engine with the five page objects, and its collected
// output goes out as one reply after the run, or a 500 when it failed.
#include <algorithm>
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

int on_http_request_arb(int sock, context* ctx, FILE* f, const char* path) {
    std::wstring text = read_text(f);
    std::vector<std::wstring> soto, naka;
    split_page(text, soto, naka);
    std::wstring script = translate_page(soto, naka);

    // Without the host's library a page cannot run: it fails like a page
    // whose script failed.
    IDispatch* library = nullptr;
    if (!CFVBScript ||
        FAILED(CFVBScript->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&library))) ||
        !library) {
        console_printf(stderr, L"!no script library\n");
        send_text(sock, "HTTP/1.0 500 Error\r\n\r\n");
        return 0;
    }

    Session session;
    Request request;
    Response response(soto);
    Outcome outcome;
    bool ok;
    {
        CExtension ext;
        ext[L"Server"] = _variant_t(static_cast<IDispatch*>(&g_oServer));
        ext[L"Application"] = _variant_t(static_cast<IDispatch*>(&g_oApplication));
        ext[L"Session"] = _variant_t(static_cast<IDispatch*>(&session));
        ext[L"Request"] = _variant_t(static_cast<IDispatch*>(&request));
        ext[L"Response"] = _variant_t(static_cast<IDispatch*>(&response));

        RunLimit limit = page_limit();
        RunOptions options;
        options.limit = &limit;
        {
            HostedScript engine(script.c_str(), library, &ext, options);
            outcome = engine.run();
            ok = !outcome.failed();
            if (!ok) report_script_failure(outcome, path);
        }
        library->Release();
    }

    if (!ok) {
        send_page_failure(sock, ctx, outcome, path);
        return 0;
    }
    std::string body = "HTTP/1.0 200 OK\r\ncontent-type: text/html\r\n\r\n\xEF\xBB\xBF";
    body += utf8(response.resbuf);
    send_all(sock, body.data(), body.size());
    return 0;
}

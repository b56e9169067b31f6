// WebSocket script connections: the target names a plain script under
// "wwwroot". Its main program runs once when the connection opens; the
// engine then lives as long as the connection, and every message is handed
// to the script's public procedure on_data. A Unit is that engine with its
// library object and host objects, kept in the connection's nest. Its Client
// is one of the open connections of its script from the start, so that
// connections can reach each other (Client.Broadcast).
#include <cwchar>

#include "arbor.h"

namespace {

class Unit {
public:
    // Owns one reference to the library object made for this connection.
    struct CVBScript {
        IDispatch* m_pVBScript = nullptr;
        CVBScript() {
            CFVBScript->CreateInstance(nullptr, IID_IDispatch,
                                       reinterpret_cast<void**>(&m_pVBScript));
        }
        ~CVBScript() {
            if (m_pVBScript) m_pVBScript->Release();
        }
        IDispatch* operator&() { return m_pVBScript; }
    };

    // Built in this order and destroyed in reverse: the script goes first,
    // so the script's class_terminate still finds everything else.
    Client m_oClient;
    CVBScript m_oVBScript;
    CExtension m_oExt;
    RunLimit m_limit;  // renewed before each call into the script
    HostedScript m_script;

    Unit(int sock, const char* path, const wchar_t* source)
        : m_oClient(sock, path),
          m_oExt(extension(m_oClient)),
          m_limit(page_limit()),
          m_script(source, &m_oVBScript, &m_oExt, options(m_limit)) {}

    static RunOptions options(const RunLimit& limit) {
        RunOptions o;
        o.limit = &limit;
        return o;
    }

    static CExtension extension(Client& client) {
        CExtension ext;
        ext[L"Server"] = _variant_t(static_cast<IDispatch*>(&g_oServer));
        ext[L"Application"] = _variant_t(static_cast<IDispatch*>(&g_oApplication));
        ext[L"Client"] = _variant_t(static_cast<IDispatch*>(&client));
        return ext;
    }
};

const char k_not_found[] = "HTTP/1.0 404 Not Found\r\ncontent-length: 0\r\n\r\n";

}  // namespace

int on_ws_handshake(int sock, context* ctx) {
    ccs_log_event("on_ws_handshake", nullptr, nullptr);
    char path[PATH_MAX_BYTES];
    FILE* f = open_served(ctx->hdr.m_pURI, path, true);
    // Without the host's library no script can run: refuse before the 101.
    if (f && CFVBScript) {
        fclose(f);
        return 1;
    }
    if (f) fclose(f);
    send_text(sock, k_not_found);
    return 0;
}

int on_ws_connect(int sock, context* ctx) {
    const char* target = ctx->hdr.m_pURI ? ctx->hdr.m_pURI : "";
    ccs_log_event("on_ws_connect", &ctx->from, target);

    // The file may have gone since the handshake: close the connection.
    char path[PATH_MAX_BYTES];
    FILE* f = open_served(target, path, true);
    if (!f || !CFVBScript) {
        if (f) fclose(f);
        return 0;
    }
    std::wstring source = read_text(f);

    Unit* unit = new Unit(sock, path, source.c_str());
    if (!&unit->m_oVBScript) {
        delete unit;
        return 0;
    }
    Outcome outcome = unit->m_script.run();
    application_release();  // Application.Lock lasts no longer than the run
    if (outcome.failed()) {
        report_script_failure(outcome, path);
        delete unit;
        return 0;
    }
    ctx->nest = unit;
    return 1;
}

int on_ws_data(int, context* ctx, char* buf, size_t, char) {
    ccs_log_event("on_ws_data", nullptr, nullptr);
    Unit* unit = static_cast<Unit*>(ctx->nest);
    if (!unit) return 0;

    // The message is read as text up to its first zero byte.
    size_t need = utf8_wchar(nullptr, 0, buf);
    std::vector<wchar_t> text(need ? need : 1, L'\0');
    if (need) utf8_wchar(text.data(), need, buf);

    unit->m_limit = page_limit();
    if (!unit->m_script.defines(L"on_data")) return 0;
    _variant_t message(text.data());
    Outcome outcome = unit->m_script.call(L"on_data", &message, 1);
    application_release();
    if (outcome.failed()) report_script_failure(outcome, unit->m_oClient.m_script.c_str());
    return outcome.hr == S_OK;
}

void on_ws_close(int, context* ctx, char*, size_t, char) {
    ccs_log_event("on_ws_close", nullptr, nullptr);
    Unit* unit = static_cast<Unit*>(ctx->nest);
    if (unit) {
        unit->m_oClient.leave();
        unit->m_limit = page_limit();  // for its Class_Terminate procedures
    }
    delete unit;
    ctx->nest = nullptr;
    give_back_memory();
}

// The Arbor object: its properties say where and how the server runs, and
// calling it runs one server life in the foreground: start, wait for the
// stop (a line or the end of standard input, SIGINT or SIGTERM), stop.
//
//     Set server = CreateObject("Arbor.Server")
//     server.Port = 8080
//     server.Root = "site"
//     server()
//
// Properties rather than arguments of the call: each setting is named where
// it is set, any may be left at its default, and a script that only calls
// the object (server()) runs it as it always did.
#include <arpa/inet.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cwchar>

#include "arbor.h"

std::string g_site_root = "wwwroot";
bool g_detailed_errors = false;

namespace {

// The longest site folder name: the folder and the longest target path
// (247 bytes) fit the path buffer together.
const size_t k_root_max = PATH_MAX_BYTES - 256;

// One server runs at a time in a process: a page or WebSocket script that
// calls a server object gets an error of its own, instead of a second
// server whose failing bind would end the process under every page.
std::atomic<bool> g_running{false};

// Console lines of a running server go through the transport's log buffer,
// so a console that does not read (a full pipe, a paused terminal) never
// holds a worker.
void log_sink(FILE* stream, const char* bytes, size_t len) {
    ccs_log(stream == stderr ? 2 : 1, bytes, len);
}

// A limit in seconds from the environment, or the default when the
// variable is unset or not a positive number.
int seconds_from(const char* name, int fallback) {
    const char* text = getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    long n = strtol(text, &end, 10);
    return *end == 0 && n > 0 && n <= 86400 ? static_cast<int>(n) : fallback;
}

HRESULT invalid(const dispatch::Call& c, const wchar_t* text) {
    return refuse(c.error, E_INVALIDARG, 5, text);
}

// The value a property is set to, as a whole number within [low, high]
// ("8080" too; 80.5 is no port).
bool whole_number(const dispatch::Call& c, long long low, long long high, long long& out) {
    VARIANT* v = c.arg(1);
    _variant_t n;
    if (!v || FAILED(VariantChangeType(&n, v, 0, VT_R8))) return false;
    double x = n.dblVal;
    if (!(x >= static_cast<double>(low) && x <= static_cast<double>(high)) || x != std::floor(x))
        return false;
    out = static_cast<long long>(x);
    return true;
}

bool text_of(const dispatch::Call& c, std::string& out) {
    VARIANT* v = c.arg(1);
    _variant_t t;
    if (!v || v->vt == VT_NULL || v->vt == VT_EMPTY || FAILED(VariantChangeType(&t, v, 0, VT_BSTR)))
        return false;
    out = utf8(t.bstrVal ? std::wstring(t.bstrVal, SysStringLen(t.bstrVal)) : std::wstring());
    return true;
}

std::wstring wide(const std::string& text) {
    size_t need = utf8_wchar(nullptr, 0, text.c_str());
    std::vector<wchar_t> w(need ? need : 1, L'\0');
    if (need) utf8_wchar(w.data(), need, text.c_str());
    return w.data();
}

bool flag_of(const dispatch::Call& c, bool& out) {
    VARIANT* v = c.arg(1);
    _variant_t b;
    if (!v || FAILED(VariantChangeType(&b, v, 0, VT_BOOL))) return false;
    out = b.boolVal != 0;
    return true;
}

}  // namespace

const dispatch::Table<Arbor>& Arbor::members() {
    // Names that are not properties fail as they always did (no notice);
    // calling the object itself runs the server.
    static const dispatch::Table<Arbor> table = {
        dispatch::fail(E_NOTIMPL), E_NOTIMPL, L"Arbor",
        {{L"Port", DISPID_PORT, &Arbor::port, {}},
         {L"Address", DISPID_ADDRESS, &Arbor::address, {}},
         {L"Root", DISPID_ROOT, &Arbor::root, {}},
         {L"Workers", DISPID_WORKERS, &Arbor::workers, {}},
         {L"StopOnInput", DISPID_STOPONINPUT, &Arbor::stop_on_input, {}},
         {L"DetailedErrors", DISPID_DETAILEDERRORS, &Arbor::detailed_errors, {}},
         {nullptr, DISPID_VALUE, &Arbor::run, {}}}};
    return table;
}

HRESULT Arbor::port(const dispatch::Call& c) {
    if (!c.put()) {
        c.give(_variant_t(m_settings.port));
        return S_OK;
    }
    long long n;
    if (!whole_number(c, 0, 65535, n))
        return invalid(c, L"Port must be a whole number from 0 to 65535");
    m_settings.port = static_cast<int>(n);
    return S_OK;
}

HRESULT Arbor::address(const dispatch::Call& c) {
    if (!c.put()) {
        c.give(_variant_t(wide(m_settings.address).c_str()));
        return S_OK;
    }
    std::string text;
    in_addr a;
    if (!text_of(c, text) || inet_pton(AF_INET, text.c_str(), &a) != 1)
        return invalid(c, L"Address must be an IPv4 address such as 127.0.0.1 or 0.0.0.0");
    m_settings.address = text;
    return S_OK;
}

HRESULT Arbor::root(const dispatch::Call& c) {
    if (!c.put()) {
        c.give(_variant_t(wide(m_settings.root).c_str()));
        return S_OK;
    }
    std::string text;
    if (!text_of(c, text) || text.empty() || text.size() > k_root_max)
        return invalid(c, L"Root must name a folder");
    m_settings.root = text;
    return S_OK;
}

HRESULT Arbor::workers(const dispatch::Call& c) {
    if (!c.put()) {
        c.give(_variant_t(m_settings.workers));
        return S_OK;
    }
    long long n;
    if (!whole_number(c, 1, 1024, n))
        return invalid(c, L"Workers must be a whole number from 1 to 1024");
    m_settings.workers = static_cast<int>(n);
    return S_OK;
}

HRESULT Arbor::stop_on_input(const dispatch::Call& c) {
    if (!c.put()) {
        c.give(_variant_t(m_settings.stop_on_input));
        return S_OK;
    }
    if (!flag_of(c, m_settings.stop_on_input)) return invalid(c, L"StopOnInput must be True or False");
    return S_OK;
}

HRESULT Arbor::detailed_errors(const dispatch::Call& c) {
    if (!c.put()) {
        c.give(_variant_t(m_settings.detailed_errors));
        return S_OK;
    }
    if (!flag_of(c, m_settings.detailed_errors))
        return invalid(c, L"DetailedErrors must be True or False");
    return S_OK;
}

// One server life: start, wait until a signal (or a line or the end of
// standard input) says stop, stop. The calling script stays blocked the
// whole time.
HRESULT Arbor::run(const dispatch::Call& c) {
    if (g_running.exchange(true))
        return refuse(c.error, E_FAIL, 70, L"The page server is already running");
    StopSignals signals;
    g_script_seconds = seconds_from("ARBOR_SCRIPT_TIMEOUT", 90);
    ccs_limits limits = ccs_default_limits();
    limits.head_ms = 1000 * seconds_from("ARBOR_HEAD_TIMEOUT", limits.head_ms / 1000);
    limits.send_ms = 1000 * seconds_from("ARBOR_SEND_TIMEOUT", limits.send_ms / 1000);
    limits.workers = m_settings.workers;
    ccs_set_limits(&limits);
    g_stopping = false;
    // Read by the workers, which the start below creates.
    g_site_root = m_settings.root;
    g_detailed_errors = m_settings.detailed_errors;

    sockaddr_in bindto{};
    bindto.sin_family = AF_INET;
    bindto.sin_port = htons(static_cast<uint16_t>(m_settings.port));
    inet_pton(AF_INET, m_settings.address.c_str(), &bindto.sin_addr);
    console_set_sink(log_sink);
    on_start(&bindto);
    usleep(10000);
    ccs_bound(&bindto);  // the port the system chose, when asked for 0
    char addr[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &bindto.sin_addr, addr, sizeof addr);
    console_printf(stdout, L"bindto: %s:%d.\n", addr, ntohs(bindto.sin_port));
    if (m_settings.stop_on_input)
        console_printf(stdout, L"Press ENTER to stop server.\n");
    else
        console_printf(stdout, L"Send SIGTERM or SIGINT to stop server.\n");
    signals.wait(m_settings.stop_on_input);
    console_printf(stdout, L"stopping server...\n");
    g_stopping = true;  // running pages end at their next look at the clock
    on_stop();
    peers_clear();  // the connections are closed; their scripts were not told
    clear_compiled_pages();
    clear_static_files();
    console_set_sink(nullptr);
    g_running = false;
    return S_OK;
}

// The module: its shared objects, its factory, the Arbor object whose call
// runs the server in the foreground, and the load step that fetches the
// host program's library factory.
#include <arpa/inet.h>
#include <unistd.h>

#include <cstdlib>

#include <cwchar>

#include "arbor.h"

// Built in this order when the module is loaded, destroyed in reverse.
Server g_oServer;
Application g_oApplication;
CFactory g_oFactory;
IClassFactory* CFVBScript = nullptr;
static Dll g_oDll;

// ---- Load and unload ---------------------------------------------------------

Dll::Dll() {
    HMODULE self = GetModuleHandleW(nullptr);
    auto entry = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(self, "DllGetClassObject"));
    if (!entry) return;
    // The host reads the name it is asked for from the pointer's old value.
    void* p = const_cast<wchar_t*>(L"VBScript");
    if (SUCCEEDED(entry(CLSID_NULL, IID_IClassFactory, &p)))
        CFVBScript = static_cast<IClassFactory*>(p);
}

Dll::~Dll() {
    if (CFVBScript) CFVBScript->Release();
    CFVBScript = nullptr;
}

// ---- Exported entry points ---------------------------------------------------

// Every class name yields the one factory.
HRESULT DllGetClassObject(REFCLSID, REFIID, LPVOID* ppv) {
    if (!ppv) return E_INVALIDARG;
    g_oFactory.AddRef();
    *ppv = static_cast<IClassFactory*>(&g_oFactory);
    return S_OK;
}

HRESULT DllCanUnloadNow() { return S_FALSE; }

// ---- CFactory ----------------------------------------------------------------

HRESULT CFactory::CreateInstance(IUnknown*, REFIID, void** ppvObject) {
    if (!ppvObject) return E_INVALIDARG;
    *ppvObject = static_cast<IDispatch*>(new Arbor);
    return S_OK;
}

// ---- Arbor -------------------------------------------------------------------

namespace {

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

}  // namespace

// One server life: start, wait for a line (or the end) of standard input,
// stop. The calling script stays blocked the whole time.
HRESULT Arbor::call(const dispatch::Call& c) {
    if (g_running.exchange(true))
        return refuse(c.error, E_FAIL, 70, L"The page server is already running");
    g_script_seconds = seconds_from("ARBOR_SCRIPT_TIMEOUT", 90);
    ccs_limits limits = ccs_default_limits();
    limits.head_ms = 1000 * seconds_from("ARBOR_HEAD_TIMEOUT", limits.head_ms / 1000);
    limits.send_ms = 1000 * seconds_from("ARBOR_SEND_TIMEOUT", limits.send_ms / 1000);
    ccs_set_limits(&limits);
    g_stopping = false;

    sockaddr_in bindto{};
    bindto.sin_family = AF_INET;
    bindto.sin_port = htons(8000);
    bindto.sin_addr.s_addr = 0;
    console_set_sink(log_sink);
    on_start(&bindto);
    usleep(10000);
    char addr[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &bindto.sin_addr, addr, sizeof addr);
    console_printf(stdout, L"bindto: %s:%d.\n", addr, ntohs(bindto.sin_port));
    console_printf(stdout, L"Press ENTER to stop server.\n");
    fgetc(stdin);
    console_printf(stdout, L"stopping server...\n");
    g_stopping = true;  // running pages end at their next look at the clock
    on_stop();
    console_set_sink(nullptr);
    g_running = false;
    return S_OK;
}

// ---- What the transport expects around its start and stop --------------------

extern "C" void on_start(sockaddr_in* bindto) {
    static const ccs_callbacks calls = {on_http_request, on_ws_handshake, on_ws_connect, on_ws_data,
                                        on_ws_close};
    ccs_start(bindto, &calls);
}
extern "C" void on_stop() { ccs_stop(); }

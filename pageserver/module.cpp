// The module: its shared objects, its factory and the load step that
// fetches the host program's library factory. The Arbor object it makes is
// in arbor_object.cpp.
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

// ---- What the transport expects around its start and stop --------------------

extern "C" void on_start(sockaddr_in* bindto) {
    static const ccs_callbacks calls = {on_http_request, on_ws_handshake, on_ws_connect, on_ws_data,
                                        on_ws_close};
    ccs_start(bindto, &calls);
}
extern "C" void on_stop() { ccs_stop(); }

#include "factory.h"

#include <atomic>
#include <cwchar>

#include "library.h"

CFVBScript g_oCFVBScript;

HRESULT CFVBScript::QueryInterface(REFIID, void**) { return E_NOTIMPL; }

// The page server's worker threads share this one factory, so its count
// changes atomically.
ULONG CFVBScript::AddRef() { return __atomic_add_fetch(&m_refc, 1, __ATOMIC_SEQ_CST); }
ULONG CFVBScript::Release() {
    ULONG n = __atomic_sub_fetch(&m_refc, 1, __ATOMIC_SEQ_CST);
    if (n == 0 && this != &g_oCFVBScript) delete this;
    return n;
}

HRESULT CFVBScript::CreateInstance(IUnknown*, REFIID, void** ppvObject) {
    if (!ppvObject) return E_INVALIDARG;
    *ppvObject = static_cast<IDispatch*>(new VBScript());
    return S_OK;
}

HRESULT CFVBScript::LockServer(BOOL fLock) {
    if (fLock) AddRef();
    else Release();
    return S_OK;
}

// The caller stores the wanted class name in *ppv before the call.
extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID, REFIID, LPVOID* ppv) {
    if (!ppv || !*ppv) return CO_E_CLASSSTRING;
    const wchar_t* name = static_cast<const wchar_t*>(*ppv);
    if (wcscmp(name, L"VBScript") != 0) return CO_E_CLASSSTRING;
    g_oCFVBScript.AddRef();
    *ppv = static_cast<IClassFactory*>(&g_oCFVBScript);
    return S_OK;
}

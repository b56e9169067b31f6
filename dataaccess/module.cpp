// The module's class factory and its exported entry points.
#include "ledger.h"

CFactory g_oFactory;

HRESULT CFactory::CreateInstance(IUnknown*, REFIID, void** ppvObject) {
    // What *ppvObject holds on entry (the caller may pass its call's
    // arguments there) is not read.
    *ppvObject = static_cast<IDispatch*>(new Connection);
    return S_OK;
}

// Every class name yields the one factory.
HRESULT DllGetClassObject(REFCLSID, REFIID, LPVOID* ppv) {
    if (!ppv) return E_INVALIDARG;
    g_oFactory.AddRef();
    *ppv = static_cast<IClassFactory*>(&g_oFactory);
    return S_OK;
}

HRESULT DllCanUnloadNow() { return S_FALSE; }

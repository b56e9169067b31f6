// The class factory of the built-in library. Plug-in modules loaded into
// this process reach it through the exported DllGetClassObject, so every
// page they run gets a library object of its own.
#pragma once
#include "plinth.h"

class CFVBScript : public IClassFactory {
public:
    ULONG m_refc = 1;

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
    HRESULT LockServer(BOOL fLock) override;
    virtual ~CFVBScript() {}
};

extern CFVBScript g_oCFVBScript;

extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);

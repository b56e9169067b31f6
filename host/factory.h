// The class factory of the built-in library. Plug-in modules loaded into
// this process reach it through the exported DllGetClassObject, so every
// page they run gets a library object of its own. The page server's worker
// threads share this one factory, so its count changes atomically.
#pragma once
#include "plinth.h"

class CFVBScript : public dispatch::Factory {
public:
    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
};

extern CFVBScript g_oCFVBScript;

extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);

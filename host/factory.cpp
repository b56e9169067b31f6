/*
 * Hands out the built-in library's factory to callers that ask for it by the name VBScript; each
 * CreateInstance makes a new VBScript object, whatever outer object or interface is asked for.
 */
#include "factory.h"

#include <cwchar>

#include "library.h"

CFVBScript g_oCFVBScript;

HRESULT CFVBScript::CreateInstance(IUnknown*, REFIID, void** ppvObject) {
    if (!ppvObject) return E_INVALIDARG;
    *ppvObject = static_cast<IDispatch*>(new VBScript());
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

// Creating objects from modules: the class identifier names the module, the
// module's exported entry point hands out a class factory, the factory makes
// the object.
#include <cwctype>

#include "plinth.h"

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD, REFIID riid, LPVOID* ppv) {
    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": 38 characters and the terminator.
    wchar_t text[39];
    swprintf(text, 39, L"{%08X-%04hX-%04hX-%02hhX%02hhX-%02hhX%02hhX%02hhX%02hhX%02hhX%02hhX}",
             static_cast<unsigned>(rclsid.Data1), rclsid.Data2, rclsid.Data3, rclsid.Data4[0],
             rclsid.Data4[1], rclsid.Data4[2], rclsid.Data4[3], rclsid.Data4[4],
             rclsid.Data4[5], rclsid.Data4[6], rclsid.Data4[7]);

    // Every activation opens the module again; the loader counts the
    // openings and nothing closes it, so its objects never outlive its code.
    HMODULE module = LoadLibraryW(text);
    if (!module) return E_FAIL;
    auto getClassObject =
        reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
    if (!getClassObject) return E_FAIL;

    void* p = text;  // tells the module which class is wanted
    if (getClassObject(CLSID_NULL, IID_IClassFactory, &p) < 0 || !p || p == text) return E_FAIL;
    IClassFactory* factory = static_cast<IClassFactory*>(p);
    const HRESULT hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    factory->Release();
    return hr;
}

HRESULT CoGetObject(LPCWSTR pszName, BIND_OPTS*, REFIID riid, void** ppv) {
    static const wchar_t kPrefix[] = L"new:";
    if (!pszName) return E_FAIL;
    for (int i = 0; i < 4; i++)
        if (static_cast<wchar_t>(towlower(pszName[i])) != kPrefix[i]) return E_FAIL;

    const wchar_t* id = pszName + 4;
    CLSID clsid;
    const HRESULT found = *id == L'{' ? CLSIDFromString(id, &clsid) : CLSIDFromProgID(id, &clsid);
    if (found < 0) return E_FAIL;
    const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, riid, ppv);
    return hr < 0 ? E_FAIL : hr;
}

HRESULT CoInitializeEx(LPVOID, DWORD) { return S_OK; }

void CoUninitialize() {}

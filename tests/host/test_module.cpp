// A plug-in module for the library's activation paths. Its objects answer
// their default member with "<name>:<argument count>": the name its
// DllGetClassObject was asked for and the number of call arguments its
// factory saw. Asked for "NoFactory" it refuses; the factory for "Broken"
// cannot create.
#include <string>

#include "plinth.h"

namespace {

struct Probe : IDispatch {
    ULONG m_refc = 1;
    std::wstring m_text;
    explicit Probe(std::wstring t) : m_text(std::move(t)) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
    ULONG AddRef() override { return ++m_refc; }
    ULONG Release() override {
        ULONG n = --m_refc;
        if (!n) delete this;
        return n;
    }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* id) override {
        *id = 0;
        return S_OK;
    }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* r, EXCEPINFO*,
                   UINT*) override {
        r->vt = VT_BSTR;
        r->bstrVal = SysAllocString(m_text.c_str());
        return S_OK;
    }
    virtual ~Probe() {}
};

struct Factory : IClassFactory {
    ULONG m_refc = 1;
    std::wstring m_name;
    explicit Factory(std::wstring n) : m_name(std::move(n)) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
    ULONG AddRef() override { return ++m_refc; }
    ULONG Release() override {
        ULONG n = --m_refc;
        if (!n) delete this;
        return n;
    }
    HRESULT CreateInstance(IUnknown*, REFIID, void** ppv) override {
        if (m_name == L"Broken") return E_NOINTERFACE;
        auto* dp = static_cast<DISPPARAMS*>(*ppv);  // the call's arguments, or null
        *ppv = static_cast<IDispatch*>(
            new Probe(m_name + L":" + std::to_wstring(dp ? dp->cArgs : 0)));
        return S_OK;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
    virtual ~Factory() {}
};

}  // namespace

MODULE_EXPORT HRESULT DllGetClassObject(REFCLSID, REFIID, LPVOID* ppv) {
    std::wstring name = static_cast<const wchar_t*>(*ppv);
    if (name == L"NoFactory") return CO_E_CLASSSTRING;
    *ppv = static_cast<IClassFactory*>(new Factory(name));
    return S_OK;
}

MODULE_EXPORT HRESULT DllCanUnloadNow() { return S_OK; }

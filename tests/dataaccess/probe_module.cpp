// A plug-in that records how activation calls its entry point and factory,
// and answers as a test tells it to.
#include <string>

#include "plinth.h"

namespace {

struct Probe {
    std::wstring name;  // the text *ppv pointed at on entry
    GUID clsid = CLSID_NULL, iid = CLSID_NULL, created_iid = CLSID_NULL;
    void* created_entry = nullptr;  // *ppvObject on entry to CreateInstance
    HRESULT entry_hr = S_OK, create_hr = S_OK;
} g_probe;

struct ProbeFactory : IClassFactory {
    ULONG m_refc = 1;
    HRESULT QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
    ULONG AddRef() override { return ++m_refc; }
    ULONG Release() override { return --m_refc; }
    HRESULT CreateInstance(IUnknown*, REFIID riid, void** ppvObject) override {
        g_probe.created_iid = riid;
        g_probe.created_entry = *ppvObject;
        if (g_probe.create_hr < 0) return g_probe.create_hr;
        AddRef();  // the "object" handed out is the factory itself
        *ppvObject = static_cast<IUnknown*>(this);
        return g_probe.create_hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
    virtual ~ProbeFactory() = default;
} g_factory;

}  // namespace

HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    g_probe.name = static_cast<const wchar_t*>(*ppv);
    g_probe.clsid = rclsid;
    g_probe.iid = riid;
    if (g_probe.entry_hr < 0) return g_probe.entry_hr;
    g_factory.AddRef();
    *ppv = static_cast<IClassFactory*>(&g_factory);
    return g_probe.entry_hr;
}

MODULE_EXPORT void ProbeAnswer(HRESULT entry_hr, HRESULT create_hr) {
    g_probe.entry_hr = entry_hr;
    g_probe.create_hr = create_hr;
}
MODULE_EXPORT const wchar_t* ProbeName() { return g_probe.name.c_str(); }
MODULE_EXPORT bool ProbeAskedForFactory() {
    return g_probe.clsid == CLSID_NULL && g_probe.iid == IID_IClassFactory;
}
MODULE_EXPORT GUID ProbeCreatedIid() { return g_probe.created_iid; }
MODULE_EXPORT void* ProbeCreatedEntry() { return g_probe.created_entry; }
MODULE_EXPORT ULONG ProbeFactoryRefs() { return g_factory.m_refc; }

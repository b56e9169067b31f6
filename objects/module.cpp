// The module's class factories and its exported entry points.
#include <cwchar>

#include "wispobjects.h"

namespace {

// Makes one class's objects. The factories live in static storage for as
// long as the module and are shared by every thread.
class CFactory : public dispatch::Factory {
public:
    explicit CFactory(IDispatch* (*make)()) : m_make(make) {}
    HRESULT CreateInstance(IUnknown*, REFIID, void** ppvObject) override {
        if (!ppvObject) return E_INVALIDARG;
        IDispatch* object = m_make();
        if (!object) return E_NOTIMPL;  // the class is not built in
        *ppvObject = object;
        return S_OK;
    }

private:
    IDispatch* (*m_make)();
};

struct Class {
    const wchar_t* clsid;  // as registered in CMakeLists.txt
    CFactory* factory;
};

CFactory g_oDictionary(NewDictionary);
CFactory g_oFileSystem(NewFileSystem);
CFactory g_oShell(NewShell);
CFactory g_oRegExp(NewRegExp);

// The class table: one row per class the module hands out.
const Class kClasses[] = {
    {L"{DF8DA1EB-FB21-407B-BD25-DD6F516E214E}", &g_oDictionary},
    {L"{F7D48F39-6D39-4E61-8A5B-2721896A9579}", &g_oFileSystem},
    {L"{4F2F0AB9-8024-463E-89D1-33B83DCC717E}", &g_oShell},
    {L"{83B578EF-373D-4385-BB43-94967E1566EC}", &g_oRegExp},
};

}  // namespace

// The caller stores the wanted class identifier, as text, in *ppv before the
// call. Any other name (the module reached by its bare file name) gets
// nothing: which class it would mean is not clear.
HRESULT DllGetClassObject(REFCLSID, REFIID, LPVOID* ppv) {
    if (!ppv || !*ppv) return CO_E_CLASSSTRING;
    const wchar_t* name = static_cast<const wchar_t*>(*ppv);
    for (const Class& c : kClasses) {
        if (wcscasecmp(name, c.clsid) != 0) continue;
        c.factory->AddRef();
        *ppv = static_cast<IClassFactory*>(c.factory);
        return S_OK;
    }
    return CO_E_CLASSSTRING;
}

HRESULT DllCanUnloadNow() { return S_FALSE; }

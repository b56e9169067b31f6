// Object creation through the component registry: CreateObject by
// programmatic or class identifier, GetObject by "new:" moniker.
#include "library.h"

using namespace vbs;

// Resolves the name to a class identifier, then creates the object through its IDispatch; the
// call's code is the script's error either way.
VBS_HANDLER(CreateObject) {
    const VARIANT* v = arg(dp, 1);
    if (v->vt != VT_BSTR) return E_INVALIDARG;
    const wchar_t* name = text(v);
    CLSID clsid = CLSID_NULL;
    // A leading brace marks a class identifier string; any other name is looked up as a
    // programmatic identifier.
    HRESULT hr = name[0] == L'{' ? CLSIDFromString(name, &clsid) : CLSIDFromProgID(name, &clsid);
    void* obj = nullptr;
    if (hr >= 0) hr = CoCreateInstance(clsid, nullptr, 5, IID_IDispatch, &obj);
    if (hr >= 0) {
        result->vt = VT_DISPATCH;
        result->pdispVal = static_cast<IDispatch*>(obj);
        m_failed_id.clear();
    } else {
        // main's report_activation adds its naming line only when the run's failure code equals
        // m_failed_hr.
        m_failed_id = name;
        m_failed_hr = hr;
    }
    return hr;
}

VBS_HANDLER(GetObject) {
    const VARIANT* v = arg(dp, 1);
    if (v->vt != VT_BSTR) return E_INVALIDARG;
    void* obj = nullptr;
    // A failure here records nothing, so no activation line follows it.
    HRESULT hr = CoGetObject(text(v), nullptr, IID_IDispatch, &obj);
    if (hr >= 0) {
        result->vt = VT_DISPATCH;
        result->pdispVal = static_cast<IDispatch*>(obj);
    }
    return hr;
}

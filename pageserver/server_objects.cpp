// The page objects' common ground, and the three that have no members yet:
// Server (one for the module), Session and Request (one per page).
#include "arbor.h"

HRESULT PageObject::QueryInterface(REFIID, void**) { return E_NOTIMPL; }
HRESULT PageObject::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
HRESULT PageObject::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

ULONG LocalObject::AddRef() { return ++m_refc; }
ULONG LocalObject::Release() {
    ULONG n = --m_refc;
    if (n == 0) delete this;
    return n;
}

ULONG SharedObject::AddRef() { return ++m_refc; }
ULONG SharedObject::Release() {
    ULONG n = --m_refc;
    if (n == 0) delete this;
    return n;
}

HRESULT Server::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID*) {
    return no_member(rgszNames, cNames, __LINE__);
}
HRESULT Server::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT Session::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID*) {
    return no_member(rgszNames, cNames, __LINE__);
}
HRESULT Session::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT Request::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID*) {
    return no_member(rgszNames, cNames, __LINE__);
}
HRESULT Request::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return DISP_E_MEMBERNOTFOUND;
}

// The data-access module: the outline of a Connection/Recordset object model
// with no data source behind it. Open succeeds and does nothing, Execute
// returns a new, empty Recordset, and EOF is always True, so a script
// written for this model runs and sees no rows.
//
// Connections and recordsets belong to the thread of the script that made
// them and count references plainly; the module's single factory may be
// reached from every thread that activates the module and counts atomically.
#pragma once

#include <atomic>

#include "plinth.h"

// Members are matched without regard to case; an unknown name prints the
// member-name notice and fails with DISP_E_MEMBERNOTFOUND.
class Connection : public IDispatch {
public:
    enum : DISPID { DISPID_OPEN = 1, DISPID_EXECUTE = 2 };

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                          DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                   DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                   UINT* puArgErr) override;
    virtual ~Connection() = default;

private:
    ULONG m_refc = 1;
};

class Recordset : public IDispatch {
public:
    enum : DISPID { DISPID_EOF = 1 };

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                          DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                   DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                   UINT* puArgErr) override;
    virtual ~Recordset() = default;

private:
    ULONG m_refc = 1;
};

// Makes a Connection whatever class is asked for. It lives in static storage
// for as long as the module, so a count reaching zero destroys nothing.
class CFactory : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
    HRESULT LockServer(BOOL fLock) override;
    virtual ~CFactory() = default;

private:
    std::atomic<ULONG> m_refc{1};
};

extern CFactory g_oFactory;

// The error record: the run's error state read by the host after a failed
// run, and at the same time the script's Err object.
#pragma once
#include "plinth.h"

class Error : public IDispatch, public EXCEPINFO {
public:
    ULONG m_refc;
    HRESULT m_hr;   // result of the latest late-bound lookup, call or division
    UINT m_an;      // argument-error index passed as puArgErr

    Error();
    virtual ~Error();
    void Clear();

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
};

typedef _com_ptr_t<_com_IIID<Error, &IID_NULL>> _err_ptr_t;

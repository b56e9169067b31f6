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

// Writes the script error that the record's failure code m_hr names, when it
// names one: a zero divisor (11 "Div by 0"), a value of the wrong kind
// (13 "Type mismatch"), a number out of range (6 "Overflow"), Null where a
// value is needed (94 "Invalid use of Null"). False, and the record
// untouched, for any other code.
bool NameValueError(Error& e);

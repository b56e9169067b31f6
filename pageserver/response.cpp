// Response: collects a script page's output. The generated script calls
// WriteBlock(n) for literal block n and Write(v) for each "<%= %>" block;
// a script may call both itself, so arguments are checked.
#include <cwchar>

#include "arbor.h"

HRESULT Response::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) {
    if (cNames && rgszNames && rgszNames[0]) {
        if (wcscasecmp(rgszNames[0], L"WriteBlock") == 0) return *rgDispId = DISPID_WRITEBLOCK, S_OK;
        if (wcscasecmp(rgszNames[0], L"Write") == 0) return *rgDispId = DISPID_WRITE, S_OK;
    }
    return no_member(rgszNames, cNames, __LINE__);
}

HRESULT Response::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams,
                         VARIANT*, EXCEPINFO* pExcepInfo, UINT*) {
    if (dispIdMember != DISPID_WRITEBLOCK && dispIdMember != DISPID_WRITE) return E_FAIL;
    VARIANT* v = arg(pDispParams, 1);
    if (!v) return DISP_E_BADPARAMCOUNT;
    if (dispIdMember == DISPID_WRITE) {
        append_text(resbuf, v);
        return S_OK;
    }
    if (v->vt != VT_I8)
        return refuse(pExcepInfo, HR_TYPEMISMATCH, 13, L"Type mismatch");
    if (v->llVal < 0 || static_cast<unsigned long long>(v->llVal) >= soto.size())
        return refuse(pExcepInfo, HR_BADINDEX, 9, L"Subscript out of range");
    resbuf += soto[static_cast<size_t>(v->llVal)];
    return S_OK;
}

// Connection and Recordset: stateless objects answering a fixed set of members.
#include <cwctype>

#include "ledger.h"

namespace {

struct Member {
    const wchar_t* name;  // lower case
    DISPID id;
};

bool SameName(const wchar_t* a, const wchar_t* lower) {
    for (; *a && *lower; a++, lower++)
        if (static_cast<wchar_t>(towlower(*a)) != *lower) return false;
    return *a == *lower;
}

// Resolves the first name only, as every object of the system does.
template <size_t N>
HRESULT FindMember(const Member (&members)[N], LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId) {
    const wchar_t* name = cNames && rgszNames[0] ? rgszNames[0] : L"";
    for (const Member& m : members) {
        if (SameName(name, m.name)) {
            rgDispId[0] = m.id;
            return S_OK;
        }
    }
    ImplementHere("GetIDsOfNames", "ledger", __LINE__, name);
    return DISP_E_MEMBERNOTFOUND;
}

const Member kConnectionMembers[] = {
    {L"open", Connection::DISPID_OPEN},
    {L"execute", Connection::DISPID_EXECUTE},
};

const Member kRecordsetMembers[] = {
    {L"eof", Recordset::DISPID_EOF},
};

}  // namespace

// ---- Connection ----

HRESULT Connection::QueryInterface(REFIID, void**) { return E_NOTIMPL; }
ULONG Connection::AddRef() { return ++m_refc; }
ULONG Connection::Release() {
    const ULONG n = --m_refc;
    if (n == 0) delete this;
    return n;
}
HRESULT Connection::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
HRESULT Connection::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT Connection::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID,
                                  DISPID* rgDispId) {
    return FindMember(kConnectionMembers, rgszNames, cNames, rgDispId);
}

HRESULT Connection::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS*,
                           VARIANT* pVarResult, EXCEPINFO*, UINT*) {
    switch (dispIdMember) {
        case DISPID_OPEN:  // no data source to reach; the arguments are not read
            return S_OK;
        case DISPID_EXECUTE:
            // The caller owns the result; with nowhere to put it nothing is made.
            if (pVarResult) {
                pVarResult->vt = VT_DISPATCH;
                pVarResult->pdispVal = new Recordset;
            }
            return S_OK;
        default: return DISP_E_MEMBERNOTFOUND;
    }
}

// ---- Recordset ----

HRESULT Recordset::QueryInterface(REFIID, void**) { return E_NOTIMPL; }
ULONG Recordset::AddRef() { return ++m_refc; }
ULONG Recordset::Release() {
    const ULONG n = --m_refc;
    if (n == 0) delete this;
    return n;
}
HRESULT Recordset::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
HRESULT Recordset::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT Recordset::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID,
                                 DISPID* rgDispId) {
    return FindMember(kRecordsetMembers, rgszNames, cNames, rgDispId);
}

HRESULT Recordset::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS*,
                          VARIANT* pVarResult, EXCEPINFO*, UINT*) {
    if (dispIdMember != DISPID_EOF) return DISP_E_MEMBERNOTFOUND;
    if (pVarResult) {  // always at the end: there are no rows
        pVarResult->vt = VT_BOOL;
        pVarResult->boolVal = VARIANT_TRUE;
    }
    return S_OK;
}

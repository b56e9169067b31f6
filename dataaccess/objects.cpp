// Connection and Recordset: stateless objects answering a fixed set of members.
#include "ledger.h"

// ---- Connection ----

const dispatch::Table<Connection>& Connection::members() {
    static const dispatch::Table<Connection> table = {
        dispatch::notice("ledger", __LINE__), DISP_E_MEMBERNOTFOUND, L"ledger",
        {{L"Open", DISPID_OPEN, &Connection::open, {}},
         {L"Execute", DISPID_EXECUTE, &Connection::execute, {}}}};
    return table;
}

// No data source to reach; the arguments are not read.
HRESULT Connection::open(const dispatch::Call&) { return S_OK; }

HRESULT Connection::execute(const dispatch::Call& c) {
    // The caller owns the result; with nowhere to put it nothing is made.
    if (c.result) {
        c.result->vt = VT_DISPATCH;
        c.result->pdispVal = new Recordset;
    }
    return S_OK;
}

// ---- Recordset ----

const dispatch::Table<Recordset>& Recordset::members() {
    static const dispatch::Table<Recordset> table = {
        dispatch::notice("ledger", __LINE__), DISP_E_MEMBERNOTFOUND, L"ledger",
        {{L"EOF", DISPID_EOF, &Recordset::eof, {}}}};
    return table;
}

HRESULT Recordset::eof(const dispatch::Call& c) {
    if (c.result) {  // always at the end: there are no rows
        c.result->vt = VT_BOOL;
        c.result->boolVal = VARIANT_TRUE;
    }
    return S_OK;
}

// The data-access module: the outline of a Connection/Recordset object model
// with no data source behind it. Open succeeds and does nothing, Execute
// returns a new, empty Recordset, and EOF is always True, so a script
// written for this model runs and sees no rows.
//
// Connections and recordsets belong to the thread of the script that made
// them and count references plainly; the module's single factory may be
// reached from every thread that activates the module and counts atomically.
#pragma once

#include "plinth.h"

// Members are matched without regard to case; an unknown name prints the
// member-name notice and fails with DISP_E_MEMBERNOTFOUND.
class Connection : public dispatch::Members<Connection> {
public:
    enum : DISPID { DISPID_OPEN = 1, DISPID_EXECUTE = 2 };
    static const dispatch::Table<Connection>& members();

private:
    HRESULT open(const dispatch::Call& c);
    HRESULT execute(const dispatch::Call& c);
};

class Recordset : public dispatch::Members<Recordset> {
public:
    enum : DISPID { DISPID_EOF = 1 };
    static const dispatch::Table<Recordset>& members();

private:
    HRESULT eof(const dispatch::Call& c);
};

// Makes a Connection whatever class is asked for. It lives in static storage
// for as long as the module.
class CFactory : public dispatch::Factory {
public:
    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
};

extern CFactory g_oFactory;

// The Connection and Recordset objects and the module's factory, called
// directly the way the engine calls them.
#include "ledger.h"

#include <gtest/gtest.h>

#include <string>

#include "helpers.h"

namespace {

HRESULT IdOf(IDispatch* o, const wchar_t* name, DISPID* id) {
    LPOLESTR n = const_cast<LPOLESTR>(name);
    // Resolves a single name with locale 0.
    return o->GetIDsOfNames(IID_NULL, &n, 1, 0, id);
}

// Invokes a member as the engine does (method or get), with the given
// arguments (last first, as they sit in rgvarg).
HRESULT Call(IDispatch* o, DISPID id, VARIANT* result, std::vector<_variant_t> args = {}) {
    // No named arguments. The vector owns the variants for the length of the call.
    DISPPARAMS dp = {args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    // Both flags are passed together, the way the engine calls a member that may be a method or a
    // property. No EXCEPINFO or argument-error slot is given.
    return o->Invoke(id, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &dp, result, nullptr, nullptr);
}

struct MemberCase {
    bool recordset;
    const wchar_t* name;
    HRESULT hr;
    DISPID id;
};

TEST(Ledger, MemberNames) {
    // Names match whole and ignore case, so "opens", "ope" and "" are refused. Connection ids run
    // from 1 to 7 and Recordset ids from 1 to 9. On refusal the id is left at its -99 starting
    // value.
    const MemberCase cases[] = {
        {false, L"open", S_OK, 1},
        {false, L"OPEN", S_OK, 1},
        {false, L"Open", S_OK, 1},
        {false, L"execute", S_OK, 2},
        {false, L"ExEcUtE", S_OK, 2},
        {false, L"close", S_OK, 3},
        {false, L"BeginTrans", S_OK, 4},
        {false, L"COMMITTRANS", S_OK, 5},
        {false, L"rollbacktrans", S_OK, 6},
        {false, L"RecordsAffected", S_OK, 7},
        {false, L"eof", DISP_E_MEMBERNOTFOUND, -99},
        {false, L"Rollback", DISP_E_MEMBERNOTFOUND, -99},
        {false, L"opens", DISP_E_MEMBERNOTFOUND, -99},
        {false, L"ope", DISP_E_MEMBERNOTFOUND, -99},
        {false, L"", DISP_E_MEMBERNOTFOUND, -99},
        {true, L"eof", S_OK, 1},
        {true, L"EOF", S_OK, 1},
        {true, L"Eof", S_OK, 1},
        {true, L"bof", S_OK, 2},
        {true, L"MoveNext", S_OK, 3},
        {true, L"movefirst", S_OK, 4},
        {true, L"Fields", S_OK, 5},
        {true, L"GetRows", S_OK, 6},
        {true, L"Close", S_OK, 7},
        {true, L"RecordCount", S_OK, 8},
        {true, L"RecordsAffected", S_OK, 9},
        {true, L"open", DISP_E_MEMBERNOTFOUND, -99},
        {true, L"MovePrevious", DISP_E_MEMBERNOTFOUND, -99},
        {true, L"Item", DISP_E_MEMBERNOTFOUND, -99},
    };
    Connection conn;
    Recordset rs;
    for (const MemberCase& c : cases) {
        IDispatch* o = c.recordset ? static_cast<IDispatch*>(&rs) : &conn;
        DISPID id = -99;
        EXPECT_EQ(IdOf(o, c.name, &id), c.hr) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
}

TEST(Ledger, UnknownMemberPrintsTheNotice) {
    // StdoutOf captures what the lambda prints. Each unknown name must print one notice line.
    const std::string out = StdoutOf([] {
        Connection conn;
        DISPID id;
        IdOf(&conn, L"Rollback", &id);
        Recordset rs;
        IdOf(&rs, L"MovePrevious", &id);
    });
    const std::string head = "###GetIDsOfNames: Implement here 'ledger' line ";
    // The start of the second line, which is 0 if no newline was printed.
    const size_t second = out.find('\n') + 1;
    EXPECT_EQ(out.rfind(head, 0), 0u) << out;
    EXPECT_NE(out.find(". (Rollback)\n"), std::string::npos) << out;
    // The second notice begins exactly where the second line starts, so the first notice is
    // exactly one line.
    EXPECT_EQ(out.find(head, second), second) << out;
    EXPECT_NE(out.find(". (MovePrevious)\n"), std::string::npos) << out;
}

TEST(Ledger, OnlyTheFirstNameIsResolved) {
    Connection conn;
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"execute"), const_cast<LPOLESTR>(L"whatever")};
    DISPID ids[2] = {-99, -99};
    // Two names are passed and S_OK comes back, but only ids[0] is written.
    EXPECT_EQ(conn.GetIDsOfNames(IID_NULL, names, 2, 0, ids), S_OK);
    EXPECT_EQ(ids[0], 2);
    EXPECT_EQ(ids[1], -99);
}

TEST(Ledger, OpenNamingNoDataSourceIgnoresItsArguments) {
    Connection conn;
    _variant_t result;
    // Arguments sit last first, so "Provider=none" is the connection string and the user and
    // password go unused. Open also succeeds with no arguments and with no result slot.
    EXPECT_EQ(Call(&conn, 1, &result, {_variant_t(L"secret"), _variant_t(L"user"), _variant_t(L"Provider=none")}),
              S_OK);
    EXPECT_EQ(result.vt, VT_EMPTY);
    EXPECT_EQ(Call(&conn, 1, &result), S_OK);
    EXPECT_EQ(Call(&conn, 1, nullptr), S_OK);
}

TEST(Ledger, ExecuteReturnsANewRecordsetThatIsAtItsEnd) {
    Connection conn;
    _variant_t first, second;
    // Execute (id 2) succeeds whatever the SQL, and even with none.
    ASSERT_EQ(Call(&conn, 2, &first, {_variant_t(L"SELECT * FROM nothing")}), S_OK);
    ASSERT_EQ(Call(&conn, 2, &second), S_OK);
    ASSERT_EQ(first.vt, VT_DISPATCH);
    ASSERT_EQ(second.vt, VT_DISPATCH);
    ASSERT_NE(first.pdispVal, nullptr);
    // Each call makes a distinct recordset.
    EXPECT_NE(first.pdispVal, second.pdispVal);

    // Do While Not rs.EOF ... Loop: never entered.
    DISPID eof = -99;
    ASSERT_EQ(IdOf(first.pdispVal, L"EOF", &eof), S_OK);
    int rows = 0;
    // This mirrors the script loop. The ASSERTs fail before rows++ could run, so the loop can only
    // end through the break.
    for (;;) {
        _variant_t atEnd;
        ASSERT_EQ(Call(first.pdispVal, eof, &atEnd), S_OK);
        ASSERT_EQ(atEnd.vt, VT_BOOL);
        ASSERT_EQ(atEnd.boolVal, VARIANT_TRUE);
        if (atEnd.boolVal) break;
        rows++;
    }
    EXPECT_EQ(rows, 0);
    // With nowhere to put a result, nothing is made.
    EXPECT_EQ(Call(&conn, 2, nullptr), S_OK);
}

TEST(Ledger, OtherDispatchIdentifiersAreNotMembers) {
    Connection conn;
    Recordset rs;
    // DISPID_VALUE is probed on Connection only. 8 lies just past Connection's last id and 10 just
    // past Recordset's. A refused call leaves the result VT_EMPTY.
    for (DISPID id : {DISPID_VALUE, DISPID_NEWENUM, DISPID_UNKNOWN, 8, 100}) {
        _variant_t result;
        EXPECT_EQ(Call(&conn, id, &result), DISP_E_MEMBERNOTFOUND) << id;
        EXPECT_EQ(result.vt, VT_EMPTY);
    }
    for (DISPID id : {DISPID_NEWENUM, DISPID_UNKNOWN, 10, 100}) {
        _variant_t result;
        EXPECT_EQ(Call(&rs, id, &result), DISP_E_MEMBERNOTFOUND) << id;
        EXPECT_EQ(result.vt, VT_EMPTY);
    }
}

TEST(Ledger, NoInterfaceQueriesOrTypeInformation) {
    Connection conn;
    Recordset rs;
    for (IDispatch* o : {static_cast<IDispatch*>(&conn), static_cast<IDispatch*>(&rs)}) {
        void* p = nullptr;
        UINT n = 7;
        ITypeInfo* ti = nullptr;
        // Each of the three calls is refused, and the out pointer stays null.
        EXPECT_EQ(o->QueryInterface(IID_IDispatch, &p), E_NOTIMPL);
        EXPECT_EQ(o->GetTypeInfoCount(&n), E_NOTIMPL);
        EXPECT_EQ(o->GetTypeInfo(0, 0, &ti), E_NOTIMPL);
        EXPECT_EQ(p, nullptr);
    }
    void* p = nullptr;
    EXPECT_EQ(g_oFactory.QueryInterface(IID_IClassFactory, &p), E_NOTIMPL);
}

TEST(Ledger, ObjectsAreFreedWithTheirLastReference) {
    IDispatch* conn = new Connection;
    // A new Connection starts with one reference.
    EXPECT_EQ(conn->AddRef(), 2u);
    EXPECT_EQ(conn->Release(), 1u);
    _variant_t rs;
    // The returned recordset's single reference is owned by rs and released when rs goes out of
    // scope.
    ASSERT_EQ(Call(conn, 2, &rs), S_OK);
    EXPECT_EQ(rs.pdispVal->AddRef(), 2u);
    EXPECT_EQ(rs.pdispVal->Release(), 1u);
    EXPECT_EQ(conn->Release(), 0u);  // the recordset lives on without its connection
    _variant_t atEnd;
    // EOF still answers after the connection is freed.
    EXPECT_EQ(Call(rs.pdispVal, 1, &atEnd), S_OK);
}

TEST(Ledger, EveryClassNameYieldsTheOneFactory) {
    // Reads the factory's current count by adding one reference and giving it back.
    const ULONG base = g_oFactory.AddRef() - 1;
    g_oFactory.Release();
    // The class id and the text that *ppv points at are both ignored; every name returns the same
    // static factory with one added reference.
    for (const wchar_t* name : {L"Ledger.Connection", L"{31EB20F2-D07C-4583-AAC8-D20FE7230770}", L"VBScript", L""}) {
        void* p = const_cast<wchar_t*>(name);
        ASSERT_EQ(DllGetClassObject(CLSID_NULL, IID_IClassFactory, &p), S_OK) << name;
        EXPECT_EQ(p, static_cast<IClassFactory*>(&g_oFactory));
        EXPECT_EQ(g_oFactory.Release(), base);  // the caller's reference
    }
    void* p = nullptr;
    // Even IID_IDispatch given as both the class and the interface succeeds.
    EXPECT_EQ(DllGetClassObject(IID_IDispatch, IID_IDispatch, &p), S_OK);
    g_oFactory.Release();
    // The module reports that it cannot unload even after the counts are back at base.
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
}

TEST(Ledger, FactoryMakesConnectionsAndCountsLocks) {
    DISPPARAMS args = {};
    void* obj = &args;  // the library passes its call's arguments here
    ASSERT_EQ(g_oFactory.CreateInstance(nullptr, IID_IDispatch, &obj), S_OK);
    IDispatch* conn = static_cast<IDispatch*>(obj);
    DISPID id = -99;
    EXPECT_EQ(IdOf(conn, L"Execute", &id), S_OK);
    EXPECT_EQ(id, 2);
    // The created Connection holds exactly one reference.
    EXPECT_EQ(conn->Release(), 0u);

    const ULONG base = g_oFactory.AddRef() - 1;
    g_oFactory.Release();
    // LockServer(1) adds one to the factory's count and LockServer(0) removes it, as the AddRef
    // results after each call show.
    EXPECT_EQ(g_oFactory.LockServer(1), S_OK);
    EXPECT_EQ(g_oFactory.AddRef(), base + 2);
    g_oFactory.Release();
    EXPECT_EQ(g_oFactory.LockServer(0), S_OK);
    EXPECT_EQ(g_oFactory.AddRef(), base + 1);
    g_oFactory.Release();
}

}  // namespace

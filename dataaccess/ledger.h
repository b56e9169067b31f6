// The data-access module: Connection, Recordset and its Fields.
//
// A Connection opened with a connection string that names a database
// (connection_string.h) takes a session from the pool of that data source
// and gives it back on Close or when the script lets go of it (its last
// Release), so a page that leaves its connection open returns it when the
// page ends. Opened with no data source it stays the outline: Execute gives
// an empty record set whose EOF is True.
//
// Execute reads every row of the statement into the Recordset it returns;
// the record set needs neither the connection nor the session after that.
//
// Connections, record sets and fields belong to the thread of the script
// that made them and count references plainly; the pools they reach are
// shared by every thread (pool.h). The module's single factory may be
// reached from every thread that activates the module and counts atomically.
#pragma once

#include <memory>

#include "connection_string.h"
#include "plinth.h"
#include "pool.h"
#include "session.h"

// Members are matched without regard to case; an unknown name prints the
// member-name notice and fails with DISP_E_MEMBERNOTFOUND.
class Connection : public dispatch::Members<Connection> {
public:
    enum : DISPID {
        DISPID_OPEN = 1,
        DISPID_EXECUTE = 2,
        DISPID_CLOSE = 3,
        DISPID_BEGINTRANS = 4,
        DISPID_COMMITTRANS = 5,
        DISPID_ROLLBACKTRANS = 6,
        DISPID_RECORDSAFFECTED = 7,
    };
    static const dispatch::Table<Connection>& members();
    ~Connection() override;

private:
    HRESULT open(const dispatch::Call& c);
    HRESULT execute(const dispatch::Call& c);
    HRESULT close(const dispatch::Call& c);
    HRESULT begin_trans(const dispatch::Call& c);
    HRESULT commit_trans(const dispatch::Call& c);
    HRESULT rollback_trans(const dispatch::Call& c);
    HRESULT records_affected(const dispatch::Call& c);

    // Gives the session back to its pool; the connection has no data source after.
    void release_session();
    // Runs a statement on the session; a database failure becomes the
    // script error with the database's message.
    HRESULT run(const dispatch::Call& c, const std::string& sql, const std::vector<Parameter>& params,
                Rows* rows);
    HRESULT transaction_step(const dispatch::Call& c, const char* sql);
    HRESULT database_error(const dispatch::Call& c, const std::wstring& message);

    DataSource m_source;
    std::shared_ptr<Pool> m_pool;
    std::unique_ptr<Session> m_session;
    bool m_closed = false;  // closed after being opened on a data source
    long long m_affected = 0;
};

class Recordset : public dispatch::Members<Recordset> {
public:
    enum : DISPID {
        DISPID_EOF = 1,
        DISPID_BOF = 2,
        DISPID_MOVENEXT = 3,
        DISPID_MOVEFIRST = 4,
        DISPID_FIELDS = 5,
        DISPID_GETROWS = 6,
        DISPID_CLOSE = 7,
        DISPID_RECORDCOUNT = 8,
        DISPID_RECORDSAFFECTED = 9,
    };
    static const dispatch::Table<Recordset>& members();

    // With no rows: the outline's record set, at its end.
    Recordset() = default;
    explicit Recordset(std::shared_ptr<const Rows> rows) : m_rows(std::move(rows)) {}

    // For Fields and Field: the column count, a column's name, and the value
    // of a column in the current row (an error when there is none).
    size_t column_count() const { return m_rows ? m_rows->names.size() : 0; }
    const std::wstring& column_name(size_t i) const { return m_rows->names[i]; }
    // The column that a name or a position (from 0) selects.
    HRESULT find_column(const dispatch::Call& c, const VARIANT* which, size_t* column);
    HRESULT give_value(const dispatch::Call& c, size_t column);
    HRESULT check_open(const dispatch::Call& c);

private:
    HRESULT eof(const dispatch::Call& c);
    HRESULT bof(const dispatch::Call& c);
    HRESULT move_next(const dispatch::Call& c);
    HRESULT move_first(const dispatch::Call& c);
    HRESULT fields(const dispatch::Call& c);
    HRESULT get_rows(const dispatch::Call& c);
    HRESULT close(const dispatch::Call& c);
    HRESULT record_count(const dispatch::Call& c);
    HRESULT records_affected(const dispatch::Call& c);
    HRESULT value(const dispatch::Call& c);

    size_t row_count() const { return m_rows ? m_rows->values.size() : 0; }

    std::shared_ptr<const Rows> m_rows;
    size_t m_at = 0;  // the current row; row_count() at the end
    bool m_closed = false;
};

// rs.Fields: Count, Item(name or position) and For Each over its fields.
class Fields : public dispatch::Members<Fields> {
public:
    enum : DISPID { DISPID_COUNT = 1 };
    static const dispatch::Table<Fields>& members();
    explicit Fields(Recordset* rs);
    ~Fields() override;

private:
    HRESULT count(const dispatch::Call& c);
    HRESULT item(const dispatch::Call& c);
    HRESULT enumerate(const dispatch::Call& c);

    Recordset* m_rs;
};

// One column of a record set: its Name, and its Value (the default member)
// in the record set's current row.
class Field : public dispatch::Members<Field> {
public:
    enum : DISPID { DISPID_NAME = 1 };
    static const dispatch::Table<Field>& members();
    Field(Recordset* rs, size_t column);
    ~Field() override;

private:
    HRESULT name(const dispatch::Call& c);
    HRESULT value(const dispatch::Call& c);

    Recordset* m_rs;
    size_t m_column;
};

// Makes a Connection whatever class is asked for. It lives in static storage
// for as long as the module.
class CFactory : public dispatch::Factory {
public:
    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
};

extern CFactory g_oFactory;

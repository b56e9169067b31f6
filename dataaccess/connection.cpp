// Connection: Open, Execute, Close and transactions over a pooled session.
#include <unistd.h>

#include <climits>
#include <new>

#include "ledger.h"
#include "values.h"

namespace {

std::string current_folder() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

// An argument as text, or false when it has none.
bool text_of(const VARIANT* v, std::wstring* out) {
    if (!v) return false;
    _variant_t s;
    if (FAILED(VariantChangeType(&s, v, 0, VT_BSTR))) return false;
    out->assign(BstrText(s.bstrVal), SysStringLen(s.bstrVal));
    return true;
}

}  // namespace

const dispatch::Table<Connection>& Connection::members() {
    using dispatch::kAny;
    using dispatch::takes;
    static const dispatch::Table<Connection> table = {
        dispatch::notice("ledger", __LINE__), DISP_E_MEMBERNOTFOUND, L"ledger",
        {{L"Open", DISPID_OPEN, &Connection::open, {}},
         {L"Execute", DISPID_EXECUTE, &Connection::execute, {}},
         {L"Close", DISPID_CLOSE, &Connection::close, {}},
         {L"BeginTrans", DISPID_BEGINTRANS, &Connection::begin_trans, {}},
         {L"CommitTrans", DISPID_COMMITTRANS, &Connection::commit_trans, {}},
         {L"RollbackTrans", DISPID_ROLLBACKTRANS, &Connection::rollback_trans, {}},
         {L"RecordsAffected", DISPID_RECORDSAFFECTED, &Connection::records_affected, {}}}};
    return table;
}

Connection::~Connection() { release_session(); }

void Connection::release_session() {
    if (m_session) m_pool->give_back(std::move(m_session));
    m_pool.reset();
    m_source = DataSource();
}

HRESULT Connection::database_error(const dispatch::Call& c, const std::wstring& message) {
    return LedgerFail(c, kDatabaseError, m_source.hide_secret(message));
}

// Open connectionString: a string that names no data source (or none at
// all, or a value that is no text) leaves the outline.
HRESULT Connection::open(const dispatch::Call& c) {
    release_session();
    m_closed = false;
    std::wstring text;
    if (!text_of(c.arg(1), &text)) return S_OK;
    DataSource source;
    std::wstring error;
    if (!ParseConnectionString(text, current_folder(), &source, &error))
        return LedgerFail(c, kBadConnectionString, error);
    if (source.driver == DataSource::Driver::none) return S_OK;
    std::shared_ptr<Pool> pool = Pool::of(source);
    std::unique_ptr<Session> session = pool->take(&error);
    if (!session) return LedgerFail(c, kDatabaseError, source.hide_secret(error));
    m_source = std::move(source);
    m_pool = std::move(pool);
    m_session = std::move(session);
    return S_OK;
}

HRESULT Connection::run(const dispatch::Call& c, const std::string& sql, const std::vector<Parameter>& params,
                        Rows* rows) {
    Failure failure;
    if (m_session->execute(sql, params, rows, &failure)) return S_OK;
    return LedgerFail(c, failure.code, m_source.hide_secret(failure.message));
}

// Execute(sql, param1, param2, ...): the parameters fill the '?'
// placeholders in order.
HRESULT Connection::execute(const dispatch::Call& c) {
    if (m_closed) return LedgerFail(c, kObjectClosed, L"The connection is closed");
    if (!m_session) {
        // No data source: whatever is asked, a record set at its end.
        if (c.result) c.give_object(new Recordset);
        return S_OK;
    }
    std::wstring sql;
    if (c.count() < 1) return DISP_E_BADPARAMCOUNT;
    if (!text_of(c.arg(1), &sql)) return LedgerFail(c, kBadParameter, L"The statement is not text");
    try {
        std::vector<Parameter> params(c.count() - 1);
        for (UINT n = 2; n <= c.count(); ++n) {
            std::wstring why;
            if (!ReadParameter(c.arg(n), &params[n - 2], &why))
                return LedgerFail(c, kBadParameter,
                                  L"Parameter " + std::to_wstring(n - 1) + L" cannot be bound: it is " + why);
        }
        auto rows = std::make_shared<Rows>();
        HRESULT hr = run(c, Utf8Of(sql), params, rows.get());
        if (FAILED(hr)) return hr;
        m_affected = rows->affected;
        c.give_object(new Recordset(std::move(rows)));
        return S_OK;
    } catch (const std::bad_alloc&) {
        // More rows than memory or the thread's cap allow.
        return E_OUTOFMEMORY;
    }
}

HRESULT Connection::close(const dispatch::Call&) {
    if (m_session) m_closed = true;
    release_session();
    return S_OK;
}

HRESULT Connection::transaction_step(const dispatch::Call& c, const char* sql) {
    Rows ignored;
    return run(c, sql, {}, &ignored);
}

// The transaction members do nothing on the outline, as Open does.
HRESULT Connection::begin_trans(const dispatch::Call& c) {
    if (m_closed) return LedgerFail(c, kObjectClosed, L"The connection is closed");
    if (!m_session) return S_OK;
    if (m_session->in_transaction()) return LedgerFail(c, kTransactionState, L"A transaction is already open");
    HRESULT hr = transaction_step(c, "BEGIN");
    if (SUCCEEDED(hr)) c.give(_variant_t(1LL));  // the nesting level, as scripts expect
    return hr;
}

HRESULT Connection::commit_trans(const dispatch::Call& c) {
    if (m_closed) return LedgerFail(c, kObjectClosed, L"The connection is closed");
    if (!m_session) return S_OK;
    if (!m_session->in_transaction()) return LedgerFail(c, kTransactionState, L"No transaction is open");
    if (m_session->transaction_failed()) {
        // Committing would silently undo the work: say so instead.
        transaction_step(c, "ROLLBACK");
        return LedgerFail(c, kTransactionState,
                          L"A statement of the transaction failed, so it was rolled back instead of committed");
    }
    return transaction_step(c, "COMMIT");
}

HRESULT Connection::rollback_trans(const dispatch::Call& c) {
    if (m_closed) return LedgerFail(c, kObjectClosed, L"The connection is closed");
    if (!m_session) return S_OK;
    if (!m_session->in_transaction()) return LedgerFail(c, kTransactionState, L"No transaction is open");
    return transaction_step(c, "ROLLBACK");
}

HRESULT Connection::records_affected(const dispatch::Call& c) {
    c.give(_variant_t(m_affected));
    return S_OK;
}

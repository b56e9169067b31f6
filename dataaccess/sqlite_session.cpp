// The SQLite driver: a database file shared by the page workers, each with
// a session of its own. Write-ahead logging lets readers go on while one
// writer writes, and a busy timeout makes a writer wait for another instead
// of failing at once.
#include <sqlite3.h>
#include <strings.h>

#include <cstring>

#include "placeholders.h"
#include "session.h"
#include "values.h"

namespace {

// How long, in milliseconds, a statement waits on a database locked by another connection before
// it fails with SQLITE_BUSY.
const int kBusyMilliseconds = 5000;

// SQLite's last error on this connection is UTF-8; WideOf turns any malformed byte into U+FFFD
// instead of failing.
std::wstring message_of(sqlite3* db) {
    const char* m = sqlite3_errmsg(db);
    return WideOf(m, strlen(m));
}

// The search ignores case and matches anywhere in the declared type, so "boolean" matches BOOL and
// "DATETIME" matches both DATE and TIME. A null declaration gives false.
bool declared(const char* decl, const char* word) { return decl && strcasestr(decl, word); }

// A column's value in the script's kinds. SQLite stores few types, so the
// declared type of the column tells Booleans and dates apart.
_variant_t value_of(sqlite3_stmt* st, int i) {
    // Null for an expression column. Its integers then stay numbers and its text stays text.
    const char* decl = sqlite3_column_decltype(st, i);
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: {
        long long n = sqlite3_column_int64(st, i);
        // Any nonzero value is True: a 2 stored in a BOOLEAN column reads as True.
        if (declared(decl, "BOOL")) return _variant_t(n != 0);
        return _variant_t(n);
    }
    case SQLITE_FLOAT:
        return _variant_t(sqlite3_column_double(st, i));
    case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        const size_t len = static_cast<size_t>(sqlite3_column_bytes(st, i));
        DATE d;
        // A text holding a NUL byte is kept as text, since ReadDateText would see only the part
        // before the NUL.
        if ((declared(decl, "DATE") || declared(decl, "TIME")) && strlen(text) == len && ReadDateText(text, &d)) {
            _variant_t v;
            v.vt = VT_DATE;
            v.date = d;
            return v;
        }
        return TextValue(text, len);
    }
    case SQLITE_BLOB:
        return ByteArray(static_cast<const unsigned char*>(sqlite3_column_blob(st, i)),
                         static_cast<size_t>(sqlite3_column_bytes(st, i)));
    default:
        _variant_t v;
        v.vt = VT_NULL;
        return v;
    }
}

// Placeholders are numbered from 1. The result is SQLite's code, and execute treats anything but
// SQLITE_OK as a failure.
int bind(sqlite3_stmt* st, int i, const Parameter& p) {
    switch (p.kind) {
    case Parameter::Kind::null: return sqlite3_bind_null(st, i);
    case Parameter::Kind::integer: return sqlite3_bind_int64(st, i, p.integer);
    case Parameter::Kind::real: return sqlite3_bind_double(st, i, p.real);
    case Parameter::Kind::boolean: return sqlite3_bind_int(st, i, p.boolean ? 1 : 0);
    case Parameter::Kind::date: {
        // SQLITE_TRANSIENT makes SQLite copy the text, because the local string dies when bind
        // returns.
        const std::string text = DateText(p.real);
        return sqlite3_bind_text(st, i, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    case Parameter::Kind::text:
        // SQLITE_STATIC does not copy, so p.text must outlive the statement. It does, since
        // execute finalizes each statement before returning.
        return sqlite3_bind_text64(st, i, p.text.data(), p.text.size(), SQLITE_STATIC, SQLITE_UTF8);
    case Parameter::Kind::bytes:
        return sqlite3_bind_blob64(st, i, p.text.data(), p.text.size(), SQLITE_STATIC);
    }
    // A kind not handled above reports SQLITE_MISUSE, which fails the statement.
    return SQLITE_MISUSE;
}

class SQLiteSession : public Session {
public:
    explicit SQLiteSession(sqlite3* db) : m_db(db) {}
    ~SQLiteSession() override { sqlite3_close_v2(m_db); }

    bool execute(const std::string& sql, const std::vector<Parameter>& params, Rows* out,
                 Failure* failure) override {
        *out = Rows();
        // The change in this counter over the call sums the rows written by every statement in the
        // text. If it goes from 10 to 15, affected is 5.
        const sqlite3_int64 changes_before = sqlite3_total_changes64(m_db);
        const char* at = sql.c_str();
        const char* end = at + sql.size();
        bool first = true;
        while (at < end) {
            sqlite3_stmt* st = nullptr;
            const char* tail = nullptr;
            // Prepares only the first statement from at onward; tail points just past it, so the
            // loop walks a text such as "INSERT ...; SELECT ..." one statement at a time.
            if (sqlite3_prepare_v2(m_db, at, static_cast<int>(end - at), &st, &tail) != SQLITE_OK) {
                failure->message = message_of(m_db);
                return false;
            }
            at = tail;
            if (!st) continue;  // only blanks or a comment
            // Parameters belong to the first real statement. If any are given, a second statement
            // fails before it runs.
            if (!first && !params.empty()) {
                sqlite3_finalize(st);
                failure->code = kBadParameter;
                failure->message = L"Parameters can be given to one statement only";
                return false;
            }
            const size_t wanted = static_cast<size_t>(sqlite3_bind_parameter_count(st));
            // Given "SELECT ?, ?" with one parameter, wanted is 2 and given is 1, so the call
            // fails before anything is bound.
            if (wanted != (first ? params.size() : 0)) {
                sqlite3_finalize(st);
                failure->code = kBadParameter;
                failure->message = PlaceholderCountMessage(wanted, first ? params.size() : 0);
                return false;
            }
            first = false;
            bool ok = true;
            for (size_t i = 0; ok && i < params.size(); ++i)
                ok = bind(st, static_cast<int>(i + 1), params[i]) == SQLITE_OK;
            if (ok) ok = read_rows(st, out);
            // A failing statement stops the rest of the text, but statements that already ran keep
            // their effects.
            if (!ok) {
                failure->message = message_of(m_db);
                sqlite3_finalize(st);
                return false;
            }
            sqlite3_finalize(st);
        }
        out->affected = sqlite3_total_changes64(m_db) - changes_before;
        return true;
    }

    // Autocommit is off only between a BEGIN and its COMMIT or ROLLBACK.
    bool in_transaction() override { return !sqlite3_get_autocommit(m_db); }
    bool usable() override { return true; }

private:
    // Steps through the statement; the rows of the last statement that gives
    // any columns are kept.
    bool read_rows(sqlite3_stmt* st, Rows* out) {
        const int columns = sqlite3_column_count(st);
        // A statement without columns, such as UPDATE, leaves alone the rows and names kept from
        // an earlier statement.
        if (columns > 0) {
            out->returns_rows = true;
            // Clearing here means that for "SELECT 1; SELECT 2" only the second row is returned.
            out->names.clear();
            out->values.clear();
            for (int i = 0; i < columns; ++i) {
                const char* name = sqlite3_column_name(st, i);
                out->names.push_back(name ? WideOf(name, strlen(name)) : std::wstring());
            }
        }
        for (;;) {
            int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) return true;
            // Any other code fails the call, including SQLITE_BUSY once the timeout has passed.
            // Rows read before it stay in out.
            if (rc != SQLITE_ROW) return false;
            std::vector<_variant_t> row;
            row.reserve(static_cast<size_t>(columns));
            for (int i = 0; i < columns; ++i) row.push_back(value_of(st, i));
            out->values.push_back(std::move(row));
        }
    }

    sqlite3* m_db;
};

}  // namespace

std::unique_ptr<Session> OpenSQLite(const DataSource& source, std::wstring* error) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(source.path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        *error = db ? message_of(db) : WideOf(sqlite3_errstr(rc), strlen(sqlite3_errstr(rc)));
        // A failed open can still return a handle, and it must be closed. Closing a null handle
        // does nothing.
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    // A file that cannot switch (read-only, in memory) keeps its own journal.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    return std::unique_ptr<Session>(new SQLiteSession(db));
}


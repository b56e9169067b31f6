// The PostgreSQL driver, over the client library. Sessions speak UTF-8 and
// read dates in ISO form whatever the server's defaults are. Parameters are
// sent apart from the statement, typed where the type is known (integers,
// doubles, Booleans, dates, bytes) and left for the server to infer for text,
// so that a string can fill a column of any type.
#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>

#include "placeholders.h"
#include "session.h"
#include "values.h"

namespace {

// Type identifiers of the server's built-in types.
enum : Oid {
    // value_of converts result columns by these identifiers, and run_with sends them as the types
    // of parameters.
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
    kFloat8 = 701, kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700,
};

// The connect timeout in seconds, as text, added only when the connection string sets none.
const char kConnectSeconds[] = "10";

// A message of the client library, on one line.
std::wstring one_line(const char* m) {
    // Trailing newlines and spaces are dropped, then each inner newline with the indentation after
    // it becomes one space: "ERROR: x\n  DETAIL: y\n" gives "ERROR: x DETAIL: y".
    std::string s = m ? m : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    for (size_t at = s.find('\n'); at != std::string::npos; at = s.find('\n', at)) {
        size_t end = at + 1;
        while (end < s.size() && (s[end] == '\t' || s[end] == ' ')) ++end;
        s.replace(at, end - at, " ");
    }
    return WideOf(s.data(), s.size());
}

// A default _variant_t is VT_EMPTY; a database NULL is returned as VT_NULL instead.
_variant_t null_value() {
    _variant_t v;
    v.vt = VT_NULL;
    return v;
}

// Results arrive in text format, because run_with and PQexec ask for no binary columns, so each
// value is parsed from its text by the column's type; types not listed come back as text.
_variant_t value_of(const PGresult* r, int row, int col) {
    if (PQgetisnull(r, row, col)) return null_value();
    const char* text = PQgetvalue(r, row, col);
    const size_t len = static_cast<size_t>(PQgetlength(r, row, col));
    switch (PQftype(r, col)) {
    case kInt2: case kInt4: case kInt8: case kOid:
        return _variant_t(std::strtoll(text, nullptr, 10));
    case kFloat4: case kFloat8: case kNumeric:
        // numeric is read as a double, so digits past a double's precision are lost.
        return _variant_t(std::strtod(text, nullptr));
    case kBool:
        // The text form of a boolean is 't' or 'f'.
        return _variant_t(text[0] == 't');
    case kDate: case kTime: case kTimestamp: case kTimestampTz: {
        DATE d;
        // infinity and dates before year 100 stay text
        if (!ReadDateText(text, &d)) break;
        _variant_t v;
        v.vt = VT_DATE;
        v.date = d;
        return v;
    }
    case kBytea: {
        size_t n = 0;
        // The escaped text is decoded into a buffer the library allocates; a null return is
        // treated as out of memory.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &n);
        if (!bytes) throw std::bad_alloc();
        // The buffer is freed on every way out, including an exception thrown by ByteArray.
        struct Free {
            unsigned char* p;
            ~Free() { PQfreemem(p); }
        } hold{bytes};
        return ByteArray(bytes, n);
    }
    default:
        break;
    }
    // Types not converted above, and dates ReadDateText refuses, are returned as text of their
    // given byte length.
    return TextValue(text, len);
}

class PostgresSession : public Session {
public:
    explicit PostgresSession(PGconn* conn) : m_conn(conn) {}
    ~PostgresSession() override { PQfinish(m_conn); }

    bool execute(const std::string& sql, const std::vector<Parameter>& params, Rows* out,
                 Failure* failure) override {
        *out = Rows();
        PGresult* r = nullptr;
        if (params.empty()) {
            // Several statements may run at once; the result is the last one's.
            size_t count = 0;
            // Only the count is wanted here: the numbered text is discarded and the original
            // statement goes to the server, since PQexec takes no parameters.
            NumberPlaceholders(sql, &count);
            if (count) {
                failure->code = kBadParameter;
                failure->message = PlaceholderCountMessage(count, 0);
                return false;
            }
            r = PQexec(m_conn, sql.c_str());
        } else {
            // by_hand is the highest $n written in the text: "a=$1 OR b=$2" with two parameters
            // has count 0 and by_hand 2, so it passes; when the text has any '?', only the '?' are
            // counted.
            size_t count = 0, by_hand = 0;
            const std::string numbered = NumberPlaceholders(sql, &count, &by_hand);
            // Text numbered by hand ($1, $2) counts up to its highest number.
            const size_t wanted = count ? count : by_hand;
            if (wanted != params.size()) {
                failure->code = kBadParameter;
                failure->message = PlaceholderCountMessage(wanted, params.size());
                return false;
            }
            r = run_with(numbered, params);
        }
        // A null result means the library could not send the statement or ran out of memory; the
        // connection's own message is reported.
        if (!r) {
            failure->message = one_line(PQerrorMessage(m_conn));
            return false;
        }
        // The result is cleared on every return, including an exception thrown by value_of.
        struct Clear {
            PGresult* r;
            ~Clear() { PQclear(r); }
        } hold{r};
        switch (PQresultStatus(r)) {
        case PGRES_TUPLES_OK: {
            out->returns_rows = true;
            const int columns = PQnfields(r), rows = PQntuples(r);
            for (int c = 0; c < columns; ++c) {
                const char* name = PQfname(r, c);
                out->names.push_back(WideOf(name, strlen(name)));
            }
            out->values.reserve(static_cast<size_t>(rows));
            for (int i = 0; i < rows; ++i) {
                std::vector<_variant_t> row;
                row.reserve(static_cast<size_t>(columns));
                for (int c = 0; c < columns; ++c) row.push_back(value_of(r, i, c));
                out->values.push_back(std::move(row));
            }
            // PQcmdTuples gives the row count of a SELECT as text; where a command has no count it
            // gives an empty string, which strtoll reads as 0.
            out->affected = std::strtoll(PQcmdTuples(r), nullptr, 10);
            return true;
        }
        case PGRES_COMMAND_OK:
        // An empty statement succeeds with no rows and affected 0.
        case PGRES_EMPTY_QUERY:
            out->affected = std::strtoll(PQcmdTuples(r), nullptr, 10);
            return true;
        default: {
            // Only the primary message is kept, without severity or detail; the full message is
            // the fallback when that field is missing.
            const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
            failure->message = one_line(primary ? primary : PQresultErrorMessage(r));
            return false;
        }
        }
    }

    // Any state but idle counts as a transaction, so an active or broken connection is also
    // treated as holding one.
    bool in_transaction() override { return PQtransactionStatus(m_conn) != PQTRANS_IDLE; }
    bool transaction_failed() override { return PQtransactionStatus(m_conn) == PQTRANS_INERROR; }
    bool usable() override { return PQstatus(m_conn) == CONNECTION_OK; }

private:
    // texts owns the strings that values points into, so it must outlive the call; a null entry in
    // values sends SQL NULL, and a type of 0 leaves the type for the server to infer.
    PGresult* run_with(const std::string& sql, const std::vector<Parameter>& params) {
        const size_t n = params.size();
        std::vector<std::string> texts(n);
        std::vector<const char*> values(n);
        std::vector<Oid> types(n, 0);
        std::vector<int> lengths(n, 0), formats(n, 0);
        for (size_t i = 0; i < n; ++i) {
            const Parameter& p = params[i];
            switch (p.kind) {
            case Parameter::Kind::null:
                break;
            case Parameter::Kind::integer:
                texts[i] = std::to_string(p.integer), types[i] = kInt8;
                break;
            case Parameter::Kind::real: {
                char buf[40];
                // %.17g gives enough digits for the text to read back to the same double: 0.1
                // prints as 0.10000000000000001.
                snprintf(buf, sizeof buf, "%.17g", p.real);
                texts[i] = buf, types[i] = kFloat8;
                break;
            }
            case Parameter::Kind::boolean:
                texts[i] = p.boolean ? "t" : "f", types[i] = kBool;
                break;
            case Parameter::Kind::date:
                // A date goes as a timestamp without time zone, written by DateText.
                texts[i] = DateText(p.real), types[i] = kTimestamp;
                break;
            case Parameter::Kind::text:
                texts[i] = p.text;
                break;
            case Parameter::Kind::bytes:
                // Sent as the bytes themselves, not as escaped text.
                types[i] = kBytea, formats[i] = 1, lengths[i] = static_cast<int>(p.text.size());
                break;
            }
            // Bytes point straight into p.text with their length and binary format; the library
            // ignores lengths for parameters in text format.
            if (p.kind == Parameter::Kind::bytes) values[i] = p.text.data();
            else if (p.kind != Parameter::Kind::null) values[i] = texts[i].c_str();
        }
        // The last argument asks for every result column in text format, which value_of relies on.
        return PQexecParams(m_conn, sql.c_str(), static_cast<int>(n), types.data(), values.data(), lengths.data(),
                            formats.data(), 0);
    }

    PGconn* m_conn;
};

}  // namespace

std::unique_ptr<Session> OpenPostgres(const DataSource& source, std::wstring* error) {
    // The connection string's settings come first; a URI among them is
    // expanded in place. The settings after them hold for every session.
    std::vector<const char*> keys, values;
    // The pointers stay valid only while source's settings are alive and unchanged, which holds
    // for the connect call below.
    for (const auto& s : source.settings) {
        keys.push_back(s.first.c_str());
        values.push_back(s.second.c_str());
    }
    bool timeout_given = false;
    // The timeout is added only when no setting names connect_timeout, so a caller's own value
    // stays.
    for (const auto& s : source.settings) timeout_given = timeout_given || s.first == "connect_timeout";
    if (!timeout_given) {
        keys.push_back("connect_timeout");
        values.push_back(kConnectSeconds);
    }
    keys.push_back("client_encoding");
    values.push_back("UTF8");
    keys.push_back("options");
    values.push_back("-c DateStyle=ISO,YMD -c IntervalStyle=postgres");
    // Both arrays end with a null entry, which marks their end for the library.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // Only a URI is expanded: a database name holding '=' stays a name.
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), source.uri ? 1 : 0);
    // A failed connection still returns a connection object in a bad state, and it must be freed
    // with PQfinish even then.
    if (!conn) {
        *error = L"out of memory";
        return nullptr;
    }
    if (PQstatus(conn) != CONNECTION_OK) {
        *error = one_line(PQerrorMessage(conn));
        PQfinish(conn);
        return nullptr;
    }
    return std::unique_ptr<Session>(new PostgresSession(conn));
}

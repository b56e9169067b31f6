// A session with a database: what a driver offers the Connection object.
// A session is used by one thread at a time; the pool hands it from one to
// the next.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "connection_string.h"
#include "errors.h"
#include "parameters.h"
#include "plinth.h"

// The rows of one statement, read whole: a record set holds no cursor into
// the database, so its session goes back to the pool as soon as the page
// closes the connection, and the rows stay readable after that.
struct Rows {
    bool returns_rows = false;          // the statement gives rows (maybe none)
    std::vector<std::wstring> names;    // the column names, in order
    std::vector<std::vector<_variant_t>> values;  // one vector per row
    long long affected = 0;             // rows changed by the statement
};

// Why a statement or a session failed: the database's own message, or a
// mismatch between the placeholders and the parameters given.
struct Failure {
    LedgerError code = kDatabaseError;
    std::wstring message;
};

class Session {
public:
    virtual ~Session() = default;

    // Runs the statement with its parameters bound to the '?' placeholders
    // (by the database, never spliced into the text). Without parameters the
    // text may hold several statements separated by ';', and the rows are
    // those of the last that gives rows. False with the reason.
    virtual bool execute(const std::string& sql, const std::vector<Parameter>& params, Rows* out,
                         Failure* failure) = 0;
    // A transaction is open (BEGIN without COMMIT or ROLLBACK).
    virtual bool in_transaction() = 0;
    // The open transaction has failed and can only be rolled back (the
    // server refuses every statement in it until then).
    virtual bool transaction_failed() { return false; }
    // The session can still be used: a lost link to a server is not.
    virtual bool usable() = 0;
};

// The drivers. Each gives a new session, or null with the database's message.
std::unique_ptr<Session> OpenSQLite(const DataSource& source, std::wstring* error);
std::unique_ptr<Session> OpenPostgres(const DataSource& source, std::wstring* error);

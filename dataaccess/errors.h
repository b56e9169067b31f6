// The data-access module's script errors. Each is a number the script reads
// in Err.Number, with the source "Ledger" and a description; a failure of the
// database itself carries the database's own message as its description.
#pragma once

#include <string>

#include "plinth.h"

enum LedgerError : WORD {
    kDatabaseError = 3000,     // the database refused: its own message
    kBadParameter = 3001,      // a value that cannot be bound, or a wrong count
    kTransactionState = 3219,  // CommitTrans without BeginTrans, or BeginTrans twice
    kNoCurrentRow = 3021,      // a field read at EOF
    kNoSuchField = 3265,       // no field of that name or position
    kReadOnly = 3251,          // a field assigned to: rows change through statements
    kObjectClosed = 3704,      // a closed connection or record set
    kBadConnectionString = 3706,  // a driver this module does not know, or a malformed string
};

// Fails a call with one of the errors above.
HRESULT LedgerFail(const dispatch::Call& c, LedgerError code, const std::wstring& text);

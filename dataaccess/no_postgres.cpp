// The PostgreSQL driver when the module was built without the client library.
#include "session.h"

std::unique_ptr<Session> OpenPostgres(const DataSource&, std::wstring* error) {
    *error = L"This build of the data-access module has no PostgreSQL driver (the client library was missing)";
    return nullptr;
}

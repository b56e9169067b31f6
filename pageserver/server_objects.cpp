// The three page objects that have no members yet: Server (one for the
// module), Session and Request (one per page).
#include "arbor.h"

const dispatch::Table<Server>& Server::members() {
    static const dispatch::Table<Server> table = {
        dispatch::notice("ARBOR", __LINE__), DISP_E_MEMBERNOTFOUND, L"Arbor", {}};
    return table;
}

const dispatch::Table<Session>& Session::members() {
    static const dispatch::Table<Session> table = {
        dispatch::notice("ARBOR", __LINE__), DISP_E_MEMBERNOTFOUND, L"Arbor", {}};
    return table;
}

const dispatch::Table<Request>& Request::members() {
    static const dispatch::Table<Request> table = {
        dispatch::notice("ARBOR", __LINE__), DISP_E_MEMBERNOTFOUND, L"Arbor", {}};
    return table;
}

// Client: the WebSocket connection as its script sees it. Send(v) sends the
// text of v as one text frame; whether the peer got it is not reported.
#include <sys/socket.h>

#include "arbor.h"

const dispatch::Table<Client>& Client::members() {
    static const dispatch::Table<Client> table = {
        dispatch::fail(E_FAIL), E_FAIL, L"Arbor",
        {{L"Send", DISPID_SEND, &Client::send, dispatch::takes(dispatch::kAny)}}};
    return table;
}

HRESULT Client::send(const dispatch::Call& c) {
    std::wstring text;
    append_text(text, c.arg(1));
    std::string bytes = utf8(text);
    ws_send(m_sock, bytes.data(), bytes.size(), MSG_NOSIGNAL, nullptr, WS_OP_TEXT);
    return S_OK;
}

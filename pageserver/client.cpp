// Client: the WebSocket connection as its script sees it. Send(v) sends the
// text of v as one text frame; whether the peer got it is not reported.
// Broadcast(v) sends it to every open connection of the same script, this
// one included, so that connections can reach each other (a chat).
#include <utility>

#include "arbor.h"

Client::Client(int sock, std::string script)
    : m_sock(sock), m_script(std::move(script)), m_peer(std::make_shared<Peer>(sock)) {
    peers_join(m_script, m_peer);
}

Client::~Client() { leave(); }

void Client::leave() {
    peers_leave(m_script, m_peer.get());
    m_peer->close();
}

const dispatch::Table<Client>& Client::members() {
    static const dispatch::Table<Client> table = {
        dispatch::fail(E_FAIL), E_FAIL, L"Arbor",
        {{L"Send", DISPID_SEND, &Client::send, dispatch::takes(dispatch::kAny)},
         {L"Broadcast", DISPID_BROADCAST, &Client::broadcast, dispatch::takes(dispatch::kAny)}}};
    return table;
}

HRESULT Client::send(const dispatch::Call& c) {
    std::wstring text;
    append_text(text, c.arg(1));
    m_peer->send_text(utf8(text));
    return S_OK;
}

HRESULT Client::broadcast(const dispatch::Call& c) {
    std::wstring text;
    append_text(text, c.arg(1));
    c.give(_variant_t(static_cast<long long>(peers_send(m_script, utf8(text)))));
    return S_OK;
}

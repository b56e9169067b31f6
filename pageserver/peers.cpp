// The open connections of every WebSocket script, so that one connection
// can send to all the others of its script (Client.Broadcast).
//
// A connection belongs to the worker thread that accepted it, but a
// broadcast runs on the sender's thread. Two rules make that safe: a Peer
// sends on a duplicate of the socket that it owns, so its descriptor stays
// its own until the Peer is closed, whatever the transport does with the
// original; and every send to one connection, its own Client.Send
// included, holds that Peer's lock, so frames of two threads never
// interleave. The registry's lock is never held while sending: a slow
// connection delays only the broadcaster, never a join or a leave.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "arbor.h"

Peer::Peer(int sock) : m_fd(fcntl(sock, F_DUPFD_CLOEXEC, 0)) {}

Peer::~Peer() { close(); }

bool Peer::send_text(const std::string& utf8) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_fd < 0) return false;
    return ws_send(m_fd, utf8.data(), utf8.size(), MSG_NOSIGNAL, nullptr, WS_OP_TEXT) >= 0;
}

void Peer::close() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

namespace {

using PeerList = std::vector<std::shared_ptr<Peer>>;

std::mutex g_lock;
std::map<std::string, PeerList> g_peers;  // guarded by g_lock; no list is empty

}  // namespace

void peers_join(const std::string& script, const std::shared_ptr<Peer>& peer) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_peers[script].push_back(peer);
}

void peers_leave(const std::string& script, const Peer* peer) {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_peers.find(script);
    if (it == g_peers.end()) return;
    PeerList& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [peer](const std::shared_ptr<Peer>& p) { return p.get() == peer; }),
               list.end());
    if (list.empty()) g_peers.erase(it);
}

int peers_send(const std::string& script, const std::string& utf8) {
    PeerList list;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        auto it = g_peers.find(script);
        if (it != g_peers.end()) list = it->second;
    }
    int reached = 0;
    for (const std::shared_ptr<Peer>& peer : list) reached += peer->send_text(utf8);
    return reached;
}

void peers_clear() {
    std::map<std::string, PeerList> all;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        all.swap(g_peers);
    }
    for (auto& entry : all)
        for (const std::shared_ptr<Peer>& peer : entry.second) peer->close();
}

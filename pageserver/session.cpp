// Sessions: values kept for one visitor across pages. A visitor is known by
// the session cookie, which holds 128 random bits from the operating
// system, so an id cannot be guessed; an id the server did not hand out (or
// one whose session ended) is never taken up, so a visitor cannot be given
// a session id chosen by someone else.
//
// A session is made when a page first uses Session, ends when it has been
// idle for its Timeout (minutes, 20 unless the page changes it) or is
// abandoned, and at most kMaxSessions live at once: the one idle longest
// gives way to a new one. Its values follow Application's rule: plain
// values only. Pages of one visitor may run at once on different threads;
// the values are guarded by their Contents object's lock, the store by its
// own.
#include <sys/random.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "arbor.h"

namespace {

const size_t kMaxSessions = 10000;

// The cap in force: kMaxSessions, or ARBOR_MAX_SESSIONS from the
// environment (read once, when the first session is made).
size_t max_sessions() {
    static const size_t cap = [] {
        const char* text = getenv("ARBOR_MAX_SESSIONS");
        char* end = nullptr;
        long n = text && *text ? strtol(text, &end, 10) : 0;
        return n > 0 && *end == 0 && n <= 10000000 ? static_cast<size_t>(n) : kMaxSessions;
    }();
    return cap;
}
const int kDefaultMinutes = 20;
const long long kMaxMinutes = 1440;
const size_t kIdBytes = 16;

long long now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// 128 bits from the system as 32 hex digits; false when the system has none
// to give.
bool random_id(std::string& id) {
    unsigned char bytes[kIdBytes];
    size_t have = 0;
    while (have < sizeof bytes) {
        ssize_t n = getrandom(bytes + have, sizeof bytes - have, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Without getrandom the device gives the same bits.
            FILE* f = fopen("/dev/urandom", "rb");
            if (!f) return false;
            size_t got = fread(bytes + have, 1, sizeof bytes - have, f);
            fclose(f);
            if (got != sizeof bytes - have) return false;
            have = sizeof bytes;
            break;
        }
        have += static_cast<size_t>(n);
    }
    static const char hex[] = "0123456789abcdef";
    id.clear();
    for (unsigned char b : bytes) {
        id += hex[b >> 4];
        id += hex[b & 15];
    }
    return true;
}

bool well_formed(const std::string& id) {
    if (id.size() != 2 * kIdBytes) return false;
    for (char ch : id)
        if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return false;
    return true;
}

}  // namespace

struct SessionEntry {
    std::string id;
    Contents* values = new Contents;  // one reference, this entry's
    std::atomic<long long> last_used{0};  // steady milliseconds: for the idle limit
    std::atomic<unsigned long long> turn{0};  // order of last use: for the cap, without ties
    std::atomic<int> minutes{kDefaultMinutes};

    void touch();

    ~SessionEntry() { values->Release(); }
    bool expired(long long now) const { return now - last_used.load() > minutes.load() * 60000LL; }
};

namespace {

std::atomic<unsigned long long> g_turns{0};

}  // namespace

void SessionEntry::touch() {
    last_used = now_ms();
    turn = ++g_turns;
}

namespace {

std::mutex g_store_lock;
std::unordered_map<std::string, std::shared_ptr<SessionEntry>> g_store;  // guarded by g_store_lock

// The session of an id, or null when there is none (or it expired).
std::shared_ptr<SessionEntry> find_session(const std::string& id) {
    if (!well_formed(id)) return nullptr;
    std::shared_ptr<SessionEntry> gone;  // released after the lock
    std::lock_guard<std::mutex> hold(g_store_lock);
    auto at = g_store.find(id);
    if (at == g_store.end()) return nullptr;
    long long now = now_ms();
    if (at->second->expired(now)) {
        gone = std::move(at->second);
        g_store.erase(at);
        return nullptr;
    }
    at->second->touch();
    return at->second;
}

// A new session in the store: expired ones are dropped first, then, when
// the store is still full, the one idle longest.
std::shared_ptr<SessionEntry> new_session() {
    auto entry = std::make_shared<SessionEntry>();
    if (!random_id(entry->id)) return nullptr;
    entry->touch();
    std::vector<std::shared_ptr<SessionEntry>> gone;  // released after the lock
    std::lock_guard<std::mutex> hold(g_store_lock);
    if (g_store.size() >= max_sessions()) {
        long long now = now_ms();
        for (auto it = g_store.begin(); it != g_store.end();) {
            if (it->second->expired(now)) {
                gone.push_back(std::move(it->second));
                it = g_store.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (g_store.size() >= max_sessions()) {
        auto oldest = g_store.begin();
        for (auto it = g_store.begin(); it != g_store.end(); ++it)
            if (it->second->turn < oldest->second->turn) oldest = it;
        gone.push_back(std::move(oldest->second));
        g_store.erase(oldest);
    }
    g_store[entry->id] = entry;
    return entry;
}

void drop_session(const std::string& id) {
    std::shared_ptr<SessionEntry> gone;
    std::lock_guard<std::mutex> hold(g_store_lock);
    auto at = g_store.find(id);
    if (at == g_store.end()) return;
    gone = std::move(at->second);
    g_store.erase(at);
}

}  // namespace

const char Session::kCookie[] = "arbor_session";

Session::~Session() = default;

const dispatch::Table<Session>& Session::members() {
    static const dispatch::Table<Session> table = {
        dispatch::notice("ARBOR", __LINE__), DISP_E_MEMBERNOTFOUND, L"Arbor",
        {{L"Contents", DISPID_CONTENTS, &Session::contents, {}},
         {L"SessionID", DISPID_SESSIONID, &Session::session_id, {}},
         {L"Timeout", DISPID_TIMEOUT, &Session::timeout, {}},
         {L"Abandon", DISPID_ABANDON, &Session::abandon, {}},
         {nullptr, DISPID_VALUE, &Session::value, {}}}};
    return table;
}

SessionEntry* Session::entry() {
    if (!m_entry) m_entry = find_session(m_cookie_id);
    if (!m_entry) {
        m_entry = new_session();
        m_new = true;
    }
    return m_entry.get();
}

namespace {

// A session could not be made: the system gave no random bits.
HRESULT no_session(const dispatch::Call& c) {
    return refuse(c.error, E_FAIL, 70, L"No session: the system gives no random numbers");
}

}  // namespace

HRESULT Session::value(const dispatch::Call& c) {
    if (!entry()) return no_session(c);
    return m_entry->values->Invoke(DISPID_VALUE, IID_NULL, 0, c.flags, c.params, c.result, c.error,
                                   nullptr);
}

HRESULT Session::contents(const dispatch::Call& c) {
    if (!entry()) return no_session(c);
    if (c.count() > 0)
        return m_entry->values->Invoke(DISPID_VALUE, IID_NULL, 0, c.flags, c.params, c.result,
                                       c.error, nullptr);
    m_entry->values->AddRef();
    c.give_object(m_entry->values);
    return S_OK;
}

HRESULT Session::session_id(const dispatch::Call& c) {
    if (!entry()) return no_session(c);
    c.give(_variant_t(request_data::decode_utf8(m_entry->id).c_str()));
    return S_OK;
}

HRESULT Session::timeout(const dispatch::Call& c) {
    if (!entry()) return no_session(c);
    if (!c.put()) {
        c.give(_variant_t(static_cast<long long>(m_entry->minutes.load())));
        return S_OK;
    }
    if (c.count() < 1) return DISP_E_BADPARAMCOUNT;
    _variant_t minutes;
    HRESULT hr = VariantChangeType(&minutes, c.arg(c.count()), 0, VT_I8);
    if (FAILED(hr)) return hr;
    if (minutes.llVal < 1 || minutes.llVal > kMaxMinutes)
        return refuse(c.error, static_cast<HRESULT>(0x800A0005u), 5,
                      L"A session's timeout is from 1 to 1440 minutes");
    m_entry->minutes = static_cast<int>(minutes.llVal);
    return S_OK;
}

HRESULT Session::abandon(const dispatch::Call&) {
    // The values stay readable until the page ends.
    m_abandoned = true;
    return S_OK;
}

std::string Session::cookie_header() const {
    if (!m_new || !m_entry || m_abandoned) return std::string();
    return std::string("set-cookie: ") + kCookie + "=" + m_entry->id +
           "; Path=/; HttpOnly; SameSite=Lax\r\n";
}

void Session::finish() {
    if (!m_entry) return;
    if (m_abandoned) drop_session(m_entry->id);
    else m_entry->touch();  // idle from the end of the page
}

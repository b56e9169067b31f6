// Pools of sessions, one per data source.
#include "pool.h"

#include <chrono>

namespace {

// The pools by data source, and their lock. Never destroyed: a thread may
// still take or give back a session while the process ends.
std::mutex& pools_lock() {
    static auto* lock = new std::mutex;
    return *lock;
}

std::map<std::string, std::shared_ptr<Pool>>& pools() {
    static auto* all = new std::map<std::string, std::shared_ptr<Pool>>;
    return *all;
}

// When the process ends, idle sessions are closed, so that a database file
// is left whole, without its write-ahead log beside it.
struct CloseAtExit {
    ~CloseAtExit() {
        std::lock_guard<std::mutex> hold(pools_lock());
        for (auto& p : pools()) p.second->close_idle();
    }
} g_close_at_exit;

}  // namespace

std::shared_ptr<Pool> Pool::of(const DataSource& source) {
    if (!source.pooled()) return std::make_shared<Pool>(source);
    std::lock_guard<std::mutex> hold(pools_lock());
    std::shared_ptr<Pool>& p = pools()[source.key()];
    if (!p) p = std::make_shared<Pool>(source);
    return p;
}

Pool::Pool(const DataSource& source) : m_source(source) {}

Pool::~Pool() = default;

std::unique_ptr<Session> Pool::open_session(std::wstring* error) {
    switch (m_source.driver) {
    case DataSource::Driver::sqlite: return OpenSQLite(m_source, error);
    case DataSource::Driver::postgres: return OpenPostgres(m_source, error);
    case DataSource::Driver::none: break;
    }
    *error = L"No data source";
    return nullptr;
}

std::unique_ptr<Session> Pool::take(std::wstring* error) {
    const std::thread::id me = std::this_thread::get_id();
    std::unique_lock<std::mutex> hold(m_lock);
    const int size = m_source.pooled() ? m_source.pool_size : 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitSeconds);
    for (;;) {
        while (!m_idle.empty()) {
            std::unique_ptr<Session> s = std::move(m_idle.back());
            m_idle.pop_back();
            if (s->usable()) {
                ++m_held[me];
                return s;
            }
            // Lost its server while idle: closed, and its place freed.
            --m_open;
            hold.unlock();
            s.reset();
            hold.lock();
        }
        if (m_open < size) break;
        auto held = m_held.find(me);
        if (held != m_held.end() && held->second >= size) {
            *error = L"This script already holds all " + std::to_wstring(size) +
                     L" connections of the data source's pool";
            return nullptr;
        }
        if (m_returned.wait_until(hold, deadline) == std::cv_status::timeout && m_idle.empty() &&
            m_open >= size) {
            *error = L"No connection of the data source's pool came free within " + std::to_wstring(kWaitSeconds) +
                     L" seconds (" + std::to_wstring(size) + L" are in use)";
            return nullptr;
        }
    }
    // A place is kept while the session opens, outside the lock: opening may
    // take a network round trip.
    ++m_open;
    ++m_held[me];
    hold.unlock();
    std::unique_ptr<Session> s = open_session(error);
    if (!s) {
        hold.lock();
        --m_open;
        if (--m_held[me] == 0) m_held.erase(me);
        m_returned.notify_one();
    }
    return s;
}

void Pool::give_back(std::unique_ptr<Session> session) {
    // A transaction left open is undone; a session that cannot roll back,
    // or has lost its server, is closed rather than handed to the next page.
    bool keep = session && m_source.pooled();
    if (keep && session->in_transaction()) {
        Rows ignored;
        Failure failure;
        keep = session->execute("ROLLBACK", {}, &ignored, &failure) && !session->in_transaction();
    }
    if (keep) keep = session->usable();
    if (!keep) session.reset();
    const std::thread::id me = std::this_thread::get_id();
    std::lock_guard<std::mutex> hold(m_lock);
    auto held = m_held.find(me);
    if (held != m_held.end() && --held->second == 0) m_held.erase(held);
    if (keep) m_idle.push_back(std::move(session));
    else --m_open;
    m_returned.notify_one();
}

void Pool::close_idle() {
    std::vector<std::unique_ptr<Session>> idle;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        idle.swap(m_idle);
        m_open -= static_cast<int>(idle.size());
    }
}

int Pool::open_count() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_open;
}

int Pool::idle_count() {
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<int>(m_idle.size());
}

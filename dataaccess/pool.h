// Sessions shared by every Connection that names the same data source, so
// that a page opening its connection costs no new database session.
//
// A pool opens at most pool_size sessions. Taking one gives an idle session
// when there is one, opens a new one while fewer are open, and otherwise
// waits until another thread gives one back (or fails after kWaitSeconds).
// A thread that already holds every session of the pool is refused at once
// instead of waiting for itself. A session given back with a transaction
// open is rolled back first; one that cannot be used any more is closed.
//
// Pools live until the process ends; the registry of pools and each pool
// are guarded by their own lock, so any page worker may take and give back.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "connection_string.h"
#include "session.h"

class Pool {
public:
    static constexpr int kWaitSeconds = 30;

    // The pool of the data source, made on first use. A source that is not
    // pooled (a database in memory) gets a pool of its own every time.
    static std::shared_ptr<Pool> of(const DataSource& source);

    explicit Pool(const DataSource& source);
    ~Pool();

    // A session for the calling thread, or null with the message.
    std::unique_ptr<Session> take(std::wstring* error);
    // Gives back a session taken from this pool (null: the taker lost it).
    void give_back(std::unique_ptr<Session> session);

    // Closes the idle sessions.
    void close_idle();

    // What the pool holds now: sessions open (idle or taken) and idle.
    int open_count();
    int idle_count();

private:
    std::unique_ptr<Session> open_session(std::wstring* error);

    const DataSource m_source;
    std::mutex m_lock;
    std::condition_variable m_returned;
    std::vector<std::unique_ptr<Session>> m_idle;
    int m_open = 0;  // idle, taken, and being opened
    std::map<std::thread::id, int> m_held;  // sessions taken, per thread
};

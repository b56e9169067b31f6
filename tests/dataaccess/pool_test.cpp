// The pool of sessions shared by connections to one data source, from many
// threads at once the way the page workers use it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ledger.h"

namespace {

// Calls a member of an object by its identifier; the script error's text,
// or "" when it succeeded.
std::wstring Call(IDispatch* o, DISPID id, std::vector<_variant_t> args = {}, VARIANT* result = nullptr) {
    // Lets callers list arguments in script order.
    std::vector<_variant_t> rev(args.rbegin(), args.rend());  // last first, as the engine passes them
    DISPPARAMS dp = {rev.data(), nullptr, static_cast<UINT>(rev.size()), 0};
    EXCEPINFO e = {};
    _variant_t ignored;
    HRESULT hr = o->Invoke(id, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &dp,
                           result ? result : &ignored, &e, nullptr);
    // The script error's text is the EXCEPINFO description. A failure that carries no description
    // gives "failed".
    std::wstring text = SUCCEEDED(hr) ? L"" : e.bstrDescription ? e.bstrDescription : L"failed";
    // SysFreeString ignores null, so these calls are fine when nothing was filled in.
    SysFreeString(e.bstrSource);
    SysFreeString(e.bstrDescription);
    return text;
}

class Pooling : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ledger_pool_XXXXXX";
        // mkdtemp replaces the X's, making a fresh folder for each test.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override {
        // Removes the database and any write-ahead-log and shared-memory files SQLite left behind.
        // Files that do not exist simply fail to unlink.
        for (const char* f : {"/p.db", "/p.db-wal", "/p.db-shm"}) unlink((m_dir + f).c_str());
        rmdir(m_dir.c_str());
    }
    // The pool size is part of the source's key, so the same size must be used to land in the same
    // pool.
    std::wstring source(int size) {
        return L"Driver=SQLite;Database=" + std::wstring(m_dir.begin(), m_dir.end()) + L"/p.db;Pool Size=" +
               std::to_wstring(size);
    }
    std::shared_ptr<Pool> pool_of(int size) {
        DataSource s;
        std::wstring error;
        EXPECT_TRUE(ParseConnectionString(source(size), "/", &s, &error));
        // Pool::of finds the pool for this source, the same one the connections below use, as the
        // counts compared in these tests show.
        return Pool::of(s);
    }
    std::string m_dir;
};

TEST_F(Pooling, ManyThreadsShareABoundedPool) {
    const int kThreads = 40, kRounds = 10, kSize = 4;
    {
        Connection* setup = new Connection;
        ASSERT_EQ(Call(setup, Connection::DISPID_OPEN, {_variant_t(source(kSize).c_str())}), L"");
        // The table is created once, before any thread runs.
        ASSERT_EQ(Call(setup, Connection::DISPID_EXECUTE, {_variant_t(L"CREATE TABLE hit (worker INTEGER, round INTEGER)")}), L"");
        setup->Release();
    }
    std::shared_ptr<Pool> pool = pool_of(kSize);
    std::atomic<int> failures{0}, most_open{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied so each thread keeps its own worker number.
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                // As a page does: open, write, read, and let go, with or without Close.
                Connection* conn = new Connection;
                std::wstring e = Call(conn, Connection::DISPID_OPEN, {_variant_t(source(kSize).c_str())});
                if (e.empty())
                    e = Call(conn, Connection::DISPID_EXECUTE,
                             {_variant_t(L"INSERT INTO hit VALUES (?, ?)"), _variant_t(t), _variant_t(r)});
                _variant_t rs;
                if (e.empty())
                    e = Call(conn, Connection::DISPID_EXECUTE,
                             {_variant_t(L"SELECT COUNT(*) FROM hit WHERE worker = ?"), _variant_t(t)}, &rs);
                _variant_t n;
                // DISPID_VALUE with 0 reads the recordset's first field, the count.
                if (e.empty()) e = Call(rs.pdispVal, DISPID_VALUE, {_variant_t(0)}, &n);
                // After round r's insert this worker has r+1 rows; in round 0 that is 1.
                if (e.empty() && n.llVal != r + 1) e = L"rows of this worker: " + std::to_wstring(n.llVal);
                int open = pool->open_count();
                // Raises most_open to the largest count seen. On failure compare_exchange_weak
                // reloads m, and the loop stops once m is at least open.
                for (int m = most_open; open > m && !most_open.compare_exchange_weak(m, open);) {
                }
                // Odd rounds Close before Release and even rounds only Release; both paths must
                // give the session back.
                if (r % 2) Call(conn, Connection::DISPID_CLOSE);
                conn->Release();
                if (!e.empty()) {
                    ADD_FAILURE() << std::string(e.begin(), e.end());
                    ++failures;
                    // A failing thread skips its remaining rounds.
                    return;
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_LE(most_open, kSize);
    EXPECT_GE(most_open, 1);
    // Once every connection is released, each open session must be idle.
    EXPECT_EQ(pool->idle_count(), pool->open_count());

    Connection* check = new Connection;
    _variant_t rs, n;
    ASSERT_EQ(Call(check, Connection::DISPID_OPEN, {_variant_t(source(kSize).c_str())}), L"");
    ASSERT_EQ(Call(check, Connection::DISPID_EXECUTE, {_variant_t(L"SELECT COUNT(*) FROM hit")}, &rs), L"");
    ASSERT_EQ(Call(rs.pdispVal, DISPID_VALUE, {_variant_t(0)}, &n), L"");
    // 40 threads times 10 rounds gives 400 rows.
    EXPECT_EQ(n.llVal, kThreads * kRounds);
    check->Release();
}

TEST_F(Pooling, SessionsAreReusedNotReopened) {
    std::shared_ptr<Pool> pool = pool_of(3);
    for (int i = 0; i < 5; ++i) {
        Connection* conn = new Connection;
        ASSERT_EQ(Call(conn, Connection::DISPID_OPEN, {_variant_t(source(3).c_str())}), L"");
        // After the first round the Open reuses the idle session, so one session stays open, and
        // it is in use.
        EXPECT_EQ(pool->open_count(), 1);
        EXPECT_EQ(pool->idle_count(), 0);
        conn->Release();
        EXPECT_EQ(pool->idle_count(), 1);
    }
}

TEST_F(Pooling, AThreadHoldingTheWholePoolIsRefusedAtOnce) {
    std::vector<Connection*> held;
    for (int i = 0; i < 2; ++i) {
        held.push_back(new Connection);
        ASSERT_EQ(Call(held.back(), Connection::DISPID_OPEN, {_variant_t(source(2).c_str())}), L"");
    }
    Connection* one_more = new Connection;
    // The same thread asking for a third session is refused at once instead of waiting on itself.
    EXPECT_EQ(Call(one_more, Connection::DISPID_OPEN, {_variant_t(source(2).c_str())}),
              L"This script already holds all 2 connections of the data source's pool");
    // Another thread waits instead, and gets the session given back.
    std::wstring other;
    std::thread waiter([&] {
        Connection* c = new Connection;
        other = Call(c, Connection::DISPID_OPEN, {_variant_t(source(2).c_str())});
        c->Release();
    });
    while (pool_of(2)->open_count() < 2) usleep(1000);
    // Gives the waiter time to start waiting before a session is given back.
    usleep(20000);
    held.back()->Release();
    held.pop_back();
    waiter.join();
    EXPECT_EQ(other, L"");
    for (Connection* c : held) c->Release();
    one_more->Release();
    // The waiter reused the returned session instead of opening a third.
    EXPECT_EQ(pool_of(2)->open_count(), 2);
}

TEST_F(Pooling, ADatabaseInMemoryIsNeverShared) {
    Connection* a = new Connection;
    Connection* b = new Connection;
    // Each connection to :memory: gets a database of its own.
    const _variant_t memory(L"Driver=SQLite;Database=:memory:");
    ASSERT_EQ(Call(a, Connection::DISPID_OPEN, {memory}), L"");
    ASSERT_EQ(Call(a, Connection::DISPID_EXECUTE, {_variant_t(L"CREATE TABLE only_a (n INTEGER)")}), L"");
    a->Release();
    ASSERT_EQ(Call(b, Connection::DISPID_OPEN, {memory}), L"");
    // The expected text is SQLite's own error message.
    EXPECT_EQ(Call(b, Connection::DISPID_EXECUTE, {_variant_t(L"SELECT * FROM only_a")}), L"no such table: only_a");
    b->Release();
}

}  // namespace

// Connection strings read into the data source they name.
#include "connection_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Driver = DataSource::Driver;

// The PostgreSQL settings as one line: keyword=value|keyword=value...
std::string settings_of(const DataSource& s) {
    // The separator goes in only before the second and later entries, so empty settings give "".
    // Entries are joined in stored order, and the expected strings below keep repeated keys such
    // as user=u|user=v.
    std::string out;
    for (const auto& kv : s.settings) out += (out.empty() ? "" : "|") + kv.first + "=" + kv.second;
    return out;
}

// One connection string and what it must yield. where is compared with the settings for PostgreSQL
// and with path for every other driver, including none.
struct Case {
    const wchar_t* text;
    Driver driver;
    const char* where;  // SQLite: the path; PostgreSQL: the settings
    int pool;
};

TEST(ConnectionString, NamesItsDataSource) {
    // A string naming no known driver or Provider yields Driver::none with an empty path. A pool
    // size of 10 is given when none is set. A relative SQLite path is joined onto "/srv/site". In
    // "we;ird""s.db" the doubled quote stands for one quote and the ';' stays inside the value. In
    // {p;w}}d} the doubled brace stands for one brace, giving p;w}d. URL forms are kept whole as
    // dbname.
    const Case cases[] = {
        // No data source: the outline.
        {L"", Driver::none, "", 10},
        {L"Provider=none", Driver::none, "", 10},
        {L"any connection text", Driver::none, "", 10},
        {L"Provider=x;;junk;", Driver::none, "", 10},
        {L"Driver=none", Driver::none, "", 10},
        {L"Driver={None};Database=x.db;junk", Driver::none, "", 10},
        // SQLite, relative to the folder given, or absolute.
        {L"Driver=SQLite;Database=guestbook.db", Driver::sqlite, "/srv/site/guestbook.db", 10},
        {L"driver={sqlite};  DATABASE = /var/db/a b.db ;", Driver::sqlite, "/var/db/a b.db", 10},
        {L"Database=data/x.db", Driver::sqlite, "/srv/site/data/x.db", 10},
        {L"Driver=SQLite3;Data Source=\"we;ird\"\"s.db\"", Driver::sqlite, "/srv/site/we;ird\"s.db", 10},
        {L"Driver=SQLite;Database=:memory:", Driver::sqlite, ":memory:", 10},
        {L"Driver=SQLite;Database=x.db;Pool Size=3", Driver::sqlite, "/srv/site/x.db", 3},
        // PostgreSQL, with the client library's keywords.
        {L"Driver=PostgreSQL;Host=db1;Port=5433;Database=site;User=web;Password={p;w}}d}",
         Driver::postgres, "host=db1|port=5433|dbname=site|user=web|password=p;w}d", 10},
        {L"Driver=Postgres;Server=/tmp/s;UID=u;PWD=x;User ID=v;SSLMode=require;Connect Timeout=3;PoolSize=40",
         Driver::postgres, "host=/tmp/s|user=u|password=x|user=v|sslmode=require|connect_timeout=3", 40},
        {L"postgresql://web:pw@db1:5432/site?sslmode=disable", Driver::postgres,
         "dbname=postgresql://web:pw@db1:5432/site?sslmode=disable", 10},
        {L"  POSTGRES://db1/site", Driver::postgres, "dbname=POSTGRES://db1/site", 10},
    };
    for (const Case& c : cases) {
        DataSource s;
        std::wstring error;
        // ASSERT stops the test at the first string that is refused, so later rows are only
        // checked once every earlier one parses.
        ASSERT_TRUE(ParseConnectionString(c.text, "/srv/site", &s, &error)) << c.text;
        EXPECT_EQ(s.driver, c.driver) << c.text;
        EXPECT_EQ(c.driver == Driver::postgres ? settings_of(s) : s.path, c.where) << c.text;
        EXPECT_EQ(s.pool_size, c.pool) << c.text;
    }
}

struct Refused {
    const wchar_t* text;
    const wchar_t* message;
};

TEST(ConnectionString, RefusesWhatItCannotReadNamingKeysOnly) {
    // Each message names the key but never its value, and the messages must match exactly.
    const Refused cases[] = {
        {L"Driver=MySQL;Database=x", L"Unknown driver 'MySQL'"},
        {L"Driver=SQLite", L"The connection string names no database file"},
        {L"Driver=SQLite;Database=x.db;Host=h", L"Unknown key 'Host' for the SQLite driver"},
        {L"Driver=PostgreSQL;Pasword=hunter22", L"Unknown key 'Pasword' for the PostgreSQL driver"},
        {L"Driver=PostgreSQL;hunter22", L"A part of the connection string has no '='"},
        {L"Driver=PostgreSQL;Password={hunter22", L"The value of 'Password' in the connection string is not closed"},
        {L"Driver=PostgreSQL;Password=\"hunter22\"x", L"The value of 'Password' in the connection string is followed by text"},
        {L"Driver=SQLite;Database=x;Pool Size=0", L"'Pool Size' must be a whole number from 1 to 100"},
        {L"Driver=SQLite;Database=x;Pool Size=101", L"'Pool Size' must be a whole number from 1 to 100"},
        {L"Driver=SQLite;Database=x;Pool Size=4x", L"'Pool Size' must be a whole number from 1 to 100"},
    };
    for (const Refused& c : cases) {
        DataSource s;
        std::wstring error;
        EXPECT_FALSE(ParseConnectionString(c.text, "/srv", &s, &error)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
        // Every password in the table contains "hunter", so this checks that no part of a value
        // leaks into the message.
        EXPECT_EQ(error.find(L"hunter"), std::wstring::npos) << c.text;
    }
}

TEST(ConnectionString, SamePoolForTheSameSourceOnly) {
    // Returns the key even when parsing fails; the failure is still reported by the EXPECT.
    auto key = [](const wchar_t* text, const char* cwd) {
        DataSource s;
        std::wstring error;
        EXPECT_TRUE(ParseConnectionString(text, cwd, &s, &error)) << text;
        return s.key();
    };
    // No Driver key reads as SQLite, and the same absolute file reached from two folders gives one
    // key.
    EXPECT_EQ(key(L"Driver=SQLite;Database=a.db", "/x"), key(L"database=/x/a.db", "/y"));
    // A relative path is resolved before keying, so different folders give different keys.
    EXPECT_NE(key(L"Driver=SQLite;Database=a.db", "/x"), key(L"Driver=SQLite;Database=a.db", "/y"));
    // The pool size is part of the key.
    EXPECT_NE(key(L"Database=a.db", "/x"), key(L"Database=a.db;Pool Size=2", "/x"));
    // The password is part of the key, so different credentials never share sessions.
    EXPECT_NE(key(L"Driver=PostgreSQL;User=a;Password=one", "/"), key(L"Driver=PostgreSQL;User=a;Password=two", "/"));
}

// hide_secret replaces each occurrence of the password with eight asterisks, whatever the
// password's length, and this works for the URL form too. A three-letter password is left showing.
// With no password the message is unchanged.
TEST(ConnectionString, HidesThePasswordInMessages) {
    struct {
        const wchar_t* text;
        const wchar_t* message;
        const wchar_t* shown;
    } cases[] = {
        {L"Driver=PostgreSQL;Password=s3cret!", L"bad s3cret! and s3cret!.", L"bad ******** and ********."},
        {L"postgresql://u:s3cret!@h/d", L"at u:s3cret!@h", L"at u:********@h"},
        {L"Driver=PostgreSQL;Password=abc", L"abc is short", L"abc is short"},
        {L"Driver=PostgreSQL;User=u", L"no password", L"no password"},
    };
    for (const auto& c : cases) {
        DataSource s;
        std::wstring error;
        ASSERT_TRUE(ParseConnectionString(c.text, "/", &s, &error));
        EXPECT_EQ(s.hide_secret(c.message), c.shown) << c.text;
    }
}

}  // namespace

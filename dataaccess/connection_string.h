// What a connection string names: the driver, where the data lives, and the
// size of the pool of sessions shared by every Connection that names the
// same data source.
//
//   Driver=SQLite;Database=guestbook.db
//   Driver=PostgreSQL;Host=db1;Port=5432;Database=site;User=web;Password=...
//   postgresql://web:...@db1:5432/site
//
// Parts are Key=Value pairs separated by ';'. Keys are matched without
// regard to case and to spaces inside them ("User ID" is "UserID"); a value
// may be written in braces, {a;b}, or in double quotes, "a;b", to hold a ';'
// ("}}" and "\"\"" inside stand for one). A string without a Driver key but
// with a Database names SQLite, the embedded default. A string with neither,
// or with Driver=none (or no string at all), names no data source: the
// connection is the outline whose Execute gives an empty record set.
//
// Messages about a malformed string name keys, never values, so a password
// cannot leak through them.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct DataSource {
    enum class Driver { none, sqlite, postgres };
    static constexpr int kDefaultPoolSize = 10;
    static constexpr int kMaxPoolSize = 100;

    Driver driver = Driver::none;
    // SQLite: the database file as an absolute path, or ":memory:".
    std::string path;
    // PostgreSQL: the client library's keywords and their values, in order.
    std::vector<std::pair<std::string, std::string>> settings;
    // PostgreSQL: the one setting is a URI, to be expanded by the client library.
    bool uri = false;
    // The password as written, only to keep it out of messages.
    std::string secret;
    int pool_size = kDefaultPoolSize;

    // A database in memory lives and dies with its one session, so it is
    // never shared through a pool.
    bool pooled() const { return !(driver == Driver::sqlite && path == ":memory:"); }
    // Identifies the pool: equal for strings that name the same data source
    // with the same settings.
    std::string key() const;
    // The text with every occurrence of the password replaced by asterisks
    // (a password shorter than 4 characters is left alone: replacing it
    // would mangle ordinary words).
    std::wstring hide_secret(std::wstring text) const;
};

// Reads a connection string; cwd is the folder a relative SQLite path is
// taken from. False with a message when the string is malformed.
bool ParseConnectionString(const std::wstring& text, const std::string& cwd, DataSource* out,
                           std::wstring* error);

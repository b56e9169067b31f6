// Reading connection strings into the data source they name.
#include "connection_string.h"

#include <cstdlib>
#include <cwctype>

#include "values.h"

namespace {

std::wstring trim(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && iswspace(s[b])) ++b;
    while (e > b && iswspace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// A key as it is matched: lower case, without spaces.
std::string key_of(const std::wstring& k) {
    std::string out;
    for (wchar_t ch : k)
        if (!iswspace(ch)) out += static_cast<char>(ch < 128 ? towlower(ch) : '?');
    return out;
}

bool starts_with_nocase(const std::wstring& s, const wchar_t* prefix) {
    size_t n = wcslen(prefix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (static_cast<wchar_t>(towlower(s[i])) != prefix[i]) return false;
    return true;
}

struct Part {
    std::string key;       // matched form
    std::wstring written;  // the key as written, for messages
    std::wstring value;
};

// Splits Key=Value;... into its parts. A part without '=' is left out and
// counted as a fault in *bad, as is a quoted value that is not closed (which
// ends the reading); whether a fault matters depends on whether the string
// names a data source at all.
void split_parts(const std::wstring& text, std::vector<Part>* parts, std::wstring* bad) {
    size_t i = 0;
    while (i < text.size()) {
        size_t eq = text.find(L'=', i), semi = text.find(L';', i);
        if (eq == std::wstring::npos || (semi != std::wstring::npos && semi < eq)) {
            size_t end = semi == std::wstring::npos ? text.size() : semi;
            if (!trim(text.substr(i, end - i)).empty() && bad->empty())
                *bad = L"A part of the connection string has no '='";
            i = end + 1;
            continue;
        }
        Part p;
        p.written = trim(text.substr(i, eq - i));
        p.key = key_of(p.written);
        i = eq + 1;
        while (i < text.size() && iswspace(text[i])) ++i;
        if (i < text.size() && (text[i] == L'{' || text[i] == L'"')) {
            const wchar_t close = text[i] == L'{' ? L'}' : L'"';
            ++i;
            bool closed = false;
            while (i < text.size()) {
                if (text[i] == close) {
                    if (i + 1 < text.size() && text[i + 1] == close) {
                        p.value += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                p.value += text[i++];
            }
            if (!closed) {
                if (bad->empty()) *bad = L"The value of '" + p.written + L"' in the connection string is not closed";
                parts->push_back(std::move(p));
                return;
            }
            while (i < text.size() && iswspace(text[i])) ++i;
            if (i < text.size() && text[i] != L';' && bad->empty())
                *bad = L"The value of '" + p.written + L"' in the connection string is followed by text";
            size_t end = text.find(L';', i);
            i = end == std::wstring::npos ? text.size() : end;
        } else {
            size_t end = text.find(L';', i);
            if (end == std::wstring::npos) end = text.size();
            p.value = trim(text.substr(i, end - i));
            i = end;
        }
        if (i < text.size()) ++i;  // the ';'
        parts->push_back(std::move(p));
    }
}

// The password of a URI: between the ':' after the user and the '@'.
std::string uri_password(const std::string& uri) {
    size_t start = uri.find("://");
    if (start == std::string::npos) return "";
    start += 3;
    size_t end = uri.find_first_of("/?#", start);
    std::string authority = uri.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t at = authority.rfind('@');
    if (at == std::string::npos) return "";
    size_t colon = authority.find(':');
    if (colon == std::string::npos || colon > at) return "";
    return authority.substr(colon + 1, at - colon - 1);
}

bool read_pool_size(const Part& p, int* out, std::wstring* error) {
    const std::string v = Utf8Of(p.value);
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || *end || n < 1 || n > DataSource::kMaxPoolSize) {
        *error = L"'" + p.written + L"' must be a whole number from 1 to " +
                 std::to_wstring(DataSource::kMaxPoolSize);
        return false;
    }
    *out = static_cast<int>(n);
    return true;
}

bool read_sqlite(const std::vector<Part>& parts, const std::string& cwd, DataSource* out,
                 std::wstring* error) {
    for (const Part& p : parts) {
        if (p.key == "driver") continue;
        if (p.key == "database" || p.key == "datasource") {
            out->path = Utf8Of(p.value);
        } else if (p.key == "poolsize") {
            if (!read_pool_size(p, &out->pool_size, error)) return false;
        } else {
            *error = L"Unknown key '" + p.written + L"' for the SQLite driver";
            return false;
        }
    }
    if (out->path.empty()) {
        *error = L"The connection string names no database file";
        return false;
    }
    if (out->path != ":memory:" && out->path[0] != '/') out->path = cwd + "/" + out->path;
    return true;
}

bool read_postgres(const std::vector<Part>& parts, DataSource* out, std::wstring* error) {
    static const struct {
        const char* key;
        const char* keyword;
    } kKeys[] = {
        {"host", "host"},          {"server", "host"},     {"port", "port"},
        {"database", "dbname"},    {"datasource", "dbname"}, {"dbname", "dbname"},
        {"user", "user"},          {"userid", "user"},     {"uid", "user"},
        {"username", "user"},      {"password", "password"}, {"pwd", "password"},
        {"sslmode", "sslmode"},    {"connecttimeout", "connect_timeout"},
    };
    for (const Part& p : parts) {
        if (p.key == "driver") continue;
        if (p.key == "poolsize") {
            if (!read_pool_size(p, &out->pool_size, error)) return false;
            continue;
        }
        const char* keyword = nullptr;
        for (const auto& k : kKeys)
            if (p.key == k.key) keyword = k.keyword;
        if (!keyword) {
            *error = L"Unknown key '" + p.written + L"' for the PostgreSQL driver";
            return false;
        }
        const std::string value = Utf8Of(p.value);
        if (std::string(keyword) == "password") out->secret = value;
        out->settings.emplace_back(keyword, value);
    }
    return true;
}

}  // namespace

std::string DataSource::key() const {
    std::string k = std::to_string(static_cast<int>(driver)) + '\n' + std::to_string(pool_size) + '\n' + path;
    for (const auto& s : settings) k += '\n' + s.first + '=' + s.second;
    return k;
}

std::wstring DataSource::hide_secret(std::wstring text) const {
    if (secret.size() < 4) return text;
    const std::wstring s = WideOf(secret.data(), secret.size());
    for (size_t at = text.find(s); at != std::wstring::npos; at = text.find(s, at + 8))
        text.replace(at, s.size(), L"********");
    return text;
}

bool ParseConnectionString(const std::wstring& given, const std::string& cwd, DataSource* out,
                           std::wstring* error) {
    *out = DataSource();
    const std::wstring text = trim(given);
    if (starts_with_nocase(text, L"postgresql://") || starts_with_nocase(text, L"postgres://")) {
        out->driver = DataSource::Driver::postgres;
        const std::string uri = Utf8Of(text);
        out->settings.emplace_back("dbname", uri);
        out->uri = true;
        out->secret = uri_password(uri);
        return true;
    }
    std::vector<Part> parts;
    std::wstring bad;
    split_parts(text, &parts, &bad);
    const Part* driver = nullptr;
    bool database = false;
    for (const Part& p : parts) {
        if (p.key == "driver") driver = &p;
        if (p.key == "database" || p.key == "datasource") database = true;
    }
    if (!driver && !database) return true;  // no data source: the outline
    std::string name = driver ? key_of(driver->value) : "sqlite";
    if (name == "none" || name.empty()) return true;  // named as no data source
    if (!bad.empty()) {
        *error = bad;
        return false;
    }
    if (name == "sqlite" || name == "sqlite3") {
        out->driver = DataSource::Driver::sqlite;
        return read_sqlite(parts, cwd, out, error);
    }
    if (name == "postgresql" || name == "postgres") {
        out->driver = DataSource::Driver::postgres;
        return read_postgres(parts, out, error);
    }
    *error = L"Unknown driver '" + driver->value + L"'";
    return false;
}

// What a script page sees of its request: the query string, the form body,
// the cookies and the server variables, each a list of names with their
// values. Reading them is a pure function of the request's bytes: nothing
// here touches a socket or the server's state, so any input can be tried
// on it alone (fuzz/fuzz_request_data.cpp).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace request_data {

// The most body bytes a request may carry to a page: a request announcing
// more is answered 413 before it is read.
constexpr size_t kBodyMax = 1u << 20;

// Names compared as the language compares names: without regard to case.
struct NameLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};

// Names in the order they first came, each with every value it was given.
// A name given again (in any letter case) adds a value to the first one.
class Pairs {
public:
    struct Entry {
        std::wstring name;  // as it was first spelled
        std::vector<std::wstring> values;
    };

    void add(std::wstring name, std::wstring value);
    // The entry of a name, or null.
    const Entry* find(const std::wstring& name) const;
    const std::vector<Entry>& entries() const { return m_entries; }

    std::wstring raw;  // the text as it came (query string, body, Cookie header)

private:
    std::vector<Entry> m_entries;
    std::map<std::wstring, size_t, NameLess> m_index;
};

// The values of a name read as one text: joined with ", ".
std::wstring joined(const std::vector<std::wstring>& values);

// Bytes to text as UTF-8; a byte that does not belong to a well-formed
// character (a stray continuation byte, an overlong form, a surrogate, a
// cut sequence) reads as U+FFFD. A NUL byte stays a NUL character.
std::wstring decode_utf8(const std::string& bytes);

// Undoes percent-escapes ("%41" is "A"; a "%" not followed by two hex
// digits stays as it is) and, when plus_is_space, reads "+" as a space;
// the bytes are then read as UTF-8 (decode_utf8).
std::wstring unescape(const std::string& text, bool plus_is_space);

// "a=1&b=2&a=3": pairs separated by "&" (and ";"), a name without "=" has
// the value "", empty pieces and pieces with an empty name are skipped.
// Names and values are unescaped with "+" as a space.
void parse_query(const std::string& text, Pairs& into);

// A Cookie header, "a=1; b=2": pairs separated by ";", spaces and tabs
// around names and values dropped, a value in double quotes taken without
// them, percent-escapes undone ("+" stays "+").
void parse_cookies(const std::string& text, Pairs& into);

// True when a Content-Type names an urlencoded form body
// ("application/x-www-form-urlencoded", any case, parameters allowed).
bool is_form_type(const std::string& content_type);

// "User-Agent" -> "HTTP_USER_AGENT".
std::string variable_name(const std::string& header);

// What the server knows of one request.
struct Input {
    std::string method, target, version;
    std::vector<std::pair<std::string, std::string>> headers;  // in order of arrival
    std::string body;
    std::string script_name;  // the page's path from the site root, "/shop/cart.arb"
    std::string remote_addr, server_name, server_port;
    int remote_port = 0;
};

// The four collections of a request.
struct Data {
    Pairs query, form, cookies, variables;
    size_t total_bytes = 0;  // body bytes
};

// Reads a request: the query string is the target after its first "?" up
// to a "#"; the body is a form only when its Content-Type says so (the raw
// text of Form is the body either way); every Cookie header adds its
// cookies; the server variables are REQUEST_METHOD, QUERY_STRING,
// SCRIPT_NAME, PATH_INFO, REMOTE_ADDR, REMOTE_PORT, SERVER_NAME,
// SERVER_PORT, SERVER_PROTOCOL, CONTENT_TYPE, CONTENT_LENGTH and
// HTTP_<NAME> for every header (a header sent twice gives both values).
void parse(const Input& in, Data& out);

}  // namespace request_data

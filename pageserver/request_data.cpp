// Reading a request's query string, form body, cookies and headers into
// named values. Pure functions of their input.
#include "request_data.h"

#include <cctype>
#include <cwchar>
#include <cwctype>

namespace request_data {

namespace {

// What a byte that belongs to no well-formed UTF-8 character decodes to.
const wchar_t kReplacement = 0xFFFD;

// Either letter case counts; -1 tells unescape that a "%" starts no escape.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// Only spaces and tabs are dropped, from both ends; an all-blank text gives "".
std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// A header name equal to a lower-case word, ignoring ASCII case.
bool same_name(const std::string& name, const char* word) {
    // Each letter of name is folded before comparing, so word must be lower case. The loop also
    // ends when word does, so "cookie2" does not match "cookie".
    size_t i = 0;
    for (; i < name.size() && word[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != word[i]) return false;
    return i == name.size() && word[i] == 0;
}

}  // namespace

bool NameLess::operator()(const std::wstring& a, const std::wstring& b) const {
    // Folds letter by letter, so a NUL inside a name compares as a
    // character rather than ending the name.
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        wint_t x = towlower(static_cast<wint_t>(a[i])), y = towlower(static_cast<wint_t>(b[i]));
        if (x != y) return x < y;
    }
    // When one folded name is a prefix of the other, the shorter sorts first. Names that differ
    // only in case are equivalent, so the map keeps one key for "a" and "A".
    return a.size() < b.size();
}

// add("a","1") then add("A","2") gives one entry spelled "a" with the values {"1","2"}.
void Pairs::add(std::wstring name, std::wstring value) {
    auto at = m_index.find(name);
    if (at != m_index.end()) {
        m_entries[at->second].values.push_back(std::move(value));
        return;
    }
    // The new entry's position is the size before the push. Entries are never removed, so the
    // stored positions stay valid.
    m_index.emplace(name, m_entries.size());
    m_entries.push_back(Entry{std::move(name), {std::move(value)}});
}

const Pairs::Entry* Pairs::find(const std::wstring& name) const {
    auto at = m_index.find(name);
    return at == m_index.end() ? nullptr : &m_entries[at->second];
}

// {"1","2"} gives "1, 2"; no values give "".
std::wstring joined(const std::vector<std::wstring>& values) {
    std::wstring out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += L", ";
        out += values[i];
    }
    return out;
}

std::wstring decode_utf8(const std::string& bytes) {
    std::wstring out;
    // Each byte yields at most one character, so the input size is enough.
    out.reserve(bytes.size());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        unsigned c = p[i];
        if (c < 0x80) {
            out += static_cast<wchar_t>(c);
            ++i;
            continue;
        }
        // Length of the sequence and the smallest value it may carry (so an
        // overlong form is refused).
        size_t len;
        unsigned min;
        // C0, C1 and F5 to FF are never lead bytes, so they take the last branch. The mask keeps
        // the lead's payload bits. E2 82 AC: c=0x02, then 0x82, then 0x20AC, which is at least
        // 0x800, so one character is written and i moves on 3.
        if (c >= 0xC2 && c <= 0xDF) len = 2, min = 0x80, c &= 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) len = 3, min = 0x800, c &= 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) len = 4, min = 0x10000, c &= 0x07;
        else {
            out += kReplacement;
            ++i;
            continue;
        }
        size_t k = 1;
        // A missing byte or a byte that is not a continuation stops the loop with k<len, which
        // marks a cut sequence.
        for (; k < len && i + k < n && (p[i + k] & 0xC0) == 0x80; ++k) c = (c << 6) | (p[i + k] & 0x3F);
        // E0 80 80 gives 0, below 0x800, so it is refused as overlong. F4 90 80 80 gives 0x110000,
        // past the last code point.
        if (k < len || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            // Only the lead byte is replaced; what follows is read afresh.
            out += kReplacement;
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(c);
        i += len;
    }
    return out;
}

std::wstring unescape(const std::string& text, bool plus_is_space) {
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Escapes are not rescanned, so "%2B" yields a literal "+" and never a space.
        if (c == '+' && plus_is_space) {
            bytes += ' ';
        } else if (c == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
                   hex_digit(text[i + 2]) >= 0) {
            // "%41" is 4*16+1=65, "A". The bytes are read as UTF-8 only after every escape is
            // undone, so "%C3%A9" becomes one character.
            bytes += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
            i += 2;
        } else {
            bytes += c;
        }
    }
    return decode_utf8(bytes);
}

void parse_query(const std::string& text, Pairs& into) {
    size_t start = 0;
    // The test is <=, so the piece after the last separator is visited too; an empty text gives
    // one empty piece, which is skipped.
    while (start <= text.size()) {
        size_t end = text.find_first_of("&;", start);
        if (end == std::string::npos) end = text.size();
        std::string piece = text.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        // Only the first "=" splits: "a=1=2" gives the value "1=2". With no "=", eq is npos and
        // the whole piece is the name.
        size_t eq = piece.find('=');
        std::string name = piece.substr(0, eq);
        if (name.empty()) continue;
        into.add(unescape(name, true),
                 eq == std::string::npos ? std::wstring() : unescape(piece.substr(eq + 1), true));
    }
}

void parse_cookies(const std::string& text, Pairs& into) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        std::string piece = text.substr(start, end - start);
        start = end + 1;
        // A piece without "=" is a name with an empty value; "=x" has an empty name and is
        // skipped.
        size_t eq = piece.find('=');
        std::string name = trimmed(piece.substr(0, eq));
        if (name.empty()) continue;
        std::string value = eq == std::string::npos ? std::string() : trimmed(piece.substr(eq + 1));
        // A lone quote (size 1) is kept.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        into.add(unescape(name, false), unescape(value, false));
    }
}

bool is_form_type(const std::string& content_type) {
    static const char form[] = "application/x-www-form-urlencoded";
    // Only the text before the first ";" is compared, so a charset parameter does not matter.
    // sizeof form - 1 is its length without the NUL.
    std::string type = trimmed(content_type.substr(0, content_type.find(';')));
    if (type.size() != sizeof form - 1) return false;
    for (size_t i = 0; i < type.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(type[i])) != form[i]) return false;
    return true;
}

// Only ASCII lower-case letters are raised and "-" becomes "_"; any other byte is kept as is:
// "X-Foo.1" gives "HTTP_X_FOO.1".
std::string variable_name(const std::string& header) {
    std::string out = "HTTP_";
    for (char c : header) {
        if (c == '-') c = '_';
        else if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        out += c;
    }
    return out;
}

void parse(const Input& in, Data& out) {
    // "/p?a=1#x" gives "a=1"; a target without "?" gives an empty query.
    size_t mark = in.target.find('?');
    std::string query;
    if (mark != std::string::npos) {
        size_t hash = in.target.find('#', mark);
        query = in.target.substr(mark + 1, hash == std::string::npos ? std::string::npos : hash - mark - 1);
    }
    // raw keeps the percent-escapes; it is only read as UTF-8.
    out.query.raw = decode_utf8(query);
    parse_query(query, out.query);

    std::string content_type, content_length;
    bool seen_type = false, seen_length = false;
    for (const auto& h : in.headers) {
        // The first Content-Type and Content-Length win; later copies are still listed among the
        // HTTP_ variables.
        if (!seen_type && same_name(h.first, "content-type")) {
            content_type = h.second;
            seen_type = true;
        }
        if (!seen_length && same_name(h.first, "content-length")) {
            content_length = h.second;
            seen_length = true;
        }
        // Each Cookie header adds both to raw, after "; ", and to the pairs.
        if (same_name(h.first, "cookie")) {
            if (!out.cookies.raw.empty()) out.cookies.raw += L"; ";
            out.cookies.raw += decode_utf8(h.second);
            parse_cookies(h.second, out.cookies);
        }
    }

    out.total_bytes = in.body.size();
    out.form.raw = decode_utf8(in.body);
    // The body is always Form's raw text, but it gives pairs only for the urlencoded type.
    if (is_form_type(content_type)) parse_query(in.body, out.form);

    Pairs& v = out.variables;
    auto set = [&](const char* name, const std::string& value) {
        v.add(decode_utf8(name), decode_utf8(value));
    };
    set("REQUEST_METHOD", in.method);
    set("QUERY_STRING", query);
    set("SCRIPT_NAME", in.script_name);
    set("PATH_INFO", in.script_name);
    set("REMOTE_ADDR", in.remote_addr);
    set("REMOTE_PORT", std::to_string(in.remote_port));
    set("SERVER_NAME", in.server_name);
    set("SERVER_PORT", in.server_port);
    set("SERVER_PROTOCOL", in.version);
    set("CONTENT_TYPE", content_type);
    set("CONTENT_LENGTH", content_length);
    // A header sent twice merges into one HTTP_ entry with both values. Content-Type also appears
    // here as HTTP_CONTENT_TYPE.
    for (const auto& h : in.headers) set(variable_name(h.first).c_str(), h.second);
}

}  // namespace request_data

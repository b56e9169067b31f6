// Request data over arbitrary bytes: the input is cut at 0xFF bytes into a
// target, a Cookie header and a body (sent as a form). Whatever comes in,
// names are unique (without regard to case) and found again, every name
// has a value, the text is well-formed (no surrogates, nothing past
// U+10FFFF), decoding is stable, and writing the pairs back as a query
// string and reading it again gives the same pairs.
#include <cwctype>
#include <string>

#include "fuzz_input.h"
#include "request_data.h"

using namespace request_data;

namespace {

bool well_formed(const std::wstring& text) {
    for (wchar_t c : text)
        if ((c >= 0xD800 && c <= 0xDFFF) || static_cast<unsigned long>(c) > 0x10FFFF) return false;
    return true;
}

// Text back to UTF-8 bytes (a well-formed text has no surrogates).
std::string encode(const std::wstring& text) {
    std::string out;
    for (wchar_t w : text) {
        unsigned long c = static_cast<unsigned long>(w);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string escaped(const std::wstring& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : encode(text)) {
        out += '%';
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

void check(const Pairs& pairs) {
    FUZZ_CHECK(well_formed(pairs.raw));
    for (const Pairs::Entry& e : pairs.entries()) {
        FUZZ_CHECK(!e.values.empty());
        FUZZ_CHECK(well_formed(e.name));
        FUZZ_CHECK(pairs.find(e.name) == &e);
        std::wstring upper = e.name;
        for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(static_cast<wint_t>(c)));
        FUZZ_CHECK(pairs.find(upper) != nullptr);
        for (const std::wstring& v : e.values) FUZZ_CHECK(well_formed(v));
    }
}

// Writes the pairs as a query string and reads it back: the same pairs.
void round_trip(const Pairs& pairs) {
    std::string query;
    for (const Pairs::Entry& e : pairs.entries())
        for (const std::wstring& v : e.values) {
            if (e.name.empty()) continue;
            query += escaped(e.name) + "=" + escaped(v) + "&";
        }
    Pairs again;
    parse_query(query, again);
    size_t k = 0;
    for (const Pairs::Entry& e : pairs.entries()) {
        if (e.name.empty()) continue;
        FUZZ_CHECK(k < again.entries().size());
        FUZZ_CHECK(again.entries()[k].name == e.name);
        FUZZ_CHECK(again.entries()[k].values == e.values);
        ++k;
    }
    FUZZ_CHECK(k == again.entries().size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string part[3];
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        size_t end = i < 2 ? bytes.find('\xFF', at) : std::string::npos;
        if (end == std::string::npos) end = bytes.size();
        if (at <= bytes.size()) part[i] = bytes.substr(at, end - at);
        at = end + 1;
    }

    std::wstring text = decode_utf8(bytes);
    FUZZ_CHECK(well_formed(text));
    FUZZ_CHECK(decode_utf8(encode(text)) == text);
    FUZZ_CHECK(text.size() <= bytes.size());

    Input in;
    in.method = "POST";
    in.target = "/p.arb?" + part[0];
    in.headers = {{"Cookie", part[1]}, {"Content-Type", "application/x-www-form-urlencoded"}};
    in.body = part[2];
    Data d;
    parse(in, d);
    for (const Pairs* p : {&d.query, &d.form, &d.cookies, &d.variables}) check(*p);
    FUZZ_CHECK(d.total_bytes == part[2].size());
    round_trip(d.query);
    round_trip(d.form);
    round_trip(d.cookies);
    return 0;
}

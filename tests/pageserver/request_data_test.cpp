// Reading a request's query string, form body, cookies and headers: tables
// of inputs and the names and values they give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "request_data.h"

using namespace request_data;

namespace {

// A collection written out: "name=v1|v2;name2=..." in order.
std::wstring dump(const Pairs& p) {
    // Writes entries in the order they were first seen and each entry's values in arrival order,
    // so one string compares the names, the grouping and the order at once.
    std::wstring out;
    for (const Pairs::Entry& e : p.entries()) {
        if (!out.empty()) out += L";";
        out += e.name + L"=";
        // The separator goes before every value but the first, so values {"1","3"} give "1|3" and
        // an entry with one empty value gives "name=".
        for (size_t i = 0; i < e.values.size(); ++i) out += (i ? L"|" : L"") + e.values[i];
    }
    return out;
}

// The input is raw narrow bytes as they arrive, and the expected result is the wide text that dump
// gives after decoding.
struct Case {
    std::string input;
    std::wstring want;
};

}  // namespace

// Pieces split on "&" only, so ";" stays inside a value. Names compare without regard to case, and
// a bad or cut escape becomes U+FFFD or stays as literal text, as the cases below show.
TEST(RequestData, QueryStrings) {
    const Case cases[] = {
        {"", L""},
        {"a=1", L"a=1"},
        {"a=1&b=2&a=3", L"a=1|3;b=2"},
        {"a=1&A=2", L"a=1|2"},                       // names match without regard to case
        {"B=1&b=2", L"B=1|2"},                       // the first spelling names the entry
        {"x=a+b%20c", L"x=a b c"},                   // "+" and %20 are spaces
        {"x=%2B", L"x=+"},
        {"x=%C3%A9t%C3%A9", L"x=\u00e9t\u00e9"},      // UTF-8
        {"x=%F0%9F%98%80", L"x=\U0001F600"},
        {"x=%E9", L"x=\uFFFD"},                      // not UTF-8
        {"x=%C3", L"x=\uFFFD"},                      // a cut sequence
        {"x=%C0%AF", L"x=\uFFFD\uFFFD"},             // an overlong form
        {"x=%ED%A0%80", L"x=\uFFFD\uFFFD\uFFFD"},    // a surrogate
        {"x=100%", L"x=100%"},                       // a "%" without two hex digits stays
        {"x=%4", L"x=%4"},
        {"x=%zz", L"x=%zz"},
        {"flag", L"flag="},                          // a name alone has an empty value
        {"a=&b", L"a=;b="},
        {"&&a=1&&", L"a=1"},                         // empty pieces are skipped
        {"=1&a=2", L"a=2"},                          // so is an empty name
        {"a=1;b=2", L"a=1;b=2"},
        {"a=b=c", L"a=b=c"},                         // only the first "=" divides
        {"a%3Db=c", L"a=b=c"},                       // an escaped "=" is part of the name
        {"n%26m=1", L"n&m=1"},
        {"x=%00y", std::wstring(L"x=\0y", 4)},       // a NUL stays in the value
    };
    for (const Case& c : cases) {
        Pairs p;
        parse_query(c.input, p);
        // Streaming the input names the failing case, since several cases expect the same output.
        EXPECT_EQ(c.want, dump(p)) << c.input;
    }
}

// Cookies split on ";" and drop spaces and tabs around names and values. A value in a pair of
// quotes loses them, but a lone quote stays. Percent escapes decode, while "+" stays a plus.
TEST(RequestData, Cookies) {
    const Case cases[] = {
        {"", L""},
        {"a=1", L"a=1"},
        {"a=1; b=2", L"a=1;b=2"},
        {" a = 1 ;\tb=2\t", L"a=1;b=2"},
        {"a=1;a=2", L"a=1|2"},
        {"a=\"quoted value\"", L"a=quoted value"},
        {"a=\"", L"a=\""},
        {"a=x+y", L"a=x+y"},                         // "+" is no space in a cookie
        {"a=x%20y%3B", L"a=x y;"},
        {"flag; b=2", L"flag=;b=2"},
        {";;=v; c=3", L"c=3"},
    };
    for (const Case& c : cases) {
        Pairs p;
        parse_cookies(c.input, p);
        EXPECT_EQ(c.want, dump(p)) << c.input;
    }
}

TEST(RequestData, Utf8Decoding) {
    const Case cases[] = {
        {"plain", L"plain"},
        {"\xC3\xA9", L"\u00e9"},
        {"\xE2\x82\xAC", L"\u20ac"},
        {"\xF4\x8F\xBF\xBF", L"\U0010FFFF"},
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\x80x", L"\uFFFDx"},                               // a stray continuation
        {"\xC3x", L"\uFFFDx"},                               // a lead without its follower
        {"\xE2\x82", L"\uFFFD\uFFFD"},
        {"\xFF\xFE", L"\uFFFD\uFFFD"},
    };
    // Bytes go straight to decode_utf8 with no percent step. These cases give one U+FFFD for each
    // byte that fails, e.g. four for the code point past U+10FFFF.
    for (const Case& c : cases) EXPECT_EQ(c.want, decode_utf8(c.input)) << c.input;
}

TEST(RequestData, FormTypes) {
    const std::pair<const char*, bool> cases[] = {
        {"application/x-www-form-urlencoded", true},
        {"Application/X-WWW-Form-Urlencoded", true},
        {"application/x-www-form-urlencoded; charset=UTF-8", true},
        {" application/x-www-form-urlencoded ;x", true},
        {"multipart/form-data; boundary=x", false},
        {"text/plain", false},
        {"", false},
        {"application/x-www-form-urlencodedx", false},
    };
    // Only the media type before ";" counts, trimmed and compared without regard to case; a longer
    // token such as "...urlencodedx" is no match.
    for (const auto& c : cases) EXPECT_EQ(c.second, is_form_type(c.first)) << c.first;
}

TEST(RequestData, WholeRequest) {
    Input in;
    in.method = "POST";
    // The "#top" fragment must not reach the query; the "+" checks that raw text stays undecoded.
    in.target = "/shop/cart.arb?item=7&item=9&q=a+b#top";
    in.version = "HTTP/1.1";
    // Two Cookie headers and two spellings of X-Forwarded-For check that repeated headers are
    // merged, not replaced.
    in.headers = {{"Host", "example.test:8000"},
                  {"Content-Type", "application/x-www-form-urlencoded"},
                  {"Content-Length", "14"},
                  {"Cookie", "sid=abc; theme=dark"},
                  {"X-Forwarded-For", "1.2.3.4"},
                  {"Cookie", "late=1"},
                  {"x-forwarded-for", "5.6.7.8"}};
    // Fourteen bytes, matching Content-Length: "%C3%BC" decodes to one character, so the decoded
    // value is shorter than the raw one.
    in.body = "name=J%C3%BCrg";
    in.script_name = "/shop/cart.arb";
    in.remote_addr = "127.0.0.1";
    in.remote_port = 41000;
    in.server_name = "example.test";
    in.server_port = "8000";
    Data d;
    parse(in, d);
    EXPECT_EQ(L"item=7|9;q=a b", dump(d.query));
    EXPECT_EQ(L"item=7&item=9&q=a+b", d.query.raw);       // the fragment is no part of it
    EXPECT_EQ(L"name=J\u00fcrg", dump(d.form));
    EXPECT_EQ(L"name=J%C3%BCrg", d.form.raw);
    EXPECT_EQ(14u, d.total_bytes);
    // Cookies from both headers join in header order, and raw joins the header texts with "; ".
    EXPECT_EQ(L"sid=abc;theme=dark;late=1", dump(d.cookies));
    EXPECT_EQ(L"sid=abc; theme=dark; late=1", d.cookies.raw);

    // Each repeated header stays a separate value here, so HTTP_COOKIE holds "sid=abc; theme=dark"
    // and "late=1" rather than one joined string.
    const std::pair<const wchar_t*, const wchar_t*> variables[] = {
        {L"REQUEST_METHOD", L"POST"},
        {L"QUERY_STRING", L"item=7&item=9&q=a+b"},
        {L"SCRIPT_NAME", L"/shop/cart.arb"},
        {L"PATH_INFO", L"/shop/cart.arb"},
        {L"REMOTE_ADDR", L"127.0.0.1"},
        {L"REMOTE_PORT", L"41000"},
        {L"SERVER_NAME", L"example.test"},
        {L"SERVER_PORT", L"8000"},
        {L"SERVER_PROTOCOL", L"HTTP/1.1"},
        {L"CONTENT_TYPE", L"application/x-www-form-urlencoded"},
        {L"CONTENT_LENGTH", L"14"},
        {L"HTTP_HOST", L"example.test:8000"},
        {L"http_x_forwarded_for", L"1.2.3.4|5.6.7.8"},   // any case; both values
        {L"HTTP_COOKIE", L"sid=abc; theme=dark|late=1"},
    };
    for (const auto& v : variables) {
        // The lowercase name in the table checks that variable lookup ignores case.
        const Pairs::Entry* e = d.variables.find(v.first);
        ASSERT_NE(nullptr, e) << v.first;
        std::wstring got;
        for (size_t i = 0; i < e->values.size(); ++i) got += (i ? L"|" : L"") + e->values[i];
        EXPECT_EQ(std::wstring(v.second), got) << v.first;
    }
    // A header that was never sent gives no variable at all, not an empty one.
    EXPECT_EQ(nullptr, d.variables.find(L"HTTP_MISSING"));
}

// A body of another type is kept whole in form.raw but is not split into names, even though it
// holds "a=1".
TEST(RequestData, BodyOfAnotherTypeIsNoForm) {
    Input in;
    in.method = "POST";
    in.target = "/p.arb";
    in.headers = {{"Content-Type", "application/json"}};
    in.body = "{\"a=1\": 2}";
    Data d;
    parse(in, d);
    EXPECT_TRUE(d.form.entries().empty());
    EXPECT_EQ(L"{\"a=1\": 2}", d.form.raw);
    EXPECT_EQ(L"", dump(d.query));
    EXPECT_EQ(L"", d.query.raw);
}

TEST(RequestData, JoinedValues) {
    EXPECT_EQ(L"", joined({}));
    EXPECT_EQ(L"a", joined({L"a"}));
    // An empty value keeps its place between ", " separators, and no values give an empty string.
    EXPECT_EQ(L"a, , b", joined({L"a", L"", L"b"}));
}

TEST(RequestData, ManyNamesStayInOrder) {
    // A large form: every name found, in order, values counted.
    std::string body;
    // i % 5000 reuses each name four times, so n17 collects 17, 5017, 10017 and 15017. The
    // trailing "&" leaves an empty piece that must be skipped.
    for (int i = 0; i < 20000; ++i) body += "n" + std::to_string(i % 5000) + "=" + std::to_string(i) + "&";
    Pairs p;
    parse_query(body, p);
    ASSERT_EQ(5000u, p.entries().size());
    EXPECT_EQ(L"n0", p.entries()[0].name);
    EXPECT_EQ(L"n4999", p.entries()[4999].name);
    // The uppercase "N17" checks that lookup ignores case in a collection of this size.
    const Pairs::Entry* e = p.find(L"N17");
    ASSERT_NE(nullptr, e);
    EXPECT_EQ((std::vector<std::wstring>{L"17", L"5017", L"10017", L"15017"}), e->values);
}

TEST(RequestData, HeaderVariableNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"User-Agent", "HTTP_USER_AGENT"},
        {"accept-language", "HTTP_ACCEPT_LANGUAGE"},
        {"X_Odd", "HTTP_X_ODD"},
        {"", "HTTP_"},
    };
    // Names are uppercased with "-" turned into "_" and prefixed "HTTP_". An existing "_" stays,
    // and an empty name still gets the prefix.
    for (const auto& c : cases) EXPECT_EQ(c.second, variable_name(c.first));
}

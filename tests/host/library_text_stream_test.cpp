// TextStream over bytes: UTF-8 decoded whatever the reads cut it into,
// broken bytes read as U+FFFD, text encoded on the way out, the wrong
// direction and a closed stream refused.
#include <gtest/gtest.h>

#include <string>

#include "text_stream.h"

namespace {

// Hands out its bytes at most `step` at a time.
class Bytes : public ByteSource {
public:
    Bytes(std::string bytes, size_t step) : m_bytes(std::move(bytes)), m_step(step) {}
    size_t read(char* buf, size_t n) override {
        size_t k = std::min({n, m_step, m_bytes.size() - m_at});
        m_bytes.copy(buf, k, m_at);
        m_at += k;
        return k;
    }

private:
    std::string m_bytes;
    size_t m_step, m_at = 0;
};

class Collect : public ByteSink {
public:
    Collect(std::string* out, bool* closed) : m_out(out), m_closed(closed) {}
    void write(const char* bytes, size_t n) override { m_out->append(bytes, n); }
    void close() override { *m_closed = true; }

private:
    std::string* m_out;
    bool* m_closed;
};

struct Result {
    HRESULT hr;
    _variant_t v;
};

Result call(IDispatch* s, const wchar_t* name, std::vector<_variant_t> args = {}) {
    LPOLESTR n = const_cast<LPOLESTR>(name);
    DISPID id;
    EXPECT_EQ(s->GetIDsOfNames(IID_NULL, &n, 1, 0, &id), S_OK) << name;
    std::vector<VARIANT> rg(args.rbegin(), args.rend());
    DISPPARAMS dp = {rg.data(), nullptr, static_cast<UINT>(rg.size()), 0};
    Result r;
    EXCEPINFO e = {};
    r.hr = s->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &dp, &r.v, &e, nullptr);
    SysFreeString(e.bstrSource);
    SysFreeString(e.bstrDescription);
    return r;
}

std::wstring text(const Result& r) {
    EXPECT_EQ(r.hr, S_OK);
    return r.v.vt == VT_BSTR && r.v.bstrVal ? r.v.bstrVal : L"<not text>";
}

}  // namespace

TEST(TextStream, DecodesWhateverTheReadsCut) {
    const struct {
        const char* bytes;
        const wchar_t* text;
    } cases[] = {
        {"h\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80!", L"h\u00e9\u20ac\U0001F600!"},
        {"a\xff" "b", L"a\uFFFDb"},                 // a byte that starts nothing
        {"\xc0\xaf", L"\uFFFD\uFFFD"},              // a longer form than needed
        {"\xed\xa0\x80x", L"\uFFFDx"},              // an encoded surrogate
        {"x\xe2\x82", L"x\uFFFD"},                  // cut at the end of the input
        {"\xe2(", L"\uFFFD("},                      // a lead byte without its followers
    };
    for (const auto& c : cases) {
        for (size_t step : {size_t(1), size_t(2), size_t(4096)}) {
            TextStream* s = new TextStream(new Bytes(c.bytes, step));
            EXPECT_EQ(text(call(s, L"ReadAll")), c.text) << c.bytes << " step " << step;
            s->Release();
        }
    }
}

TEST(TextStream, LinesAndColumnsCountCharacters) {
    TextStream* s = new TextStream(new Bytes("\xc3\xa9t\xc3\xa9\r\nb", 1));
    EXPECT_EQ(text(call(s, L"Read", {_variant_t(2LL)})), L"\u00e9t");
    EXPECT_EQ(call(s, L"Column").v.llVal, 3);
    EXPECT_EQ(text(call(s, L"ReadLine")), L"\u00e9");
    EXPECT_EQ(call(s, L"Line").v.llVal, 2);
    EXPECT_EQ(call(s, L"AtEndOfLine").v.boolVal, VARIANT_FALSE);
    EXPECT_EQ(text(call(s, L"ReadLine")), L"b");
    EXPECT_EQ(call(s, L"AtEndOfStream").v.boolVal, VARIANT_TRUE);
    EXPECT_EQ(call(s, L"ReadLine").hr, static_cast<HRESULT>(0x800A003Eu));  // past the end
    EXPECT_EQ(call(s, L"Write", {_variant_t(L"x")}).hr, static_cast<HRESULT>(0x800A0036u));
    s->Release();
}

TEST(TextStream, WritesUtf8UntilClosed) {
    std::string out;
    bool closed = false;
    TextStream* s = new TextStream(new Collect(&out, &closed));
    EXPECT_EQ(call(s, L"Write", {_variant_t(L"\u00e9\U0001F600")}).hr, S_OK);
    EXPECT_EQ(call(s, L"Write", {_variant_t(12LL)}).hr, S_OK);
    EXPECT_EQ(call(s, L"WriteLine").hr, S_OK);
    EXPECT_EQ(call(s, L"WriteBlankLines", {_variant_t(5000LL)}).hr, S_OK);
    EXPECT_EQ(out, "\xc3\xa9\xf0\x9f\x98\x80" "12\n" + std::string(5000, '\n'));
    EXPECT_EQ(call(s, L"Line").v.llVal, 5002);
    EXPECT_EQ(call(s, L"ReadAll").hr, static_cast<HRESULT>(0x800A0036u));
    EXPECT_EQ(call(s, L"Close").hr, S_OK);
    EXPECT_TRUE(closed);
    EXPECT_EQ(call(s, L"Write", {_variant_t(L"late")}).hr, static_cast<HRESULT>(0x800A0036u));
    EXPECT_EQ(out.size(), 5009u);  // nothing after Close
    s->Release();
}

// Each line read as ReadLine gives it, with the Line number after it; a
// byte-order mark opening the stream is no character of it.
TEST(TextStream, LineEndsReadAlike) {
    const struct {
        const char* bytes;
        const wchar_t* lines;  // the lines joined by '|'
        long long last_line;
    } cases[] = {
        {"a\nb\n", L"a|b", 3},
        {"a\r\nb\r\n", L"a|b", 3},
        {"a\rb\r", L"a|b", 3},
        {"a\r\rb", L"a||b", 3},
        {"a\n\r\nb\r", L"a||b", 4},
        {"\xef\xbb\xbf" "a\nb", L"a|b", 2},
        {"a\xef\xbb\xbf", L"a\uFEFF", 1},  // only at the very start
    };
    for (const auto& c : cases) {
        for (size_t step : {size_t(1), size_t(4096)}) {
            TextStream* s = new TextStream(new Bytes(c.bytes, step));
            std::wstring lines;
            while (call(s, L"AtEndOfStream").v.boolVal == VARIANT_FALSE) {
                if (!lines.empty()) lines += L'|';
                lines += text(call(s, L"ReadLine"));
            }
            EXPECT_EQ(lines, c.lines) << c.bytes << " step " << step;
            EXPECT_EQ(call(s, L"Line").v.llVal, c.last_line) << c.bytes << " step " << step;
            s->Release();
        }
    }
}

// Values crossing between the script and a database: text, dates, bytes and
// parameters.
#include "values.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "parameters.h"

namespace {

// The calendar fields of a date, as text, to compare in a table.
std::string fields_of(DATE d) { return DateText(d); }

class LocalZone : public testing::Test {
protected:
    void SetUp() override {
        const char* tz = getenv("TZ");
        m_old = tz ? tz : "";
        m_had = tz != nullptr;
        // In POSIX TZ syntax "UTC+5" means five hours behind UTC.
        setenv("TZ", "UTC+5", 1);  // five hours west of UTC, no summer time
        // tzset makes the C library read the new TZ.
        tzset();
    }
    void TearDown() override {
        // Puts back the earlier TZ, or removes it if there was none.
        if (m_had) setenv("TZ", m_old.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    std::string m_old;
    bool m_had = false;
};

TEST_F(LocalZone, DateTextReadsTheFormsDatabasesWrite) {
    const struct {
        const char* text;
        const char* date;  // empty: refused
    } cases[] = {
        {"2024-03-05", "2024-03-05 00:00:00"},
        {"2024-03-05 10:20", "2024-03-05 10:20:00"},
        {"2024-03-05 10:20:30", "2024-03-05 10:20:30"},
        {"2024-03-05T10:20:30", "2024-03-05 10:20:30"},
        {"2024-03-05 10:20:30.25", "2024-03-05 10:20:30"},
        {"2024-03-05 10:20:30.75", "2024-03-05 10:20:31"},
        {"2024-03-05 10:20:30+00", "2024-03-05 05:20:30"},  // the same moment here
        {"2024-03-05 10:20:30Z", "2024-03-05 05:20:30"},
        {"2024-03-05 01:00:00+02:30", "2024-03-04 17:30:00"},
        {"2024-03-05 01:00:00-0500", "2024-03-05 01:00:00"},
        {"10:20:30", "1899-12-30 10:20:30"},
        {"0100-01-01", "0100-01-01 00:00:00"},
        {"9999-12-31 23:59:59", "9999-12-31 23:59:59"},
        {"0099-12-31", ""},
        {"2024-13-01", ""},
        {"2024-03-05x", ""},
        {"2024-03-05 25:00", ""},
        {"infinity", ""},
        {"", ""},
        {"12345", ""},
    };
    for (const auto& c : cases) {
        // Starting at -1 shows any change made on success.
        DATE d = -1;
        const bool ok = ReadDateText(c.text, &d);
        // An empty expected date marks a refusal.
        EXPECT_EQ(ok, *c.date != 0) << c.text;
        if (ok) {
            EXPECT_EQ(fields_of(d), c.date) << c.text;
        }
    }
}

TEST(Values, DateTextRoundTrips) {
    // The cases cover dates before day 0 and after 2038.
    for (const char* text : {"2024-02-29 23:59:59", "1899-12-30 00:00:00", "1700-06-15 12:00:00", "2038-01-19 03:14:08"}) {
        DATE d;
        ASSERT_TRUE(ReadDateText(text, &d)) << text;
        EXPECT_EQ(DateText(d), text);
    }
}

TEST(Values, Utf8KeepsEveryCharacter) {
    // The length is given so the embedded NUL does not end the text. Nine characters means the
    // emoji is held as one wchar_t.
    const std::wstring text(L"a\r\nb\0c\u00e9\u20ac\U0001F600", 9);
    const std::string bytes = Utf8Of(text);
    // 6 one-byte characters plus 2, 3 and 4 bytes for the last three gives 15 bytes.
    EXPECT_EQ(bytes, std::string("a\r\nb\0c\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", 15));
    EXPECT_EQ(WideOf(bytes.data(), bytes.size()), text);
    _variant_t v = TextValue(bytes.data(), bytes.size());
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(SysStringLen(v.bstrVal), 9u);
    // A malformed sequence becomes one U+FFFD; the rest stays.
    const char bad[] = "x\xff\xc3(\xed\xa0\x80y\xe2\x82";
    // The lone \xff, a \xc3 cut off by '(', an encoded surrogate, and a final truncated sequence
    // each become one U+FFFD.
    EXPECT_EQ(WideOf(bad, sizeof bad - 1), L"x\xfffd\xfffd(\xfffdy\xfffd");
    // A surrogate has no UTF-8 form.
    EXPECT_EQ(Utf8Of(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xef\xbf\xbd");
}

TEST(Values, ByteArraysBothWays) {
    const unsigned char bytes[] = {0, 1, 127, 128, 255};
    _variant_t a = ByteArray(bytes, sizeof bytes);
    // Bytes come back as an array of VARIANTs, each holding VT_UI1.
    ASSERT_EQ(a.vt, VT_ARRAY | VT_VARIANT);
    ASSERT_EQ(SafeArrayElementCount(a.parray), 5u);
    EXPECT_EQ(static_cast<VARIANT*>(a.parray->pvData)[4].vt, VT_UI1);
    std::string back;
    ASSERT_TRUE(BytesOf(&a, &back));
    EXPECT_EQ(back, std::string("\0\x01\x7f\x80\xff", 5));

    // A null pointer with zero length makes an empty array that reads back as "".
    _variant_t empty = ByteArray(nullptr, 0);
    ASSERT_TRUE(BytesOf(&empty, &back));
    EXPECT_EQ(back, "");
}

// A one-dimensional array of the values.
_variant_t array_of(std::vector<_variant_t> values) {
    SAFEARRAYBOUND b = {static_cast<ULONG>(values.size()), 0};
    SAFEARRAY* sa = SafeArrayCreate(VT_VARIANT, 1, &b);
    // Writes straight into pvData without locking the array. The returned variant owns the array.
    for (size_t i = 0; i < values.size(); ++i) VariantCopy(&static_cast<VARIANT*>(sa->pvData)[i], &values[i]);
    _variant_t v;
    v.vt = VT_ARRAY | VT_VARIANT;
    v.parray = sa;
    return v;
}

TEST(Values, ParametersTakeThePlainKinds) {
    using K = Parameter::Kind;
    // VT_EMPTY and VT_NULL both read as a null parameter.
    _variant_t empty, null, date;
    null.vt = VT_NULL;
    date.vt = VT_DATE;
    // Day 45356 is 2024-03-05, and .5 is noon.
    date.date = 45356.5;
    _variant_t ui1;
    ui1.vt = VT_UI1;
    ui1.bVal = 200;
    const struct {
        _variant_t value;
        K kind;
        const char* text;
    } cases[] = {
        {empty, K::null, ""},
        {null, K::null, ""},
        {_variant_t(true), K::boolean, "1"},
        {_variant_t(false), K::boolean, "0"},
        {_variant_t(-42LL), K::integer, "-42"},
        {ui1, K::integer, "200"},
        {_variant_t(2.5), K::real, "2.5"},
        {date, K::date, "2024-03-05 12:00:00"},
        {_variant_t(L"x'); DROP TABLE t;--"), K::text, "x'); DROP TABLE t;--"},
        {array_of({_variant_t(1LL), _variant_t(255LL), ui1}), K::bytes, "\x01\xff\xc8"},
    };
    for (const auto& c : cases) {
        Parameter p;
        std::wstring why;
        ASSERT_TRUE(ReadParameter(&c.value, &p, &why)) << c.text;
        EXPECT_EQ(p.kind, c.kind) << c.text;
        // The first 3 characters of "2.500000" are "2.5". A date is stored in the real field.
        std::string got = p.kind == K::boolean ? std::to_string(p.boolean)
                          : p.kind == K::integer ? std::to_string(p.integer)
                          : p.kind == K::real ? std::to_string(p.real).substr(0, 3)
                          : p.kind == K::date ? DateText(p.real)
                                              : p.text;
        EXPECT_EQ(got, c.text);
    }
    // Through a by-reference variable, as the engine passes them.
    _variant_t target(7LL), ref;
    ref.vt = VT_BYREF | VT_VARIANT;
    ref.pvarVal = &target;
    Parameter p;
    std::wstring why;
    // A by-reference variant is followed to its target.
    ASSERT_TRUE(ReadParameter(&ref, &p, &why));
    EXPECT_EQ(p.integer, 7);
    // Clearing vt keeps ref's destructor from clearing target, which ref does not own.
    ref.vt = VT_EMPTY;
}

TEST(Values, ParametersRefuseWhatNoDatabaseHolds) {
    const struct {
        _variant_t value;
        const wchar_t* why;
    } cases[] = {
        {array_of({_variant_t(256LL)}), L"an array that is not bytes (numbers from 0 to 255)"},
        {array_of({_variant_t(L"a")}), L"an array that is not bytes (numbers from 0 to 255)"},
        {array_of({_variant_t(-1LL)}), L"an array that is not bytes (numbers from 0 to 255)"},
    };
    for (const auto& c : cases) {
        Parameter p;
        std::wstring why;
        EXPECT_FALSE(ReadParameter(&c.value, &p, &why));
        EXPECT_EQ(why, c.why);
    }
}

}  // namespace

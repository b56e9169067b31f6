// The writer: escaping, the text of every kind of value, numbers, and text
// that reads back to the value it came from.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>

#include "json_test_helpers.h"

namespace {

TEST(JsonWriter, EscapesKeysAndStrings) {
    const struct {
        std::wstring chars;
        const wchar_t* written;
    } cases[] = {
        {L"a\"b", LR"("a\"b")"},
        {L"a\\b/c", LR"("a\\b/c")"},
        {L"\b\f\n\r\t", LR"("\b\f\n\r\t")"},
        {std::wstring(L"\x01\x1f\0z", 4), LR"("\u0001\u001f\u0000z")"},
        {L" \x7f\u00e9\U0001F600", L"\" \x7f\u00e9\U0001F600\""},
    };
    for (const auto& c : cases) {
        Arr a(L"");
        a->m_vec.emplace_back();
        a->m_vec[0].vt = VT_BSTR;
        a->m_vec[0].bstrVal = SysAllocStringLen(c.chars.data(), static_cast<UINT>(c.chars.size()));
        EXPECT_EQ(a->to(), std::wstring(L"[") + c.written + L"]") << c.written;
        Obj o(L"");
        o->m_map[c.chars] = _variant_t(1LL);
        EXPECT_EQ(o->to(), std::wstring(L"{") + c.written + L":1}") << c.written;
    }
}

// Numbers and objects are written bare, the other values that convert to a
// string in quotes, and values that do not convert as "[Unknown Value]".
TEST(JsonWriter, ValueTexts) {
    SAFEARRAYBOUND bound = {2, 0};
    VARIANT list;
    VariantInit(&list);
    list.vt = VT_ARRAY | VT_VARIANT;
    list.parray = SafeArrayCreate(VT_VARIANT, 1, &bound);
    VARIANT date, i4, nothing, byte, odd_bool;
    VariantInit(&date), VariantInit(&i4), VariantInit(&nothing), VariantInit(&byte), VariantInit(&odd_bool);
    date.vt = VT_DATE, date.date = 43861;
    i4.vt = VT_I4, i4.llVal = 7;
    nothing.vt = VT_DISPATCH;
    byte.vt = VT_UI1, byte.bVal = 9;
    odd_bool.vt = VT_BOOL, odd_bool.boolVal = 1;  // only -1 is true
    Arr nested(L"1, {\"x\": \"y\"}");

    const struct {
        _variant_t value;
        const wchar_t* written;
    } cases[] = {
        {_variant_t(5LL), L"5"},
        {_variant_t(std::numeric_limits<long long>::min()), L"-9223372036854775808"},
        {_variant_t(2.5), L"2.5"},
        {_variant_t(true), L"true"},
        {_variant_t(false), L"false"},
        {_variant_t(odd_bool), L"false"},
        {_variant_t(), L"\"\""},
        {_variant_t(L"text"), L"\"text\""},
        {_variant_t(date), L"\"2020/01/31\""},
        {_variant_t(i4), L"\"7\""},
        {_variant_t(byte), L"\"9\""},
        {_variant_t(static_cast<IDispatch*>(nested.get())), L"[1,{\"x\":\"y\"}]"},
        {_variant_t(nothing), L"\"[Unknown Value]\""},
        {_variant_t(list), L"\"[Unknown Value]\""},
    };
    VariantClear(&list);
    Arr a(L"null");
    for (const auto& c : cases) {
        a->m_vec.resize(1);
        a->m_vec[0] = c.value;
        EXPECT_EQ(a->to(), std::wstring(L"[") + c.written + L"]") << c.written;
    }
}

// Doubles are written in the shortest text that reads back as the same number.
TEST(JsonWriter, DoublesReadBackExactly) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        const wchar_t* written;
    } cases[] = {
        {1000.0, L"1000"},
        {0.1, L"0.1"},
        {1.23456789, L"1.23456789"},
        {0.1 + 0.2, L"0.30000000000000004"},
        {1234567.0, L"1234567"},
        {-0.5, L"-0.5"},
        {-0.0, L"-0.0"},  // "-0" would read back as the integer 0
        {-1.111111111111111e21, L"-1.111111111111111e+21"},  // digits alone would read as an integer
        {1e20, L"1e+20"},
        {1e-7, L"1e-07"},
        {5e-324, L"5e-324"},
        {1.7976931348623157e308, L"1.7976931348623157e+308"},
        {inf, L"null"},  // JSON has no infinity or NaN
        {-inf, L"null"},
        {std::nan(""), L"null"},
    };
    for (const auto& c : cases) {
        Arr a(L"");
        a->m_vec.emplace_back(c.value);
        std::wstring text = a->to();
        EXPECT_EQ(text, std::wstring(L"[") + c.written + L"]");
        if (!std::isfinite(c.value)) continue;
        Arr back(L"");
        EXPECT_TRUE(back->from(text.c_str()));
        ASSERT_EQ(back->m_vec.size(), 1u) << text;
        const VARIANT& v = back->m_vec[0];
        EXPECT_EQ(v.vt == VT_I8 ? static_cast<double>(v.llVal) : v.dblVal, c.value) << text;
    }
}

TEST(JsonWriter, TextReadsBackToTheSameValue) {
    const wchar_t* literals[] = {
        L"\"b\": [1, 2.5, \"x\", [], {}], \"a\": true, \"n\": null, \"f\": false",
        L"\"esc\\\"aped\": \"q\\\" b\\\\ \\n\\t\\u0001 \\u00e9 \\ud83d\\ude00\"",
        L"\"deep\": [[[{\"x\": [[-1, 0.001, 123456789012345]]}]]]",
        L"\"\": \"\", \"B\": 1, \"a\": 2",
    };
    for (const wchar_t* literal : literals) {
        Obj x(literal);
        std::wstring written = x->to();
        Obj y(L"");
        EXPECT_TRUE(y->from(written.c_str())) << written;
        EXPECT_EQ(y->to(), written);
        EXPECT_EQ(y->m_map.size(), x->m_map.size()) << written;
    }
}

// An object or array that contains itself is written once; the inner
// occurrence cannot be written and says so.
TEST(JsonWriter, ValueContainingItselfIsWrittenOnce) {
    Obj o(L"\"n\": 1");
    o->m_map[L"me"] = _variant_t(static_cast<IDispatch*>(o.get()));
    EXPECT_EQ(o->to(), L"{\"me\":\"[Unknown Value]\",\"n\":1}");
    Arr a(L"");
    a->m_vec.emplace_back(static_cast<IDispatch*>(o.get()));
    o->m_map[L"me"] = _variant_t(static_cast<IDispatch*>(a.get()));
    EXPECT_EQ(a->to(), L"[{\"me\":\"[Unknown Value]\",\"n\":1}]");
    EXPECT_EQ(o->to(), L"{\"me\":[\"[Unknown Value]\"],\"n\":1}");
    o->m_map.clear();  // break the cycle so both are freed
}

// A chain of `levels` arrays, each holding the next.
JSONArray* Chain(size_t levels) {
    JSONArray* outer = new JSONArray(L"");
    JSONArray* at = outer;
    for (size_t i = 1; i < levels; i++) {
        JSONArray* inner = new JSONArray(L"");
        at->m_vec.emplace_back(static_cast<IDispatch*>(inner));
        inner->Release();  // the element holds it now
        at = inner;
    }
    return outer;
}

// Values nested deeper than kJsonMaxDepth have no text: the whole write
// fails (the deepest value is not written as unknown), the default member
// fails with E_FAIL, and the writer is ready for the next text afterwards.
TEST(JsonWriter, NestingIsBounded) {
    JSONArray* fits = Chain(kJsonMaxDepth);
    EXPECT_EQ(fits->to(), Nested(kJsonMaxDepth));
    for (size_t levels : {static_cast<size_t>(kJsonMaxDepth) + 1, size_t(5000)}) {
        SCOPED_TRACE(levels);
        JSONArray* deep = Chain(levels);
        EXPECT_EQ(deep->to(), L"");
        _variant_t text;
        EXPECT_EQ(Call(deep, DISPID_VALUE, kGet, {}, &text), E_FAIL);
        EXPECT_EQ(text.vt, VT_EMPTY);
        Obj holder(L"\"n\": 1");
        holder->m_map[L"deep"] = _variant_t(static_cast<IDispatch*>(deep));
        EXPECT_EQ(holder->to(), L"");
        deep->Release();
        EXPECT_EQ(fits->to(), Nested(kJsonMaxDepth));
    }
    fits->Release();
}

// The text becomes one string, so it may not grow past the cap on one
// string: past it the writer throws std::bad_alloc before the text grows,
// and the default member reports E_OUTOFMEMORY, also when the text that
// does not fit is a nested value's. The thread's cap here is 64 KiB, that
// is 16,384 characters.
TEST(JsonWriter, TextPastTheBlockCapRunsOutOfMemory) {
    const size_t outer = SetBlockLimit(64 << 10);
    const std::wstring x8000(8000, L'x'), controls(3000, L'\x01');
    Arr a(L"");
    a->m_vec.emplace_back(x8000.c_str());
    a->m_vec.emplace_back(x8000.c_str());
    EXPECT_EQ(a->to().size(), 2u * 8000 + 7);
    a->m_vec.emplace_back(std::wstring(400, L'y').c_str());  // 16,410 characters
    EXPECT_THROW(a->to(), std::bad_alloc);
    Arr escaped(L"");
    escaped->m_vec.emplace_back(controls.c_str());  // 18,000 characters once escaped
    EXPECT_THROW(escaped->to(), std::bad_alloc);
    Obj key(L"");
    key->m_map[controls] = _variant_t(1LL);
    EXPECT_THROW(key->to(), std::bad_alloc);

    Arr holder(L"");
    holder->m_vec.emplace_back(static_cast<IDispatch*>(a.get()));
    for (IDispatch* d : {static_cast<IDispatch*>(a.get()), static_cast<IDispatch*>(holder.get())}) {
        _variant_t text;
        EXPECT_EQ(Call(d, DISPID_VALUE, kGet, {}, &text), E_OUTOFMEMORY);
        EXPECT_EQ(text.vt, VT_EMPTY);
    }
    SetBlockLimit(outer);
    EXPECT_EQ(holder->to().size(), 2u * 8000 + 400 + 12);
}

}  // namespace

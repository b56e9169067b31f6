// JSON values as late-bound objects: members by name, the default member,
// length, and the enumerators that For Each uses.
#include <gtest/gtest.h>

#include "json_test_helpers.h"

namespace {

// Every name is a key, exactly as written; reading one hands out a reference
// to its entry, so writing through it changes the object.
TEST(JsonObjectMembers, NamesAreKeysReadByReference) {
    Obj o(L"\"name\": \"x\", \"n\": 1");
    HRESULT hr;
    EXPECT_EQ(IdOf(o.get(), L"Name", &hr), DISPID_UNKNOWN);
    EXPECT_EQ(hr, S_OK);
    _variant_t r;
    ASSERT_EQ(Call(o.get(), DISPID_UNKNOWN, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    ASSERT_EQ(r.vt, VT_BYREF | VT_VARIANT);
    EXPECT_EQ(r.pvarVal->vt, VT_EMPTY);
    EXPECT_EQ(o->to(), L"{\"Name\":\"\",\"n\":1,\"name\":\"x\"}");

    IdOf(o.get(), L"n");
    _variant_t n;
    ASSERT_EQ(Call(o.get(), DISPID_UNKNOWN, DISPATCH_PROPERTYGET, {}, &n), S_OK);
    ASSERT_EQ(n.vt, VT_BYREF | VT_VARIANT);
    *static_cast<_variant_t*>(n.pvarVal) = 3LL;
    EXPECT_EQ(o->to(), L"{\"Name\":\"\",\"n\":3,\"name\":\"x\"}");

    // A put stores a copy of what a reference argument refers to.
    _variant_t seven(7LL);
    IdOf(o.get(), L"name");
    ASSERT_EQ(Call(o.get(), DISPID_UNKNOWN, kPut, {Ref(&seven)}, nullptr), S_OK);
    seven = 8LL;
    EXPECT_EQ(o->to(), L"{\"Name\":\"\",\"n\":3,\"name\":7}");
}

TEST(JsonObjectMembers, DefaultMember) {
    Obj o(L"\"a\": 1");
    _variant_t key(L"a"), missing(L"z"), k(L"k"), five(5LL);

    _variant_t a;
    ASSERT_EQ(Call(o.get(), DISPID_VALUE, kGet, {Ref(&key)}, &a), S_OK);
    ASSERT_EQ(a.vt, VT_BYREF | VT_VARIANT);
    EXPECT_EQ(a.pvarVal, &o->m_map[L"a"]);
    _variant_t z;
    ASSERT_EQ(Call(o.get(), DISPID_VALUE, kGet, {missing}, &z), S_OK);
    EXPECT_EQ(o->m_map.count(L"z"), 1u);
    ASSERT_EQ(Call(o.get(), DISPID_VALUE, kPut, {k, Ref(&five)}, nullptr), S_OK);
    EXPECT_EQ(o->m_map[L"k"].vt, VT_I8);

    _variant_t text;
    ASSERT_EQ(Call(o.get(), DISPID_VALUE, kGet, {}, &text), S_OK);
    EXPECT_EQ(Text(text), L"{\"a\":1,\"k\":5,\"z\":\"\"}");

    // Assigning a text reads it again and answers the object itself.
    _variant_t json(L"{\"b\": 2}"), self;
    ASSERT_EQ(Call(o.get(), DISPID_VALUE, kPut, {json}, &self), S_OK);
    EXPECT_EQ(self.vt, VT_DISPATCH);
    EXPECT_EQ(self.pdispVal, static_cast<IDispatch*>(o.get()));
    EXPECT_EQ(o->m_refc, 2u);
    EXPECT_EQ(o->to(), L"{\"b\":2}");
}

// The text to read again may be one of the object's own members, which the
// re-read frees.
TEST(JsonObjectMembers, ReadingAgainFromOwnMember) {
    Obj o(L"\"t\": \"{\\\"u\\\": 1}\"");
    ASSERT_EQ(Call(o.get(), DISPID_VALUE, kPut, {Ref(&o->m_map[L"t"])}, nullptr), S_OK);
    EXPECT_EQ(o->to(), L"{\"u\":1}");
}

TEST(JsonObjectMembers, Failures) {
    Obj o(L"\"a\": 1");
    const _variant_t one(1LL), text(L"a"), cut(L"{\"x"), v(2LL);
    const struct {
        DISPID id;
        WORD flags;
        std::vector<VARIANT> args;
        HRESULT hr;
    } cases[] = {
        {DISPID_VALUE, kGet, {one}, E_INVALIDARG},          // a key must be a string
        {DISPID_VALUE, kPut, {one, v}, E_INVALIDARG},
        {DISPID_VALUE, kPut, {one}, E_INVALIDARG},          // so must a text to read
        {DISPID_VALUE, kPut, {cut}, E_INVALIDARG},          // which must read completely
        {DISPID_VALUE, kGet, {text, text}, DISP_E_BADPARAMCOUNT},
        {DISPID_VALUE, kPut, {text, text, v}, DISP_E_BADPARAMCOUNT},
        {7, kGet, {}, DISP_E_MEMBERNOTFOUND},
    };
    IdOf(o.get(), L"a");
    for (const auto& c : cases) {
        _variant_t result;
        EXPECT_EQ(Call(o.get(), c.id, c.flags, c.args, &result), c.hr) << c.id << " " << c.flags;
        EXPECT_EQ(result.vt, VT_EMPTY);
    }
    // A text that is not JSON is refused before anything is read: the object
    // and the entry looked up last stay as they were.
    _variant_t kept;
    ASSERT_EQ(Call(o.get(), DISPID_UNKNOWN, kGet, {}, &kept), S_OK);
    ASSERT_EQ(kept.vt, VT_BYREF | VT_VARIANT);
    EXPECT_EQ(kept.pvarVal->llVal, 1);
}

TEST(JsonArrayMembers, LengthInAnyCase) {
    Arr a(L"1, 2, 3");
    for (const wchar_t* name : {L"length", L"LENGTH", L"Length"}) {
        HRESULT hr;
        EXPECT_EQ(IdOf(a.get(), name, &hr), DISPID_JSON_LENGTH);
        EXPECT_EQ(hr, S_OK);
    }
    _variant_t n;
    ASSERT_EQ(Call(a.get(), DISPID_JSON_LENGTH, kGet, {}, &n), S_OK);
    EXPECT_EQ(n.vt, VT_I8);
    EXPECT_EQ(n.llVal, 3);

    HRESULT hr = S_OK;
    std::string printed = StdoutOf([&] { IdOf(a.get(), L"size", &hr); });
    EXPECT_EQ(printed, "###GetIDsOfNames: Implement here 'vellum' line 385. (size)\n");
    IdOf(a.get(), L"size", &hr);
    EXPECT_EQ(hr, DISP_E_MEMBERNOTFOUND);
}

// Elements are read as copies; only the default member's put changes them.
TEST(JsonArrayMembers, ElementsAreCopies) {
    Arr a(L"1, {\"n\": 2}, \"s\"");
    _variant_t zero(0LL), one(1LL), two(2LL);
    _variant_t e;
    ASSERT_EQ(Call(a.get(), DISPID_VALUE, kGet, {Ref(&zero)}, &e), S_OK);
    EXPECT_EQ(e.vt, VT_I8);
    e = 10LL;
    EXPECT_EQ(a->m_vec[0].llVal, 1);
    _variant_t nested;
    ASSERT_EQ(Call(a.get(), DISPID_VALUE, kGet, {one}, &nested), S_OK);
    EXPECT_EQ(nested.vt, VT_DISPATCH);
    EXPECT_EQ(nested.pdispVal, a->m_vec[1].pdispVal);  // the same object, referenced once more

    _variant_t value(L"new");
    ASSERT_EQ(Call(a.get(), DISPID_VALUE, kPut, {two, Ref(&value)}, nullptr), S_OK);
    EXPECT_EQ(Text(a->m_vec[2]), L"new");
    EXPECT_EQ(a->to(), L"[1,{\"n\":2},\"new\"]");
}

TEST(JsonArrayMembers, IndexesOutsideOrNotIntegersFail) {
    Arr a(L"1, 2, 3");
    VARIANT i4;
    VariantInit(&i4);
    i4.vt = VT_I4;
    const _variant_t bad[] = {_variant_t(3LL), _variant_t(-1LL), _variant_t(L"0"), _variant_t(0.0),
                              _variant_t(i4)};
    const _variant_t v(9LL);
    for (const auto& index : bad) {
        _variant_t result;
        EXPECT_EQ(Call(a.get(), DISPID_VALUE, kGet, {index}, &result), E_INVALIDARG) << index.vt;
        EXPECT_EQ(Call(a.get(), DISPID_VALUE, kPut, {index, v}, &result), E_INVALIDARG) << index.vt;
    }
    EXPECT_EQ(a->to(), L"[1,2,3]");
}

TEST(JsonArrayMembers, DefaultMemberText) {
    Arr a(L"1, 2");
    _variant_t json(L"[7, 8]"), more(L"9"), number(1LL), self, text;
    ASSERT_EQ(Call(a.get(), DISPID_VALUE, kPut, {json}, &self), S_OK);
    EXPECT_EQ(self.pdispVal, static_cast<IDispatch*>(a.get()));
    ASSERT_EQ(Call(a.get(), DISPID_VALUE, kPut, {more}, nullptr), S_OK);
    ASSERT_EQ(Call(a.get(), DISPID_VALUE, kGet, {}, &text), S_OK);
    EXPECT_EQ(Text(text), L"[7,8,9]");
    EXPECT_EQ(Call(a.get(), DISPID_VALUE, kPut, {number}, nullptr), E_INVALIDARG);
    EXPECT_EQ(Call(a.get(), DISPID_VALUE, kGet, {number, number}, nullptr), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(a.get(), 2, kGet, {}, nullptr), DISP_E_MEMBERNOTFOUND);
}

// Asks the value for its enumerator as For Each does.
IEnumVARIANT* EnumeratorOf(IDispatch* d) {
    _variant_t e;
    EXPECT_EQ(Call(d, DISPID_NEWENUM, DISPATCH_METHOD, {}, &e), S_OK);
    EXPECT_EQ(e.vt, VT_UNKNOWN);
    return static_cast<IEnumVARIANT*>(e.punkVal);  // VT_UNKNOWN owns nothing: the reference is ours
}

// Takes up to `count` values; returns Next's result and appends the texts.
HRESULT Take(IEnumVARIANT* e, ULONG count, std::vector<std::wstring>& texts) {
    std::vector<VARIANT> values(count);
    ULONG fetched = 99;
    HRESULT hr = e->Next(count, values.data(), &fetched);
    EXPECT_LE(fetched, count);
    for (ULONG i = 0; i < fetched; i++) {
        _variant_t text;
        VariantChangeType(&text, &values[i], 0, VT_BSTR);
        texts.push_back(Text(text));
        VariantClear(&values[i]);
    }
    return hr;
}

TEST(JsonEnumerators, ObjectYieldsKeysArrayYieldsValues) {
    Obj o(L"\"b\": 1, \"a\": 2, \"B\": 3");
    Arr a(L"\"x\", 2, {\"n\": [3]}");
    const struct {
        IDispatch* value;
        std::vector<std::wstring> yields;
    } cases[] = {
        {o.get(), {L"B", L"a", L"b"}},
        {a.get(), {L"x", L"2", L"{\"n\":[3]}"}},
    };
    for (const auto& c : cases) {
        IEnumVARIANT* e = EnumeratorOf(c.value);
        std::vector<std::wstring> texts;
        EXPECT_EQ(Take(e, 2, texts), S_OK);
        EXPECT_EQ(Take(e, 2, texts), S_FALSE);
        EXPECT_EQ(Take(e, 1, texts), S_FALSE);
        EXPECT_EQ(texts, c.yields);
        VARIANT unused;
        EXPECT_EQ(e->Next(1, &unused, nullptr), S_FALSE);

        void* same = nullptr;
        EXPECT_EQ(e->QueryInterface(IID_IEnumVARIANT, &same), S_OK);
        EXPECT_EQ(same, static_cast<void*>(e));
        EXPECT_EQ(e->Release(), 1u);
        EXPECT_EQ(e->QueryInterface(IID_IDispatch, &same), E_NOINTERFACE);
        EXPECT_EQ(e->Skip(1), E_NOTIMPL);
        EXPECT_EQ(e->Reset(), E_NOTIMPL);
        EXPECT_EQ(e->Release(), 0u);
    }
    EXPECT_EQ(a->m_vec[2].pdispVal->AddRef(), 2u);  // the copies handed out were released
    a->m_vec[2].pdispVal->Release();
}

// Reading a new text into the container while it is enumerated replaces its
// storage; the enumerator carries on from where it was.
TEST(JsonEnumerators, SurviveTheContainerBeingReplaced) {
    Obj o(L"\"a\": 1, \"b\": 2");
    IEnumVARIANT* e = EnumeratorOf(o.get());
    std::vector<std::wstring> keys;
    Take(e, 1, keys);
    o->from(L"{\"0\": 0, \"c\": 3}");
    EXPECT_EQ(Take(e, 5, keys), S_FALSE);
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"a", L"c"}));
    e->Release();

    Arr a(L"1, 2, 3");
    e = EnumeratorOf(a.get());
    std::vector<std::wstring> values;
    Take(e, 2, values);
    a->from(L"[9]");
    EXPECT_EQ(Take(e, 5, values), S_FALSE);
    a->from(L"7, 8");
    EXPECT_EQ(Take(e, 5, values), S_FALSE);
    EXPECT_EQ(values, (std::vector<std::wstring>{L"1", L"2", L"8"}));
    e->Release();
}

}  // namespace

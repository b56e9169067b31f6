/*
 * These tests pin down how VARIANT and its _variant_t wrapper handle ownership. Init zeroes every
 * byte, and clearing drops dispatch references and string storage but leaves unknown and
 * by-reference pointers alone. Copies duplicate text and add references, and assignment clears the
 * old value first. Truth conversion, error checking and the byte layout shared with other code are
 * fixed here as well. FakeObject and FakeEnum expose m_refc, so each test can count AddRef and
 * Release calls.
 */
#include "variant.h"

#include <gtest/gtest.h>

#include <cstring>

#include "helpers.h"

namespace {

TEST(Variant, InitZeroesTheWholeRecord) {
    VARIANT v;
    // Filling with 0xAB first makes any byte VariantInit skips show up as non-zero, and the
    // streamed index names that byte.
    std::memset(static_cast<void*>(&v), 0xAB, sizeof v);
    VariantInit(&v);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&v);
    for (size_t i = 0; i < sizeof v; i++) EXPECT_EQ(bytes[i], 0) << i;
}

TEST(Variant, ClearReleasesOnlyWhatIsOwned) {
    FakeObject obj;
    FakeEnum en;
    VARIANT d{}, nothing{}, unk{}, ref{}, s{};
    // The extra reference is the one d gives up when cleared, which should bring the count back to
    // 1.
    obj.AddRef();
    d.vt = VT_DISPATCH, d.pdispVal = &obj;
    // A dispatch tag with a null pointer checks that clearing copes with nothing to release.
    nothing.vt = VT_DISPATCH;
    unk.vt = VT_UNKNOWN, unk.punkVal = &en;
    ref.vt = VT_BYREF | VT_VARIANT, ref.pvarVal = &d;
    s.vt = VT_BSTR, s.bstrVal = SysAllocString(L"owned");
    // ref is cleared before d, so if clearing a by-reference value released what it points at,
    // clearing d would take the count below 1.
    for (VARIANT* v : {&ref, &d, &nothing, &unk, &s}) {
        EXPECT_EQ(VariantClear(v), S_OK);
        EXPECT_EQ(v->vt, VT_EMPTY);
    }
    EXPECT_EQ(obj.m_refc, 1u);  // the reference held by d went away
    EXPECT_EQ(en.m_refc, 1u);   // unknown values own nothing
    EXPECT_EQ(ref.pvarVal, &d);  // value bytes stay as they were
}

TEST(Variant, CopyIsIndependent) {
    FakeObject obj;
    FakeEnum en;
    _variant_t text = Text(L"abc");
    _variant_t copy(text);
    EXPECT_EQ(copy.vt, VT_BSTR);
    // The copy must get its own allocation rather than share the source's pointer.
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    EXPECT_EQ(TextOf(copy), L"abc");

    // A string tag with a null pointer copies as null instead of failing or becoming empty.
    _variant_t null_text = Tagged(VT_BSTR);
    _variant_t null_copy(null_text);
    EXPECT_EQ(null_copy.vt, VT_BSTR);
    EXPECT_EQ(null_copy.bstrVal, nullptr);

    _variant_t cut;
    cut.vt = VT_BSTR, cut.bstrVal = SysAllocStringLen(L"ab\0cd", 5);
    _variant_t cut_copy(cut);
    EXPECT_EQ(SysStringLen(cut_copy.bstrVal), 2u);  // characters after a zero are not copied

    {
        _variant_t held(static_cast<IDispatch*>(&obj));
        _variant_t again(held);
        // obj's own 1, plus one for held and one for its copy, gives 3; leaving the block releases
        // both.
        EXPECT_EQ(obj.m_refc, 3u);
    }
    EXPECT_EQ(obj.m_refc, 1u);

    _variant_t unk = Tagged(VT_UNKNOWN);
    unk.punkVal = &en;
    // Copying an unknown duplicates the pointer without AddRef, as the unchanged count shows.
    _variant_t unk_copy(unk);
    EXPECT_EQ(unk_copy.punkVal, &en);
    EXPECT_EQ(en.m_refc, 1u);  // plain bits

    _variant_t nothing(static_cast<IDispatch*>(nullptr));
    _variant_t nothing_copy(nothing);
    EXPECT_EQ(nothing_copy.vt, VT_DISPATCH);
    EXPECT_EQ(nothing_copy.pdispVal, nullptr);
}

TEST(Variant, CopyOntoItselfChangesNothing) {
    _variant_t s = Text(L"same");
    BSTR before = s.bstrVal;
    // Copying onto itself must keep the same pointer; clearing the destination first would free
    // the source before it was read.
    EXPECT_EQ(VariantCopy(&s, &s), S_OK);
    EXPECT_EQ(s.bstrVal, before);
    s = s;
    // The string being assigned is the one the variant owns, so it must still be readable after
    // the old value is cleared.
    s = s.bstrVal;  // assigning its own text
    EXPECT_EQ(TextOf(s), L"same");
}

TEST(Variant, WrapperConstructionAndAssignment) {
    FakeObject obj;
    EXPECT_EQ(_variant_t().vt, VT_EMPTY);
    _variant_t i(42LL);
    EXPECT_EQ(i.vt, VT_I8);
    EXPECT_EQ(i.llVal, 42);
    // A plain int is widened to VT_I8 too.
    EXPECT_EQ(_variant_t(7).vt, VT_I8);
    // True is stored as -1 and false as 0.
    EXPECT_EQ(_variant_t(true).boolVal, -1);
    EXPECT_EQ(_variant_t(false).boolVal, 0);
    EXPECT_EQ(_variant_t(false).vt, VT_BOOL);

    _variant_t v(static_cast<IDispatch*>(&obj));
    EXPECT_EQ(obj.m_refc, 2u);
    v = 5LL;  // clears first
    EXPECT_EQ(obj.m_refc, 1u);
    EXPECT_EQ(v.vt, VT_I8);

    // A null BSTR keeps the string tag instead of turning the value empty.
    v = static_cast<BSTR>(nullptr);
    EXPECT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(v.bstrVal, nullptr);

    _variant_t moved(std::move(v));
    EXPECT_EQ(moved.vt, VT_BSTR);
    // The moved-from wrapper is left VT_EMPTY, so its destructor releases nothing.
    EXPECT_EQ(v.vt, VT_EMPTY);

    _variant_t target = Text(L"old");
    target = _variant_t(9LL);
    EXPECT_EQ(target.llVal, 9);
}

TEST(Variant, AttachAndDetachTransferOwnership) {
    FakeObject obj;
    _variant_t v(static_cast<IDispatch*>(&obj));
    // Detach hands the reference over without Release and empties v, so v's destructor cannot drop
    // it.
    VARIANT raw = v.Detach();
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(obj.m_refc, 2u);  // still owned, now by raw

    _variant_t w;
    // Attach takes raw and empties it, so only w owns the reference and the count stays 2.
    w.Attach(raw);
    EXPECT_EQ(raw.vt, VT_EMPTY);
    EXPECT_EQ(w.pdispVal, &obj);
    EXPECT_EQ(obj.m_refc, 2u);
    VariantClear(&w);
    EXPECT_EQ(obj.m_refc, 1u);
}

TEST(Variant, TruthOfValues) {
    struct Case {
        _variant_t v;
        bool truth;
    };
    // Only -1 is true for VT_BOOL. Text matches TRUE or FALSE in any case, numbers are true when
    // non-zero, and Empty and Null are false.
    Case cases[] = {
        {_variant_t(true), true},     {_variant_t(false), false},
        {Tagged(VT_BOOL, 1), false},  // only -1 is True
        {Text(L"TRUE"), true},        {Text(L"fAlSe"), false},
        {_variant_t(3LL), true},      {_variant_t(0LL), false},
        {_variant_t(), false},
        {Tagged(VT_NULL), false},  // a condition that is Null does not hold
        {_variant_t(0.5), true},
    };
    for (const Case& c : cases) EXPECT_EQ(static_cast<bool>(c.v), c.truth);

    // A word other than true or false, a trailing space, or a null string must throw a type
    // mismatch instead of returning a value.
    for (const _variant_t& bad : {Text(L"yes"), Text(L"true "), Tagged(VT_BSTR)}) {
        try {
            (void)static_cast<bool>(bad);
            ADD_FAILURE() << "no exception for " << TextOf(bad).size();
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), DISP_E_TYPEMISMATCH);
        }
    }
}

TEST(Variant, CheckErrorThrowsOnlyFailures) {
    EXPECT_NO_THROW(_com_util::CheckError(S_OK));
    // S_FALSE is a success code, so only real failures throw, and they carry their own code.
    EXPECT_NO_THROW(_com_util::CheckError(S_FALSE));
    try {
        _com_util::CheckError(DISP_E_DIVBYZERO);
        ADD_FAILURE();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), DISP_E_DIVBYZERO);
    }
}

TEST(Variant, LayoutIsTheSharedContract) {
    EXPECT_EQ(sizeof(VARIANT), 16u);
    EXPECT_EQ(sizeof(_variant_t), sizeof(VARIANT));
    EXPECT_EQ(offsetof(VARIANT, llVal), 8u);
    EXPECT_EQ(offsetof(DECIMAL, Hi32), 4u);
    EXPECT_EQ(offsetof(DECIMAL, Lo64), 8u);
    EXPECT_EQ(sizeof(SYSTEMTIME), 16u);
    // The array and by-reference flags combine with VT_VARIANT into these exact tag values.
    EXPECT_EQ(VT_ARRAY | VT_VARIANT, 0x200C);
    EXPECT_EQ(VT_BYREF | VT_VARIANT, 0x400C);
    EXPECT_EQ(static_cast<uint32_t>(E_INVALIDARG), 0x80070057u);
    EXPECT_EQ(IID_IDispatch.Data1, 0x00020400ul);
    EXPECT_TRUE(IID_NULL == CLSID_NULL);
    EXPECT_FALSE(IID_IDispatch == IID_IEnumVARIANT);
}

}  // namespace

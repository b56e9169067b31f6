/*
 * Tests a SAFEARRAY implementation that holds only VARIANT elements. Creation refuses other
 * element types and sizes it cannot describe, and it fills in the dimensions, the FADF_VARIANT
 * flag, the whole block's byte size and a zero bound after the last dimension. Copies are deep:
 * strings and nested arrays are duplicated and objects gain a reference. Elements gives direct
 * access to the element block, and ArrayValue wraps a fresh array in a _variant_t so that
 * VariantCopy and VariantClear drive copying and destruction. A descriptor without FADF_VARIANT is
 * refused by both copy and destroy.
 */
#include "safearray.h"

#include <gtest/gtest.h>

#include "helpers.h"

namespace {

// Locks and unlocks at once, so the lock count ends where it started. The tests then read and
// write elements through the returned pointer after unlocking.
VARIANT* Elements(SAFEARRAY* psa) {
    void* data = nullptr;
    EXPECT_EQ(SafeArrayAccessData(psa, &data), S_OK);
    EXPECT_EQ(SafeArrayUnaccessData(psa), S_OK);
    return static_cast<VARIANT*>(data);
}

// Elements of the fresh array start as VT_EMPTY. The _variant_t owns the array and destroys it
// when it is cleared.
_variant_t ArrayValue(std::initializer_list<SAFEARRAYBOUND> bounds) {
    std::vector<SAFEARRAYBOUND> b(bounds);
    _variant_t v;
    v.parray = SafeArrayCreate(VT_VARIANT, static_cast<UINT>(b.size()), b.data());
    v.vt = VT_ARRAY | VT_VARIANT;
    return v;
}

TEST(SafeArray, OnlyVariantElements) {
    SAFEARRAYBOUND b = {3, 0};
    EXPECT_EQ(SafeArrayCreate(VT_BSTR, 1, &b), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_I8, 1, &b), nullptr);
}

TEST(SafeArray, CreateDescribesTheBlock) {
    SAFEARRAYBOUND b[] = {{3, 0}, {4, 0}};
    SAFEARRAY* psa = SafeArrayCreate(VT_VARIANT, 2, b);
    ASSERT_NE(psa, nullptr);
    EXPECT_EQ(psa->cDims, 2);
    EXPECT_EQ(psa->fFeatures, FADF_VARIANT);
    // cbElements here is the byte size of the whole block: 3 × 4 = 12 elements.
    EXPECT_EQ(psa->cbElements, 12 * sizeof(VARIANT));
    EXPECT_EQ(psa->cLocks, 0u);
    EXPECT_EQ(SafeArrayElementCount(psa), 12u);
    EXPECT_EQ(psa->rgsabound[2].cElements, 0u);  // terminator
    EXPECT_EQ(psa->rgsabound[2].lLbound, 0);
    VARIANT* e = Elements(psa);
    for (int i = 0; i < 12; i++) EXPECT_EQ(e[i].vt, VT_EMPTY);
    LONG lb = -9, ub = -9;
    EXPECT_EQ(SafeArrayGetLBound(psa, 1, &lb), S_OK);
    EXPECT_EQ(lb, 0);
    EXPECT_EQ(SafeArrayGetUBound(psa, 1, &ub), S_OK);
    EXPECT_EQ(ub, 2);
    // The second dimension has 4 elements from 0, so its upper bound is 0 + 4 − 1 = 3.
    SafeArrayGetUBound(psa, 2, &ub);
    EXPECT_EQ(ub, 3);
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, EmptyDimension) {
    SAFEARRAYBOUND b = {0, 0};
    SAFEARRAY* psa = SafeArrayCreate(VT_VARIANT, 1, &b);
    ASSERT_NE(psa, nullptr);
    // Even an array with zero elements gets a data pointer.
    EXPECT_NE(psa->pvData, nullptr);
    LONG ub = 0;
    SafeArrayGetUBound(psa, 1, &ub);
    // The upper bound is lLbound + cElements − 1 = 0 + 0 − 1.
    EXPECT_EQ(ub, -1);
    SAFEARRAY* copy = nullptr;
    EXPECT_EQ(SafeArrayCopy(psa, &copy), S_OK);
    EXPECT_EQ(copy->cbElements, 0u);
    SafeArrayDestroy(copy);
    SafeArrayDestroy(psa);
}

TEST(SafeArray, TooLargeToDescribeIsRefused) {
    SAFEARRAYBOUND b[] = {{0x10000, 0}, {0x10000, 0}};  // 2^32 elements
    // Creation must return null rather than an array.
    EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 2, b), nullptr);
}

TEST(SafeArray, CopyIsDeep) {
    FakeObject obj;
    _variant_t outer = ArrayValue({{3, 0}});
    VARIANT* e = Elements(outer.parray);
    e[0].vt = VT_BSTR, e[0].bstrVal = SysAllocString(L"s");
    // The element takes over the added reference, so the object's count reads 2 together with its
    // own.
    e[1].vt = VT_DISPATCH, e[1].pdispVal = &obj, obj.AddRef();
    _variant_t inner = ArrayValue({{1, 0}});
    Elements(inner.parray)[0] = Text(L"deep").Detach();
    // Detach moves the nested array into the outer element and leaves inner empty, so inner's
    // destructor does not destroy the array.
    e[2] = inner.Detach();
    EXPECT_EQ(obj.m_refc, 2u);
    {
        _variant_t copy(outer);  // through VariantCopy
        ASSERT_NE(copy.parray, outer.parray);
        VARIANT* c = Elements(copy.parray);
        EXPECT_NE(c[0].bstrVal, e[0].bstrVal);
        EXPECT_EQ(TextOf(c[0]), L"s");
        // Copying the VT_DISPATCH element added one reference: 2 becomes 3.
        EXPECT_EQ(obj.m_refc, 3u);
        EXPECT_NE(c[2].parray, e[2].parray);
        EXPECT_NE(Elements(c[2].parray)[0].bstrVal, Elements(e[2].parray)[0].bstrVal);

        VARIANT* changed = Elements(c[2].parray);  // changing the copy ...
        VariantClear(changed);
        *changed = _variant_t(1LL).Detach();
        EXPECT_EQ(TextOf(Elements(e[2].parray)[0]), L"deep");  // ... leaves the source
    }
    EXPECT_EQ(obj.m_refc, 2u);  // destroying the copy released exactly its reference
    VariantClear(&outer);
    // Clearing the source releases the element's reference, leaving only the object's initial one.
    EXPECT_EQ(obj.m_refc, 1u);
}

TEST(SafeArray, RefusesForeignDescriptors) {
    SAFEARRAYBOUND b = {1, 0};
    SAFEARRAY* psa = SafeArrayCreate(VT_VARIANT, 1, &b);
    // With FADF_VARIANT cleared the descriptor reads as foreign, and both copy and destroy answer
    // E_NOTIMPL.
    psa->fFeatures = 0;
    SAFEARRAY* out = reinterpret_cast<SAFEARRAY*>(0x1);
    EXPECT_EQ(SafeArrayCopy(psa, &out), E_NOTIMPL);
    // A refused copy must leave the out pointer as it was, which the marker value shows.
    EXPECT_EQ(out, reinterpret_cast<SAFEARRAY*>(0x1));
    EXPECT_EQ(SafeArrayDestroy(psa), E_NOTIMPL);
    // Restoring the flag lets destroy succeed, so the array is still released.
    psa->fFeatures = FADF_VARIANT;
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

}  // namespace

#include "comptr.h"

#include <gtest/gtest.h>

#include "helpers.h"

namespace {

TEST(ComPtr, CountsReferences) {
    FakeObject obj;
    {
        _disp_ptr_t taken(&obj, false);
        EXPECT_EQ(obj.m_refc, 1u);
        taken.Detach();
    }
    EXPECT_EQ(obj.m_refc, 1u);  // detached: not released
    {
        _disp_ptr_t a(&obj, true);
        _disp_ptr_t b(a);
        EXPECT_EQ(obj.m_refc, 3u);
        _disp_ptr_t c(std::move(b));
        EXPECT_EQ(b.m_p, nullptr);
        EXPECT_EQ(obj.m_refc, 3u);
        a = a.m_p;  // its own pointer: unchanged
        a = a;
        EXPECT_EQ(obj.m_refc, 3u);
        a = nullptr;
        EXPECT_EQ(obj.m_refc, 2u);
        EXPECT_EQ(static_cast<IDispatch*>(c), &obj);
        EXPECT_EQ(c->AddRef(), 3u);
        c.Attach(&obj);  // releases the old, takes the new without AddRef
        EXPECT_EQ(obj.m_refc, 2u);
    }
    EXPECT_EQ(obj.m_refc, 1u);  // only the creator's reference is left
}

TEST(ComPtr, AssignmentLastReference) {
    // Keeping the new pointer before releasing the old keeps self-assignment
    // safe even when this holds the only reference.
    FakeObject obj;
    _disp_ptr_t only(&obj, false);
    only = static_cast<IDispatch*>(&obj);
    EXPECT_EQ(obj.m_refc, 1u);
    only.Detach();
}

TEST(ComPtr, QueriesTheObjectOfAValue) {
    FakeEnum en;
    FakeObject obj;
    _variant_t unk = Tagged(VT_UNKNOWN);
    unk.punkVal = &en;
    {
        _enum_ptr_t e(unk);
        EXPECT_EQ(static_cast<IEnumVARIANT*>(e), &en);
        EXPECT_EQ(en.m_refc, 2u);
    }
    EXPECT_EQ(en.m_refc, 1u);

    _variant_t disp(static_cast<IDispatch*>(&obj));
    {
        _disp_ptr_t d(disp);  // the dispatch interface itself: kept directly
        EXPECT_EQ(static_cast<IDispatch*>(d), &obj);
        EXPECT_EQ(obj.m_refc, 3u);
        _enum_ptr_t refused(disp);  // the object answers no query
        EXPECT_EQ(static_cast<IEnumVARIANT*>(refused), nullptr);
    }
    EXPECT_EQ(obj.m_refc, 2u);

    _variant_t nothing(static_cast<IDispatch*>(nullptr));
    EXPECT_EQ(static_cast<IEnumVARIANT*>(_enum_ptr_t(nothing)), nullptr);
    EXPECT_EQ(static_cast<IEnumVARIANT*>(_enum_ptr_t(_variant_t(1LL))), nullptr);
}

}  // namespace

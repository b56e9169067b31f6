#include "conversion.h"

#include <gtest/gtest.h>

#include "helpers.h"

namespace {

TEST(VariantOrder, FollowsComparison) {
    EXPECT_TRUE(_variant_t(1LL) < _variant_t(2LL));
    EXPECT_FALSE(_variant_t(2LL) < _variant_t(1LL));
    EXPECT_TRUE(Text(L"ABC") < Text(L"abc"));
    // A pair that does not compare is not less either way.
    _variant_t null = Tagged(VT_NULL);
    EXPECT_FALSE(null < _variant_t(1LL));
    EXPECT_FALSE(_variant_t(1LL) < null);
}

}  // namespace

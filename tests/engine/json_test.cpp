/*
 * Checks that an array read from the bare text "1" writes back as "[1]".
 */
#include <gtest/gtest.h>
#include "json.h"
TEST(Json, Builds) { JSONArray a(L"1"); EXPECT_EQ(a.to(), L"[1]"); }

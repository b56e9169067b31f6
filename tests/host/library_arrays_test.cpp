// Bounds, Array, Join, Split and Filter, including the partial results of
// Join and Filter.
#include "library_harness.h"

namespace {
typedef std::vector<std::wstring> Texts;

// A two-dimensional array with 3 and 4 elements.
_variant_t Matrix() {
    SAFEARRAYBOUND b[2] = {{3, 0}, {4, 0}};
    _variant_t v;
    v.vt = VT_ARRAY | VT_VARIANT;
    v.parray = SafeArrayCreate(VT_VARIANT, 2, b);
    return v;
}
}  // namespace

using Arrays = Lib;

TEST_F(Arrays, BoundsPerDimension) {
    EXPECT_I8(call(L"UBound", {Matrix()}), 2);
    EXPECT_I8(call(L"UBound", {Matrix(), 1}), 2);
    EXPECT_I8(call(L"UBound", {Matrix(), 2}), 3);
    EXPECT_I8(call(L"LBound", {Matrix(), 2}), 0);
    EXPECT_I8(call(L"UBound", {Values({})}), -1);
    EXPECT_I8(call(L"LBound", {Values({})}), 0);
}

// The dimension must lie inside the descriptor; anything else is refused.
TEST_F(Arrays, BoundsRefusals) {
    for (auto d : {0LL, -1LL, 3LL, 1LL << 40}) {
        EXPECT_FAILS(call(L"UBound", {Matrix(), d}), kInvalid);
        EXPECT_FAILS(call(L"LBound", {Matrix(), d}), kInvalid);
    }
    EXPECT_FAILS(call(L"UBound", {Matrix(), 1.0}), kInvalid);
    EXPECT_FAILS(call(L"UBound", {L"abc"}), kInvalid);
    EXPECT_FAILS(call(L"LBound"), kInvalid);
}

TEST_F(Arrays, ArrayCopiesItsArguments) {
    _variant_t x(1LL);
    Call a = call(L"Array", {ByRef(&x), L"s"});
    ASSERT_EQ(a.hr, S_OK);
    ASSERT_EQ(a.v.vt, VT_ARRAY | VT_VARIANT);
    x = 2LL;
    VARIANT* e = vbs::elements(a.v.parray);
    EXPECT_EQ(e[0].vt, VT_I8);  // a value, not a reference
    EXPECT_EQ(e[0].llVal, 1);
    EXPECT_EQ(Text(e[1]), L"s");
    EXPECT_I8(call(L"UBound", {a.v}), 1);
    EXPECT_I8(call(L"UBound", {call(L"Array").v}), -1);
}

TEST_F(Arrays, JoinConvertsElements) {
    EXPECT_STR(call(L"Join", {Values({1, L"x", true}), L","}), L"1,x,-1");
    EXPECT_STR(call(L"Join", {Strings({L"a", L"b"})}), L"a b");
    EXPECT_STR(call(L"Join", {Values({})}), L"");
    EXPECT_STR(call(L"Join", {Values({1.5, _variant_t(), L"z"}), L"-"}), L"1.5--z");
}

// A conversion that fails stops the join: the text so far is the result.
TEST_F(Arrays, JoinStopsAtAnElementThatDoesNotConvert) {
    _variant_t error;
    error.vt = VT_ERROR;  // a value with no text form
    Call r = call(L"Join", {Values({L"a", L"b", error, L"c"}), L","});
    EXPECT_EQ(r.hr, kInvalid);
    EXPECT_EQ(Text(r.v), L"a,b");
    EXPECT_NE(r.out.find("(vt:10->8)"), std::string::npos);
}

TEST_F(Arrays, SplitCases) {
    struct {
        std::vector<_variant_t> args;
        Texts items;
    } cases[] = {
        {{L"a--b", L"--"}, {L"a", L"b"}},
        {{L"a,b,c", L",", 2}, {L"a", L"b,c"}},
        {{L""}, {L""}},
        {{L"a,b", L",", 0}, {}},
        {{L"a b  c"}, {L"a", L"b", L"", L"c"}},
        {{L"abc", L""}, {L"abc"}},
        {{L"1x2X3", L"x", -1, 1}, {L"1", L"2", L"3"}},
        {{L"1x2X3", L"x"}, {L"1", L"2X3"}},
        {{L"a,b,", L","}, {L"a", L"b", L""}},
        {{L",", L","}, {L"", L""}},
        {{L"ab", L"abc"}, {L"ab"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        Call r = call(L"Split", c.args);
        ASSERT_EQ(r.hr, S_OK);
        EXPECT_EQ(Items(r.v), c.items);
        EXPECT_EQ(r.v.parray->cDims, 1);
    }
}

TEST_F(Arrays, FilterKeepsOrDrops) {
    _variant_t fruit = Strings({L"apple", L"banana", L"cherry"});
    EXPECT_EQ(Items(call(L"Filter", {fruit, L"an"}).v), Texts({L"banana"}));
    EXPECT_EQ(Items(call(L"Filter", {fruit, L"an", false}).v), Texts({L"apple", L"cherry"}));
    EXPECT_EQ(Items(call(L"Filter", {fruit, L""}).v), Texts({L"apple", L"banana", L"cherry"}));
    EXPECT_EQ(Items(call(L"Filter", {fruit, L"zz"}).v), Texts({}));
    _variant_t mixed = Strings({L"Apple", L"bAnana"});
    EXPECT_EQ(Items(call(L"Filter", {mixed, L"AN", true, 1}).v), Texts({L"bAnana"}));
    EXPECT_EQ(Items(call(L"Filter", {mixed, L"AN"}).v), Texts({}));
}

// An element that is not a string stops the scan: the kept strings so far
// are the result, and the call fails.
TEST_F(Arrays, FilterStopsAtANonString) {
    Call r = call(L"Filter", {Values({L"ab", L"b", 3, L"abc"}), L"a"});
    EXPECT_EQ(r.hr, kInvalid);
    EXPECT_EQ(Items(r.v), Texts({L"ab"}));
}

// Numbers where text is wanted, doubles where a count is wanted.
TEST_F(Arrays, ArgumentsOfOtherKinds) {
    EXPECT_STR(call(L"Join", {Values({L"a", L"b"}), 1}), L"a1b");
    Call s = call(L"Split", {12, L""});
    EXPECT_STR(call(L"Join", {s.v, L"|"}), L"12");
    Call c = call(L"Split", {L"a,b,c", L",", 2.0});
    EXPECT_STR(call(L"Join", {c.v, L"|"}), L"a|b,c");
    Call t = call(L"Split", {L"aXbxc", L"x", -1, 1});
    EXPECT_STR(call(L"Join", {t.v, L"|"}), L"a|b|c");
    Call f = call(L"Filter", {Strings({L"Apple", L"pear"}), L"a", true, 1.0});
    EXPECT_STR(call(L"Join", {f.v, L"|"}), L"Apple|pear");
}

TEST_F(Arrays, Refusals) {
    EXPECT_FAILS(call(L"Join", {L"a,b"}), kInvalid);
    EXPECT_FAILS(call(L"Join", {Matrix()}), kInvalid);  // one dimension only
    EXPECT_FAILS(call(L"Split", {Values({})}), kInvalid);
    EXPECT_FAILS(call(L"Filter", {Strings({L"a"}), L"a", 0}), kInvalid);  // include must be a boolean
    EXPECT_FAILS(call(L"Filter", {L"a", L"a"}), kInvalid);
    EXPECT_FAILS(call(L"Filter", {Strings({L"a"}), Values({})}), kInvalid);
}

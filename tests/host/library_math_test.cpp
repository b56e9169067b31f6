// Random numbers, the rounding family, Sgn and the transcendental functions.
#include <cmath>
#include <random>

#include "library_harness.h"

namespace {
// Divides a 64-bit draw by 2^64, mapping it into [0, 1]; the largest draws round to exactly 1 in
// double precision.
double Scaled(unsigned long long x) { return static_cast<double>(x) / 18446744073709551616.0; }
}  // namespace

using Math = Lib;

// A fresh object has drawn once from the generator seeded with 5489.
TEST_F(Math, RndFollowsTheMersenneTwister) {
    // A reference generator with the same seed predicts each value the object returns.
    std::mt19937_64 ref(5489);
    double first = Scaled(ref()), second = Scaled(ref()), third = Scaled(ref());
    EXPECT_R8(call(L"Rnd", {0}), first);
    EXPECT_R8(call(L"Rnd", {0}), first);  // zero repeats the last value
    EXPECT_R8(call(L"Rnd"), second);      // missing counts as 1
    EXPECT_R8(call(L"Rnd", {5}), third);
    // Pins the reference itself to a fixed number, so a change in Scaled or in the seed is caught
    // too.
    EXPECT_NEAR(first, 0.786821, 1e-6);
}

TEST_F(Math, NegativeRndAndRandomizeReseed) {
    // A negative argument reseeds with its own bits read as unsigned, so -3 seeds with 2^64 - 3. A
    // repeated Rnd(-3) reseeds again and returns the same first draw.
    std::mt19937_64 ref(static_cast<unsigned long long>(-3LL));
    double first = Scaled(ref()), second = Scaled(ref());
    EXPECT_R8(call(L"Rnd", {-3}), first);
    EXPECT_R8(call(L"Rnd", {-3}), first);
    EXPECT_R8(call(L"Rnd"), second);
    Call r = call(L"Randomize", {-3});
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.v.vt, VT_EMPTY);  // no result
    // Rnd(0) returning the first draw shows that Randomize(-3) reseeds and also draws once, just
    // as Rnd(-3) does.
    EXPECT_R8(call(L"Rnd", {0}), first);
    EXPECT_R8(call(L"Rnd"), second);
}

TEST_F(Math, EachObjectHasItsOwnGenerator) {
    // A second object on the stack, invoked directly by identifier. Its value equals the second
    // draw of a 5489 generator, so reseeding the fixture's object with -9 did not touch it.
    VBScript other;
    call(L"Rnd", {-9});
    _variant_t v;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ASSERT_EQ(other.Invoke(74, IID_NULL, 0, 1, &none, &v, nullptr, nullptr), S_OK);
    std::mt19937_64 ref(5489);
    ref();
    EXPECT_EQ(v.dblVal, Scaled(ref()));
}

TEST_F(Math, RandomRefusals) {
    // A fractional argument is refused, and Randomize(1.5) below also leaves the generator as it
    // was.
    EXPECT_FAILS(call(L"Rnd", {0.5}), kInvalid);
    double before = call(L"Rnd", {0}).v.dblVal;
    EXPECT_FAILS(call(L"Randomize", {1.5}), kInvalid);
    EXPECT_EQ(call(L"Rnd", {0}).v.dblVal, before);  // state unchanged
    // Without a seed the platform's random source seeds; the value is in [0, 1].
    EXPECT_EQ(call(L"Randomize").hr, S_OK);
    double d = call(L"Rnd", {0}).v.dblVal;
    EXPECT_TRUE(d >= 0 && d <= 1);
}

TEST_F(Math, RoundingFamily) {
    // Int floors and Fix truncates toward zero, both answering VT_I8 even for doubles. Round
    // halves away from zero and keeps an integer argument as VT_I8.
    EXPECT_I8(call(L"Int", {-2.5}), -3);
    EXPECT_I8(call(L"Int", {-2.0}), -2);
    EXPECT_I8(call(L"Int", {5}), 5);
    EXPECT_I8(call(L"Fix", {-2.5}), -2);
    EXPECT_I8(call(L"Abs", {-3}), 3);
    EXPECT_R8(call(L"Abs", {-2.5}), 2.5);
    EXPECT_R8(call(L"Round", {2.5}), 3.0);
    EXPECT_R8(call(L"Round", {-2.5}), -3.0);
    EXPECT_R8(call(L"Round", {3.14159, 2}), 314.0 / 10 / 10);
    EXPECT_I8(call(L"Round", {7, 2}), 7);
}

// Every kind that reads as a number: Empty and Booleans as integers, text
// as a double; Null gives Null.
TEST_F(Math, RoundingReadsNumbers) {
    // Text reads as a double, so 3.7 floors to 3; true is -1.
    EXPECT_I8(call(L"Int", {L"3.7"}), 3);
    EXPECT_I8(call(L"Fix", {true}), -1);
    EXPECT_I8(call(L"Abs", {_variant_t()}), 0);
    EXPECT_R8(call(L"Round", {L"2.5"}), 3.0);
    EXPECT_R8(call(L"Round", {2.567, 2.0}), 2.57);
    // A date reads as its day count, so Date(-1.5) gives 1.5 as an R8.
    EXPECT_R8(call(L"Abs", {Date(-1.5)}), 1.5);
    EXPECT_EQ(call(L"Int", {Null()}).v.vt, VT_NULL);
    EXPECT_FAILS(call(L"Fix", {L"x"}), DISP_E_TYPEMISMATCH);
}

TEST_F(Math, RoundingRefusals) {
    struct {
        const wchar_t* fn;
        std::vector<_variant_t> args;
        const char* notice;  // null: refused before the operation
    } cases[] = {
        {L"Int", {Values({})}, "###VarInt: Implement here '"},
        {L"Round", {2.5, Values({})}, nullptr},
        {L"Round", {}, nullptr},
        {L"Int", {}, nullptr},
        {L"Sgn", {}, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        Call r = call(c.fn, c.args);
        EXPECT_FAILS(r, kInvalid);
        // rfind from position 0 matches only at the start, so the notice must begin the captured
        // output. Refusals made before the operation print nothing.
        if (c.notice)
            EXPECT_EQ(r.out.rfind(c.notice, 0), 0u) << r.out;
        else
            EXPECT_EQ(r.out, "");
    }
}

TEST_F(Math, SgnComparesWithZero) {
    EXPECT_I8(call(L"Sgn", {-3.5}), -1);
    EXPECT_I8(call(L"Sgn", {0}), 0);
    EXPECT_I8(call(L"Sgn", {_variant_t()}), 0);
    EXPECT_I8(call(L"Sgn", {42}), 1);
    EXPECT_I8(call(L"Sgn", {L"-5"}), -1);  // compared as text with the text 0
    // abc sorts after the text 0, so the sign is 1.
    EXPECT_I8(call(L"Sgn", {L"abc"}), 1);
    // true is -1 and a date is its day count.
    EXPECT_I8(call(L"Sgn", {true}), -1);
    EXPECT_I8(call(L"Sgn", {Date(1)}), 1);
}

TEST_F(Math, Transcendental) {
    EXPECT_R8(call(L"Sqr", {16}), 4.0);
    EXPECT_R8(call(L"Sqr", {L"16"}), 4.0);
    EXPECT_R8(call(L"Sqr", {_variant_t()}), 0.0);
    EXPECT_R8(call(L"Sin", {0}), 0.0);
    EXPECT_R8(call(L"Cos", {0.0}), 1.0);
    EXPECT_R8(call(L"Tan", {1}), std::tan(1.0));
    EXPECT_R8(call(L"Atn", {1}), std::atan(1.0));
    EXPECT_R8(call(L"Exp", {1}), std::exp(1.0));
    EXPECT_R8(call(L"Log", {10}), std::log(10.0));
    // Log answers minus infinity for 0 and NaN for -1 rather than refusing, unlike Sqr of a
    // negative number.
    Call l = call(L"Log", {0});
    EXPECT_EQ(l.v.vt, VT_R8);
    EXPECT_TRUE(std::isinf(l.v.dblVal) && l.v.dblVal < 0);
    EXPECT_TRUE(std::isnan(call(L"Log", {-1}).v.dblVal));
    EXPECT_TRUE(std::isnan(call(L"Sqr", {std::nan("")}).v.dblVal));  // NaN passes
}

TEST_F(Math, TranscendentalRefusals) {
    EXPECT_FAILS(call(L"Sqr", {-1}), kInvalid);
    EXPECT_FAILS(call(L"Sqr"), kInvalid);
    _variant_t nothing;
    nothing.vt = VT_DISPATCH;
    nothing.pdispVal = nullptr;
    Call b = call(L"Sqr", {nothing});
    EXPECT_FAILS(b, kInvalid);
    // vt 9 is VT_DISPATCH and 5 is VT_R8: the notice names the failed conversion of the null
    // object.
    EXPECT_NE(b.out.find("(vt:9->5)"), std::string::npos);
    Call s = call(L"Log", {L"x"});
    EXPECT_FAILS(s, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(s.out, "");  // text that is not a number fails without a notice
    // Date(0) reads as 0, so its cosine is 1.
    EXPECT_R8(call(L"Cos", {Date(0)}), 1.0);
}

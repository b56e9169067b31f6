// The value operations: the type lattice and its promotions, wrap-around,
// zero divisors, concatenation, logic, ordering and rounding, each as a
// table of cases with the notices they must print.
#include "variant_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "helpers.h"

namespace {

// Integer limits used by the wrap-around, modulo and rounding rows.
constexpr LONGLONG kMax = std::numeric_limits<LONGLONG>::max();
constexpr LONGLONG kMin = std::numeric_limits<LONGLONG>::min();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Short constructors so table rows read as values. I8 goes through the long long overload so the
// tag is VT_I8.
_variant_t I8(LONGLONG x) { return _variant_t(static_cast<long long>(x)); }
_variant_t R8(double x) { return _variant_t(x); }
_variant_t Str(const wchar_t* s) { return _variant_t(s); }
_variant_t Bool(bool b) { return _variant_t(b); }
_variant_t Null() { return Tagged(VT_NULL); }
_variant_t Empty() { return _variant_t(); }

// One readable line per value, so that a table row compares as text.
std::string Show(const VARIANT& v) {
    // Doubles print at 17 significant digits, so two different doubles never print alike. NaN is
    // spelled out because printf may write it with or without a sign.
    char buf[64];
    switch (v.vt) {
        case VT_EMPTY: return "Empty";
        case VT_NULL: return "Null";
        case VT_I8: snprintf(buf, sizeof buf, "I8:%lld", static_cast<long long>(v.llVal)); return buf;
        case VT_R8:
            if (std::isnan(v.dblVal)) return "R8:nan";
            snprintf(buf, sizeof buf, "R8:%.17g", v.dblVal);
            return buf;
        // The raw short is printed, so true shows as -1.
        case VT_BOOL: snprintf(buf, sizeof buf, "Bool:%d", v.boolVal); return buf;
        case VT_DATE: snprintf(buf, sizeof buf, "Date:%.17g", v.dblVal); return buf;
        case VT_BSTR: {
            std::string s = "Str:";
            const UINT n = SysStringLen(v.bstrVal);
            // Walks SysStringLen characters rather than up to the first NUL. Embedded zeros and
            // other non-printable characters appear as \x escapes, and printable ASCII 32..126
            // passes as is.
            for (UINT i = 0; i < n; i++) {
                const wchar_t c = v.bstrVal[i];
                if (c >= 32 && c < 127) {
                    s += static_cast<char>(c);
                } else {
                    snprintf(buf, sizeof buf, "\\x%x", static_cast<unsigned>(c));
                    s += buf;
                }
            }
            return s;
        }
        // Any other tag shows its number and the raw 64-bit field. An unexpected result type then
        // never matches an expected row.
        default: snprintf(buf, sizeof buf, "vt%d:%lld", v.vt, static_cast<long long>(v.llVal)); return buf;
    }
}

// The notice as a conformance check sees it: file and line masked.
std::string Mask(const std::string& out) {
    // The notice names a source file and line that move with any edit, so both are replaced by
    // '*'. The strings built by Notice carry the same mask.
    static const std::regex where("Implement here '[^']*' line [0-9]+\\.");
    return std::regex_replace(out, where, "Implement here '*' line *.");
}
// Expected notice for a binary operation, with the operand tags as l->r. Notice("VarAdd", 9, 20)
// means a VT_DISPATCH left and a VT_I8 right, and 8204 is VT_ARRAY|VT_VARIANT (0x2000 + 12).
std::string Notice(const char* op, int l, int r) {
    return "###" + std::string(op) + ": Implement here '*' line *. (vt:" + std::to_string(l) + "->" +
           std::to_string(r) + ")\n";
}
// Form for operations with one operand.
std::string Notice(const char* op, int vt) {
    return "###" + std::string(op) + ": Implement here '*' line *. (vt:" + std::to_string(vt) + ")\n";
}

// A result record that is not empty: failures must leave it exactly so.
VARIANT Sentinel() {
    // The marker scode lets a check tell the untouched record apart from any VT_ERROR an operation
    // might write.
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = 0x5EA1;
    return v;
}

// Outcome holds what a run produced, in text form, so that table rows compare with plain string
// equality.
struct Outcome {
    HRESULT hr;
    std::string value;    // Show of the result
    std::string printed;  // masked standard output
};

// Signatures of the two- and one-operand value operations that the tables call.
typedef HRESULT (*Binary)(LPVARIANT, LPVARIANT, LPVARIANT);
typedef HRESULT (*Unary)(LPVARIANT, LPVARIANT);

// Runs op on copies of the operands, checks that the operands are unchanged
// and that a failure leaves the result record alone. The notice is captured
// from a second run in a child process (the stateless operations give the
// same outcome there).
template <class Op>
Outcome RunOp(Op op, std::vector<_variant_t> args) {
    // Each operand is printed before the call, so any change the operation makes to its inputs is
    // caught afterwards.
    std::vector<std::string> before;
    for (const _variant_t& a : args) before.push_back(Show(a));
    VARIANT res = Sentinel();
    Outcome o;
    // args.data() hands over the vector's own copies, so the caller's values never reach the
    // operation.
    o.hr = op(args.data(), &res);
    for (size_t i = 0; i < args.size(); i++) EXPECT_EQ(Show(args[i]), before[i]) << "operand " << i << " changed";
    // A negative HRESULT is a failure. The record must then still be the sentinel, both its tag
    // and its marker code.
    if (o.hr < 0) {
        EXPECT_EQ(res.vt, VT_ERROR);
        EXPECT_EQ(res.scode, 0x5EA1);
        // "untouched" stands for a record the checks above have already shown to be unchanged.
        o.value = "untouched";
    } else {
        // Show reads the result before VariantClear frees any string or array it owns.
        o.value = Show(res);
        VariantClear(&res);
    }
    // Runs the operation again on fresh copies inside StdoutOf, because only output captured there
    // is compared. The first run's output is not checked.
    o.printed = Mask(StdoutOf([&] {
        std::vector<_variant_t> again = args;
        VARIANT r2;
        VariantInit(&r2);
        // The second result starts empty and is cleared only on success, matching the rule that a
        // failure leaves the record alone.
        if (op(again.data(), &r2) >= 0) VariantClear(&r2);
    }));
    return o;
}

// Adapts the function to the array form RunOp calls, with the operands at a[0] and a[1].
Outcome RunBinary(Binary f, const _variant_t& l, const _variant_t& r) {
    return RunOp([f](VARIANT* a, VARIANT* res) { return f(&a[0], &a[1], res); }, {l, r});
}
Outcome RunUnary(Unary f, const _variant_t& v) {
    return RunOp([f](VARIANT* a, VARIANT* res) { return f(&a[0], res); }, {v});
}

// One table row: operation, operands, expected HRESULT, printed result and masked output.
struct Case {
    std::string name;
    Binary op;
    _variant_t l, r;
    HRESULT hr;
    std::string value;  // "untouched" on failure
    // Defaults to empty, so a row that names no notice requires the operation to print nothing.
    std::string printed = "";
};

// Lets gtest show a failing parameter by its row name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

// gtest names allow only letters, digits and '_', so "add ints" becomes "add_ints". Two rows in
// one suite must not map to the same name.
std::string TestName(const testing::TestParamInfo<Case>& info) {
    std::string s;
    for (char c : info.param.name) s += isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return s;
}

class BinaryOps : public testing::TestWithParam<Case> {};

// Each row is checked on result code, printed value and masked output, in that order.
TEST_P(BinaryOps, Table) {
    const Case& c = GetParam();
    Outcome o = RunBinary(c.op, c.l, c.r);
    // Printing in hex makes a mismatched HRESULT readable.
    EXPECT_EQ(o.hr, c.hr) << std::hex << o.hr;
    EXPECT_EQ(o.value, c.value);
    EXPECT_EQ(o.printed, c.printed);
}

// Short names for the many rows that expect a zero-divisor failure or an untouched result.
const HRESULT kDiv0 = DISP_E_DIVBYZERO;
const char* const kUntouched = "untouched";

// Arithmetic: the lattice, the double promotion in both directions, and the
// combinations that do not add.
INSTANTIATE_TEST_SUITE_P(Arithmetic, BinaryOps, testing::Values(
    Case{"add ints", VarAdd, I8(2), I8(3), S_OK, "I8:5"},
    Case{"sub ints", VarSub, I8(2), I8(3), S_OK, "I8:-1"},
    Case{"mul ints", VarMul, I8(-4), I8(3), S_OK, "I8:-12"},
    Case{"div ints is a double", VarDiv, I8(7), I8(2), S_OK, "R8:3.5"},
    Case{"div exact is still a double", VarDiv, I8(6), I8(3), S_OK, "R8:2"},
    Case{"add doubles", VarAdd, R8(0.5), R8(0.25), S_OK, "R8:0.75"},
    Case{"sub doubles", VarSub, R8(0.5), R8(0.25), S_OK, "R8:0.25"},
    Case{"mul doubles", VarMul, R8(0.5), R8(0.25), S_OK, "R8:0.125"},
    Case{"div doubles", VarDiv, R8(1), R8(8), S_OK, "R8:0.125"},
    Case{"int plus double", VarAdd, I8(1), R8(0.5), S_OK, "R8:1.5"},
    Case{"double minus int", VarSub, R8(0.5), I8(1), S_OK, "R8:-0.5"},
    Case{"int times double", VarMul, I8(3), R8(0.5), S_OK, "R8:1.5"},
    Case{"string plus double", VarAdd, Str(L"1"), R8(2.5), S_OK, "R8:3.5"},
    Case{"double plus string", VarAdd, R8(2.5), Str(L"1"), S_OK, "R8:3.5"},
    Case{"string over double", VarDiv, Str(L"6"), R8(4), S_OK, "R8:1.5"},
    Case{"empty plus double is zero plus", VarAdd, Empty(), R8(2.5), S_OK, "R8:2.5"},
    Case{"strings add as text", VarAdd, Str(L"a"), Str(L"b"), S_OK, "Str:ab"},
    // Text beside a number reads as a double; Booleans are -1 and 0, Empty
    // is 0 beside a number and the empty text beside text.
    Case{"string plus int", VarAdd, Str(L"1"), I8(2), S_OK, "R8:3"},
    Case{"int plus numeric prefix", VarAdd, I8(1), Str(L" 2.5kg"), S_OK, "R8:3.5"},
    Case{"int plus unnumeric string", VarAdd, I8(1), Str(L"abc"), DISP_E_TYPEMISMATCH, kUntouched},
    Case{"int minus empty string", VarSub, I8(1), Str(L""), DISP_E_TYPEMISMATCH, kUntouched},
    Case{"bool plus int", VarAdd, Bool(true), I8(1), S_OK, "I8:0"},
    Case{"bool plus bool", VarAdd, Bool(true), Bool(true), S_OK, "I8:-2"},
    Case{"empty plus int", VarAdd, Empty(), I8(1), S_OK, "I8:1"},
    Case{"empty plus empty", VarAdd, Empty(), Empty(), S_OK, "I8:0"},
    Case{"empty plus string is text", VarAdd, Empty(), Str(L"2"), S_OK, "Str:2"},
    Case{"empty minus string is a number", VarSub, Empty(), Str(L"2"), S_OK, "R8:-2"},
    Case{"null plus int", VarAdd, Null(), I8(1), S_OK, "Null"},
    Case{"string minus null", VarSub, Str(L"abc"), Null(), S_OK, "Null"},
    Case{"null over zero", VarDiv, Null(), I8(0), S_OK, "Null"},
    Case{"strings subtract as numbers", VarSub, Str(L"5"), Str(L"2"), S_OK, "R8:3"},
    Case{"strings multiply as numbers", VarMul, Str(L"6"), Str(L"2"), S_OK, "R8:12"},
    Case{"strings divide as numbers", VarDiv, Str(L"6"), Str(L"2"), S_OK, "R8:3"},
    Case{"unnumeric strings do not subtract", VarSub, Str(L"a"), Str(L"b"), DISP_E_TYPEMISMATCH, kUntouched},
    Case{"string times int", VarMul, Str(L"6"), I8(2), S_OK, "R8:12"},
    Case{"bool plus double", VarAdd, Bool(true), R8(1), S_OK, "R8:0"},
    Case{"double plus bool", VarAdd, R8(1), Bool(false), S_OK, "R8:1"},
    Case{"unnumeric string plus double", VarAdd, Str(L"abc"), R8(1), DISP_E_TYPEMISMATCH, kUntouched},
    Case{"null plus double", VarAdd, Null(), R8(1), S_OK, "Null"},
    Case{"date plus int is a date", VarAdd, Date(43890), I8(1), S_OK, "Date:43891"},
    Case{"int plus date is a date", VarAdd, I8(1), Date(43890.5), S_OK, "Date:43891.5"},
    Case{"date minus double is a date", VarSub, Date(43890), R8(0.25), S_OK, "Date:43889.75"},
    Case{"date minus date is days", VarSub, Date(43891), Date(43890), S_OK, "R8:1"},
    Case{"date times int is a double", VarMul, Date(2), I8(3), S_OK, "R8:6"},
    Case{"array plus int", VarAdd, Tagged(VT_ARRAY | VT_VARIANT), I8(1), E_NOTIMPL, kUntouched,
         Notice("VarAdd", 8204, 20)},
    Case{"nothing plus int", VarAdd, Tagged(VT_DISPATCH), I8(1), E_NOTIMPL, kUntouched,
         Notice("VarAdd", 9, 20)}),
    TestName);

// Integer arithmetic wraps modulo 2^64 instead of failing or turning into a double. For example
// 3037000500² = 9223372037000250000 exceeds kMax, and subtracting 2^64 gives -9223372036709301616.
INSTANTIATE_TEST_SUITE_P(WrapAround, BinaryOps, testing::Values(
    Case{"max plus one", VarAdd, I8(kMax), I8(1), S_OK, "I8:-9223372036854775808"},
    Case{"min minus one", VarSub, I8(kMin), I8(1), S_OK, "I8:9223372036854775807"},
    Case{"minus max minus two", VarSub, I8(-kMax), I8(2), S_OK, "I8:9223372036854775807"},
    Case{"max times two", VarMul, I8(kMax), I8(2), S_OK, "I8:-2"},
    Case{"two to 62 times two", VarMul, I8(4611686018427387904LL), I8(2), S_OK, "I8:-9223372036854775808"},
    Case{"two to 62 times four", VarMul, I8(4611686018427387904LL), I8(4), S_OK, "I8:0"},
    Case{"square past the top", VarMul, I8(3037000500LL), I8(3037000500LL), S_OK, "I8:-9223372036709301616"},
    Case{"min times minus one", VarMul, I8(kMin), I8(-1), S_OK, "I8:-9223372036854775808"}),
    TestName);

// A zero divisor fails whether it is an integer, a double zero of either sign, or text that reads
// as zero. A NaN or infinite divisor divides normally under IEEE rules.
INSTANTIATE_TEST_SUITE_P(ZeroDivisor, BinaryOps, testing::Values(
    Case{"int by zero", VarDiv, I8(1), I8(0), kDiv0, kUntouched},
    Case{"double by zero", VarDiv, R8(1), R8(0.0), kDiv0, kUntouched},
    Case{"double by minus zero", VarDiv, R8(1), R8(-0.0), kDiv0, kUntouched},
    Case{"int by double zero", VarDiv, I8(1), R8(0.0), kDiv0, kUntouched},
    Case{"zero string divisor", VarDiv, R8(1), Str(L"0"), kDiv0, kUntouched},
    Case{"nan divisor divides", VarDiv, R8(1), R8(kNaN), S_OK, "R8:nan"},
    Case{"infinite divisor", VarDiv, R8(1), R8(kInf), S_OK, "R8:0"},
    Case{"mod by zero", VarMod, I8(7), I8(0), kDiv0, kUntouched}),
    TestName);

// Mod and Idiv round both operands half to even first, so 7 mod 0.4 has divisor 0 and fails. A
// double too large for 64 bits overflows. Pow stays integer for integers, truncates negative
// exponents and gives kMin once the result leaves the range. A double or text operand makes Pow a
// double.
INSTANTIATE_TEST_SUITE_P(ModAndPow, BinaryOps, testing::Values(
    Case{"7 mod 3", VarMod, I8(7), I8(3), S_OK, "I8:1"},
    Case{"-7 mod 2 keeps the left sign", VarMod, I8(-7), I8(2), S_OK, "I8:-1"},
    Case{"7 mod -2", VarMod, I8(7), I8(-2), S_OK, "I8:1"},
    Case{"-7 mod -2", VarMod, I8(-7), I8(-2), S_OK, "I8:-1"},
    Case{"6 mod 3", VarMod, I8(6), I8(3), S_OK, "I8:0"},
    // The quotient does not exist; the remainder does, and it is 0.
    Case{"min mod -1", VarMod, I8(kMin), I8(-1), S_OK, "I8:0"},
    Case{"min mod 1", VarMod, I8(kMin), I8(1), S_OK, "I8:0"},
    Case{"min mod max", VarMod, I8(kMin), I8(kMax), S_OK, "I8:-1"},
    // Operands are rounded to integers, halves to even.
    Case{"7.5 mod 2 rounds to 8", VarMod, R8(7.5), I8(2), S_OK, "I8:0"},
    Case{"6.5 mod 4 rounds to 6", VarMod, R8(6.5), I8(4), S_OK, "I8:2"},
    Case{"7 mod 2.5 rounds to 2", VarMod, I8(7), R8(2.5), S_OK, "I8:1"},
    Case{"string mod int", VarMod, Str(L"7"), I8(2), S_OK, "I8:1"},
    Case{"true mod 2", VarMod, Bool(true), I8(2), S_OK, "I8:-1"},
    Case{"null mod 2", VarMod, Null(), I8(2), S_OK, "Null"},
    Case{"mod by 0.4 rounds to zero", VarMod, I8(7), R8(0.4), kDiv0, kUntouched},
    Case{"mod of a huge double", VarMod, R8(1e19), I8(2), DISP_E_OVERFLOW, kUntouched},
    Case{"mod of text", VarMod, Str(L"x"), I8(2), DISP_E_TYPEMISMATCH, kUntouched},
    Case{"7 idiv 2", VarIdiv, I8(7), I8(2), S_OK, "I8:3"},
    Case{"-7 idiv 2 truncates", VarIdiv, I8(-7), I8(2), S_OK, "I8:-3"},
    Case{"7.5 idiv 2 rounds first", VarIdiv, R8(7.5), I8(2), S_OK, "I8:4"},
    Case{"string idiv", VarIdiv, Str(L"9"), Str(L"2"), S_OK, "I8:4"},
    Case{"min idiv -1 wraps", VarIdiv, I8(kMin), I8(-1), S_OK, "I8:-9223372036854775808"},
    Case{"idiv by zero", VarIdiv, I8(1), I8(0), kDiv0, kUntouched},
    Case{"idiv of empty by null", VarIdiv, Empty(), Null(), S_OK, "Null"},
    Case{"2^10", VarPow, I8(2), I8(10), S_OK, "I8:1024"},
    Case{"0^0", VarPow, I8(0), I8(0), S_OK, "I8:1"},
    Case{"2^-1 truncates", VarPow, I8(2), I8(-1), S_OK, "I8:0"},
    Case{"1^-5", VarPow, I8(1), I8(-5), S_OK, "I8:1"},
    Case{"-1^-1", VarPow, I8(-1), I8(-1), S_OK, "I8:-1"},
    Case{"10^18", VarPow, I8(10), I8(18), S_OK, "I8:1000000000000000000"},
    Case{"-2^63 fits", VarPow, I8(-2), I8(63), S_OK, "I8:-9223372036854775808"},
    Case{"2^63 is out of range", VarPow, I8(2), I8(63), S_OK, "I8:-9223372036854775808"},
    Case{"10^400 is out of range", VarPow, I8(10), I8(400), S_OK, "I8:-9223372036854775808"},
    Case{"double base", VarPow, R8(2), I8(2), S_OK, "R8:4"},
    Case{"double exponent", VarPow, I8(4), R8(0.5), S_OK, "R8:2"},
    Case{"string base", VarPow, Str(L"3"), I8(2), S_OK, "R8:9"},
    Case{"bool base stays integer", VarPow, Bool(true), I8(3), S_OK, "I8:-1"},
    Case{"null exponent", VarPow, I8(2), Null(), S_OK, "Null"},
    Case{"text exponent", VarPow, I8(2), Str(L"x"), DISP_E_TYPEMISMATCH, kUntouched}),
    TestName);

// Null beside anything else acts as empty text, but two Nulls stay Null. Converting VT_ERROR (10)
// to text (8) fails. Whether VarCat's own notice follows the conversion notice, and which HRESULT
// results, depends on the left operand.
INSTANTIATE_TEST_SUITE_P(Concatenation, BinaryOps, testing::Values(
    Case{"null and null", VarCat, Null(), Null(), S_OK, "Null"},
    Case{"null and int", VarCat, Null(), I8(5), S_OK, "Str:5"},
    Case{"string and null", VarCat, Str(L"x"), Null(), S_OK, "Str:x"},
    Case{"string and empty", VarCat, Str(L"x"), Empty(), S_OK, "Str:x"},
    Case{"string and true", VarCat, Str(L"x"), Bool(true), S_OK, "Str:x-1"},
    Case{"int and double", VarCat, I8(1), R8(2.5), S_OK, "Str:12.5"},
    Case{"empty and empty", VarCat, Empty(), Empty(), S_OK, "Str:"},
    Case{"null string and text", VarCat, Tagged(VT_BSTR), Str(L"b"), S_OK, "Str:b"},
    Case{"null and error value", VarCat, Null(), Tagged(VT_ERROR), E_INVALIDARG, kUntouched,
         Notice("VariantChangeType", 10, 8)},
    Case{"string and error value", VarCat, Str(L"x"), Tagged(VT_ERROR), E_NOTIMPL, kUntouched,
         Notice("VariantChangeType", 10, 8) + Notice("VarCat", 8, 0)}),
    TestName);

// Two Booleans give a Boolean, and any other pair works bitwise on rounded 64-bit integers. Null
// yields Null unless the other side already fixes the answer: false or 0 for And, true for Or.
INSTANTIATE_TEST_SUITE_P(Logic, BinaryOps, testing::Values(
    Case{"true and false", VarAnd, Bool(true), Bool(false), S_OK, "Bool:0"},
    Case{"true and true", VarAnd, Bool(true), Bool(true), S_OK, "Bool:-1"},
    Case{"true or false", VarOr, Bool(true), Bool(false), S_OK, "Bool:-1"},
    Case{"false or false", VarOr, Bool(false), Bool(false), S_OK, "Bool:0"},
    Case{"true xor true", VarXor, Bool(true), Bool(true), S_OK, "Bool:0"},
    Case{"true xor false", VarXor, Bool(true), Bool(false), S_OK, "Bool:-1"},
    // Anything but two Booleans is bitwise on 64-bit integers.
    Case{"10 and 6", VarAnd, I8(10), I8(6), S_OK, "I8:2"},
    Case{"10 or 6", VarOr, I8(10), I8(6), S_OK, "I8:14"},
    Case{"10 xor 6", VarXor, I8(10), I8(6), S_OK, "I8:12"},
    Case{"true and 6", VarAnd, Bool(true), I8(6), S_OK, "I8:6"},
    Case{"false or 1", VarOr, Bool(false), I8(1), S_OK, "I8:1"},
    Case{"high bits", VarAnd, I8(kMin), I8(-1), S_OK, "I8:-9223372036854775808"},
    Case{"double rounds", VarAnd, R8(6.5), I8(7), S_OK, "I8:6"},
    Case{"numeric text", VarOr, Str(L"8"), I8(1), S_OK, "I8:9"},
    Case{"empty and 5", VarAnd, Empty(), I8(5), S_OK, "I8:0"},
    Case{"string xor bool", VarXor, Str(L"true"), Bool(true), DISP_E_TYPEMISMATCH, kUntouched},
    // Null decides nothing unless the other side already does.
    Case{"null and false", VarAnd, Null(), Bool(false), S_OK, "Bool:0"},
    Case{"null and true", VarAnd, Null(), Bool(true), S_OK, "Null"},
    Case{"true or null", VarOr, Bool(true), Null(), S_OK, "Bool:-1"},
    Case{"false or null", VarOr, Bool(false), Null(), S_OK, "Null"},
    Case{"0 and null", VarAnd, I8(0), Null(), S_OK, "I8:0"},
    Case{"null xor true", VarXor, Null(), Bool(true), S_OK, "Null"},
    Case{"null and null", VarAnd, Null(), Null(), S_OK, "Null"},
    Case{"nothing and true", VarAnd, Tagged(VT_DISPATCH), Bool(true), E_NOTIMPL, kUntouched,
         Notice("VarAnd", 9, 11)}),
    TestName);

// The left string holds three characters, one of them NUL. The result must be 3 + 1 = 4 long, so
// concatenation goes by stored length, not by terminator.
TEST(BinaryOps, ConcatenationCountsStoredCharacters) {
    _variant_t l, r, res;
    l.vt = r.vt = VT_BSTR;
    l.bstrVal = SysAllocStringLen(L"a\0b", 3);
    r.bstrVal = SysAllocStringLen(L"c", 1);
    ASSERT_EQ(VarCat(&l, &r, &res), S_OK);
    ASSERT_EQ(SysStringLen(res.bstrVal), 4u);
    EXPECT_EQ(std::wstring(res.bstrVal, 4), std::wstring(L"a\0bc", 4));
}

// A VT_BYREF|VT_VARIANT operand is followed once to its target in every family: arithmetic,
// division, concatenation, logic, Not and comparison. The last check shows the target keeps its
// value.
TEST(BinaryOps, FollowOneReference) {
    _variant_t two = I8(2), flag = Bool(true);
    _variant_t ref2, refFlag;
    ref2.vt = refFlag.vt = VT_BYREF | VT_VARIANT;
    ref2.pvarVal = &two;
    refFlag.pvarVal = &flag;
    _variant_t three = I8(3), sum, quotient, cat, both, neg;
    EXPECT_EQ(VarAdd(&ref2, &three, &sum), S_OK);
    EXPECT_EQ(Show(sum), "I8:5");
    EXPECT_EQ(VarDiv(&three, &ref2, &quotient), S_OK);
    EXPECT_EQ(Show(quotient), "R8:1.5");
    EXPECT_EQ(VarCat(&ref2, &ref2, &cat), S_OK);
    EXPECT_EQ(Show(cat), "Str:22");
    EXPECT_EQ(VarAnd(&refFlag, &refFlag, &both), S_OK);
    EXPECT_EQ(Show(both), "Bool:-1");
    EXPECT_EQ(VarNot(&refFlag, &neg), S_OK);
    EXPECT_EQ(Show(neg), "Bool:0");
    EXPECT_EQ(VarCmp(&ref2, &three, 0, 0), VARCMP_LT);
    EXPECT_EQ(Show(two), "I8:2");
}

// Not is the bitwise complement: Not 10 = -11, and 1.5 first rounds to 2, giving -3. Booleans flip
// between -1 and 0, and text that is not a number fails.
TEST(BinaryOps, NotIsTheComplement) {
    Outcome t = RunUnary(VarNot, Bool(true));
    EXPECT_EQ(t.value, "Bool:0");
    Outcome f = RunUnary(VarNot, Bool(false));
    EXPECT_EQ(f.value, "Bool:-1");
    EXPECT_EQ(RunUnary(VarNot, I8(0)).value, "I8:-1");
    EXPECT_EQ(RunUnary(VarNot, I8(10)).value, "I8:-11");
    EXPECT_EQ(RunUnary(VarNot, R8(1.5)).value, "I8:-3");
    EXPECT_EQ(RunUnary(VarNot, Null()).value, "Null");
    EXPECT_EQ(RunUnary(VarNot, Str(L"x")).hr, DISP_E_TYPEMISMATCH);
    Outcome o = RunUnary(VarNot, Tagged(VT_DISPATCH));
    EXPECT_EQ(o.hr, E_NOTIMPL);
    EXPECT_EQ(o.printed, Notice("VarNot", 9));
}

// ---- Comparison ----

struct CmpCase {
    std::string name;
    _variant_t l, r;
    HRESULT hr;
    std::string printed = "";
};
std::ostream& operator<<(std::ostream& os, const CmpCase& c) { return os << c.name; }

class Compare : public testing::TestWithParam<CmpCase> {};

// VarCmp runs with locale 0 and no flags. Both operands must be unchanged, and the notice is taken
// from a second call on fresh copies.
TEST_P(Compare, Table) {
    const CmpCase& c = GetParam();
    _variant_t l = c.l, r = c.r;
    // Printed forms are kept before the call to detect any change to the operands.
    const std::string lb = Show(l), rb = Show(r);
    EXPECT_EQ(VarCmp(&l, &r, 0, 0), c.hr);
    EXPECT_EQ(Show(l), lb);
    EXPECT_EQ(Show(r), rb);
    EXPECT_EQ(Mask(StdoutOf([&] {
                  _variant_t a = c.l, b = c.r;
                  VarCmp(&a, &b, 0, 0);
              })),
              c.printed);
}

// A number against text compares as text, so 10 sorts below "9". NaN compares equal here. True
// (-1) orders below false (0), Empty is 0 beside a number and empty text beside text, and any Null
// gives VARCMP_NULL.
INSTANTIATE_TEST_SUITE_P(Lattice, Compare, testing::Values(
    CmpCase{"1 vs 2", I8(1), I8(2), VARCMP_LT},
    CmpCase{"2 vs 2", I8(2), I8(2), VARCMP_EQ},
    CmpCase{"3 vs 2", I8(3), I8(2), VARCMP_GT},
    CmpCase{"min vs max", I8(kMin), I8(kMax), VARCMP_LT},
    CmpCase{"long vs long", Tagged(VT_I4, -5), Tagged(VT_I4, 4), VARCMP_LT},
    CmpCase{"long vs integer", Tagged(VT_I4, 4), I8(4), VARCMP_EQ},
    CmpCase{"1.5 vs 1", R8(1.5), I8(1), VARCMP_GT},
    CmpCase{"1 vs 1.5", I8(1), R8(1.5), VARCMP_LT},
    CmpCase{"2.0 vs 2", R8(2), I8(2), VARCMP_EQ},
    CmpCase{"nan vs 1", R8(kNaN), R8(1), VARCMP_EQ},
    CmpCase{"-0 vs 0", R8(-0.0), R8(0.0), VARCMP_EQ},
    CmpCase{"abc vs ABC", Str(L"abc"), Str(L"ABC"), VARCMP_GT},
    CmpCase{"a vs ab", Str(L"a"), Str(L"ab"), VARCMP_LT},
    CmpCase{"null string vs empty text", Tagged(VT_BSTR), Str(L""), VARCMP_EQ},
    CmpCase{"2 vs text 2", I8(2), Str(L"2"), VARCMP_EQ},
    CmpCase{"10 vs text 9 in text order", I8(10), Str(L"9"), VARCMP_LT},
    CmpCase{"text 9 vs 10", Str(L"9"), I8(10), VARCMP_GT},
    CmpCase{"2.5 vs text 2.5", R8(2.5), Str(L"2.5"), VARCMP_EQ},
    CmpCase{"true vs false", Bool(true), Bool(false), VARCMP_LT},
    CmpCase{"true vs true", Bool(true), Bool(true), VARCMP_EQ},
    CmpCase{"true vs text -1", Bool(true), Str(L"-1"), VARCMP_EQ},
    CmpCase{"empty vs text", Empty(), Str(L"a"), VARCMP_LT},
    CmpCase{"empty vs 0", Empty(), I8(0), VARCMP_EQ},
    CmpCase{"true vs -1", Bool(true), I8(-1), VARCMP_EQ},
    CmpCase{"false vs 0.5", Bool(false), R8(0.5), VARCMP_LT},
    CmpCase{"empty vs empty", Empty(), Empty(), VARCMP_EQ},
    CmpCase{"empty vs empty text", Empty(), Str(L""), VARCMP_EQ},
    CmpCase{"empty vs -1.5", Empty(), R8(-1.5), VARCMP_GT},
    CmpCase{"null vs null", Null(), Null(), VARCMP_NULL},
    CmpCase{"null vs 1", Null(), I8(1), VARCMP_NULL},
    CmpCase{"text vs null", Str(L"a"), Null(), VARCMP_NULL},
    CmpCase{"date vs date", Date(1), Date(2), VARCMP_LT},
    CmpCase{"date vs its serial", Date(43890.5), R8(43890.5), VARCMP_EQ},
    CmpCase{"date vs integer", Date(43890.5), I8(43890), VARCMP_GT},
    CmpCase{"date vs text as text", Date(43890), Str(L"2020/02/29"), VARCMP_EQ},
    CmpCase{"nothing vs nothing", Tagged(VT_DISPATCH), Tagged(VT_DISPATCH), E_NOTIMPL,
            Notice("VarCmp", 9, 9)}),
    [](const testing::TestParamInfo<CmpCase>& info) {
        // Same name rule as TestName, for comparison rows.
        std::string s;
        for (char c : info.param.name) s += isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return s;
    });

// ---- Rounding family ----

struct RoundCase {
    std::string name;
    Unary op;  // null: VarRound with decimals
    _variant_t in;
    int decimals;
    HRESULT hr;
    std::string value;
    std::string printed = "";
};
std::ostream& operator<<(std::ostream& os, const RoundCase& c) { return os << c.name; }

class Rounding : public testing::TestWithParam<RoundCase> {};

// A null op selects VarRound with the row's decimals. Every other row runs its unary function with
// no decimals.
TEST_P(Rounding, Table) {
    const RoundCase& c = GetParam();
    // Copied into a local so the lambda can capture it by value.
    const int decimals = c.decimals;
    Outcome o = c.op ? RunUnary(c.op, c.in)
                     : RunOp([decimals](VARIANT* a, VARIANT* res) { return VarRound(&a[0], decimals, res); },
                           {c.in});
    EXPECT_EQ(o.hr, c.hr) << std::hex << o.hr;
    EXPECT_EQ(o.value, c.value);
    EXPECT_EQ(o.printed, c.printed);
}

// Marks rows that run VarRound instead of a unary function.
const Unary kRound = nullptr;

// Fix truncates toward zero and Int floors, and both give kMin for NaN, infinity or values outside
// 64 bits. Abs keeps the type and leaves kMin as itself, since negating it wraps. Round goes half
// away from zero on the stored double, so 1.005, stored slightly below, gives 1. Negative decimals
// act as 0, minus zero comes back as 0, and NaN, infinity, huge values and scales too large to
// apply come back unchanged.
INSTANTIATE_TEST_SUITE_P(Family, Rounding, testing::Values(
    RoundCase{"fix -2.9", VarFix, R8(-2.9), 0, S_OK, "I8:-2"},
    RoundCase{"fix 2.9", VarFix, R8(2.9), 0, S_OK, "I8:2"},
    RoundCase{"fix int", VarFix, I8(-7), 0, S_OK, "I8:-7"},
    RoundCase{"fix nan", VarFix, R8(kNaN), 0, S_OK, "I8:-9223372036854775808"},
    RoundCase{"fix 1e19", VarFix, R8(1e19), 0, S_OK, "I8:-9223372036854775808"},
    RoundCase{"fix -1e19", VarFix, R8(-1e19), 0, S_OK, "I8:-9223372036854775808"},
    RoundCase{"fix empty", VarFix, Empty(), 0, S_OK, "I8:0"},
    RoundCase{"fix bool", VarFix, Bool(true), 0, S_OK, "I8:-1"},
    RoundCase{"int -2.5", VarInt, R8(-2.5), 0, S_OK, "I8:-3"},
    RoundCase{"int -2.0", VarInt, R8(-2.0), 0, S_OK, "I8:-2"},
    RoundCase{"int -2.1", VarInt, R8(-2.1), 0, S_OK, "I8:-3"},
    RoundCase{"int 2.7", VarInt, R8(2.7), 0, S_OK, "I8:2"},
    RoundCase{"int int", VarInt, I8(5), 0, S_OK, "I8:5"},
    RoundCase{"int -inf", VarInt, R8(-kInf), 0, S_OK, "I8:-9223372036854775808"},
    RoundCase{"int text", VarInt, Str(L"-2.5"), 0, S_OK, "I8:-3"},
    RoundCase{"int null", VarInt, Null(), 0, S_OK, "Null"},
    RoundCase{"int unnumeric text", VarInt, Str(L"x"), 0, DISP_E_TYPEMISMATCH, kUntouched},
    RoundCase{"int nothing", VarInt, Tagged(VT_DISPATCH), 0, E_INVALIDARG, kUntouched, Notice("VarInt", 9)},
    RoundCase{"abs -2.5", VarAbs, R8(-2.5), 0, S_OK, "R8:2.5"},
    RoundCase{"abs -0", VarAbs, R8(-0.0), 0, S_OK, "R8:-0"},
    RoundCase{"abs nan", VarAbs, R8(kNaN), 0, S_OK, "R8:nan"},
    RoundCase{"abs -3", VarAbs, I8(-3), 0, S_OK, "I8:3"},
    RoundCase{"abs max", VarAbs, I8(kMax), 0, S_OK, "I8:9223372036854775807"},
    RoundCase{"abs min stays itself", VarAbs, I8(kMin), 0, S_OK, "I8:-9223372036854775808"},
    RoundCase{"abs true", VarAbs, Bool(true), 0, S_OK, "I8:1"},
    RoundCase{"abs empty", VarAbs, Empty(), 0, S_OK, "I8:0"},
    RoundCase{"round 2.5", kRound, R8(2.5), 0, S_OK, "R8:3"},
    RoundCase{"round -2.5", kRound, R8(-2.5), 0, S_OK, "R8:-3"},
    RoundCase{"round 0.5", kRound, R8(0.5), 0, S_OK, "R8:1"},
    RoundCase{"round -0.5", kRound, R8(-0.5), 0, S_OK, "R8:-1"},
    RoundCase{"round 1.5", kRound, R8(1.5), 0, S_OK, "R8:2"},
    RoundCase{"round 2.4", kRound, R8(2.4), 0, S_OK, "R8:2"},
    RoundCase{"round -2.6", kRound, R8(-2.6), 0, S_OK, "R8:-3"},
    RoundCase{"round 2.0", kRound, R8(2.0), 0, S_OK, "R8:2"},
    RoundCase{"round -2.0", kRound, R8(-2.0), 0, S_OK, "R8:-2"},
    RoundCase{"round 0", kRound, R8(0.0), 0, S_OK, "R8:0"},
    RoundCase{"round pi to 2", kRound, R8(3.14159), 2, S_OK, "R8:3.1399999999999997"},
    RoundCase{"round 1.005 to 2", kRound, R8(1.005), 2, S_OK, "R8:1"},
    RoundCase{"round -1.25 to 1", kRound, R8(-1.25), 1, S_OK, "R8:-1.3"},
    RoundCase{"negative decimals round to units", kRound, R8(24.5), -1, S_OK, "R8:25"},
    RoundCase{"round int keeps it", kRound, I8(7), 2, S_OK, "I8:7"},
    RoundCase{"round 2^62", kRound, R8(4611686018427387904.0), 0, S_OK, "R8:4.6116860184273879e+18"},
    RoundCase{"round 1e19 unchanged", kRound, R8(1e19), 0, S_OK, "R8:1e+19"},
    RoundCase{"round -2^63 unchanged", kRound, R8(-9223372036854775808.0), 0, S_OK,
              "R8:-9.2233720368547758e+18"},
    RoundCase{"round 1e300 unchanged", kRound, R8(-1e300), 0, S_OK, "R8:-1.0000000000000001e+300"},
    RoundCase{"round with scale past 2^63", kRound, R8(123456.7), 15, S_OK, "R8:123456.7"},
    RoundCase{"round with scale to infinity", kRound, R8(1.5), 400, S_OK, "R8:1.5"},
    RoundCase{"round zero at any scale", kRound, R8(0.0), std::numeric_limits<int>::max(), S_OK, "R8:0"},
    RoundCase{"round minus zero", kRound, R8(-0.0), 2, S_OK, "R8:0"},
    RoundCase{"round at the largest scale", kRound, R8(1.5), std::numeric_limits<int>::max(), S_OK, "R8:1.5"},
    RoundCase{"round a tiny value", kRound, R8(4.9e-324), 400, S_OK, "R8:4.9406564584124654e-324"},
    RoundCase{"round inf", kRound, R8(kInf), 0, S_OK, "R8:inf"},
    RoundCase{"round nan", kRound, R8(kNaN), 0, S_OK, "R8:nan"},
    RoundCase{"round text", kRound, Str(L"2.5"), 0, S_OK, "R8:3"},
    RoundCase{"round bool", kRound, Bool(true), 0, S_OK, "I8:-1"}),
    [](const testing::TestParamInfo<RoundCase>& info) {
        // Same name rule as TestName, for rounding rows.
        std::string s;
        for (char c : info.param.name) s += isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return s;
    });

// VarFix does not follow a VT_BYREF|VT_VARIANT reference. It fails with E_INVALIDARG on the tag it
// sees and leaves the result record as it was.
TEST(Rounding, LooksAtTheOwnTagOnly) {
    _variant_t x = R8(2.5), ref;
    ref.vt = VT_BYREF | VT_VARIANT;
    ref.pvarVal = &x;
    VARIANT res = Sentinel();
    EXPECT_EQ(VarFix(&ref, &res), E_INVALIDARG);
    EXPECT_EQ(res.vt, VT_ERROR);
}

}  // namespace

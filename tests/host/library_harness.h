// Calls the built-in library the way the engine does: a name through
// GetIDsOfNames, then Invoke with the arguments last-first in rgvarg.
// Everything a call prints on standard output is captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library.h"

struct Call {
    HRESULT lookup = E_FAIL;  // what GetIDsOfNames answered
    HRESULT hr = E_FAIL;      // what Invoke answered
    _variant_t v;             // the result
    std::string out;          // standard output of the call
};

// Values for argument lists.
_variant_t Date(double d);
_variant_t Null();
_variant_t ByRef(VARIANT* target);  // VT_BYREF|VT_VARIANT
_variant_t Strings(const std::vector<std::wstring>& items);  // an array of strings
_variant_t Values(std::vector<_variant_t> items);            // an array of values

// Reading results.
std::wstring Text(const VARIANT& v);                   // a VT_BSTR's text
std::vector<std::wstring> Items(const VARIANT& v);     // an array's elements as text

// Runs f with standard output sent to a temporary file; returns what it wrote.
std::string CaptureStdout(void (*f)(void*), void* ctx);

class Lib : public ::testing::Test {
protected:
    VBScript* lib = new VBScript();
    ~Lib() override { lib->Release(); }

    // name(args...) with the arguments in source order.
    Call call(const wchar_t* name, std::vector<_variant_t> args = {});
    DISPID id(const wchar_t* name, HRESULT expect);
};

constexpr HRESULT kInvalid = E_INVALIDARG;

#define EXPECT_I8(c, value)                 \
    do {                                    \
        const Call& c_ = (c);               \
        EXPECT_EQ(c_.hr, S_OK);             \
        EXPECT_EQ(c_.v.vt, VT_I8);          \
        EXPECT_EQ(c_.v.llVal, (value));     \
    } while (0)
#define EXPECT_R8(c, value)                 \
    do {                                    \
        const Call& c_ = (c);               \
        EXPECT_EQ(c_.hr, S_OK);             \
        EXPECT_EQ(c_.v.vt, VT_R8);          \
        EXPECT_DOUBLE_EQ(c_.v.dblVal, (value)); \
    } while (0)
#define EXPECT_STR(c, value)                \
    do {                                    \
        const Call& c_ = (c);               \
        EXPECT_EQ(c_.hr, S_OK);             \
        EXPECT_EQ(c_.v.vt, VT_BSTR);        \
        EXPECT_EQ(Text(c_.v), (value));     \
    } while (0)
#define EXPECT_BOOL(c, value)               \
    do {                                    \
        const Call& c_ = (c);               \
        EXPECT_EQ(c_.hr, S_OK);             \
        EXPECT_EQ(c_.v.vt, VT_BOOL);        \
        EXPECT_EQ(c_.v.boolVal, (value) ? VARIANT_TRUE : VARIANT_FALSE); \
    } while (0)
// A refusal leaves the result untouched.
#define EXPECT_FAILS(c, code)               \
    do {                                    \
        const Call& c_ = (c);               \
        EXPECT_EQ(c_.hr, (code));           \
        EXPECT_EQ(c_.v.vt, VT_EMPTY);       \
    } while (0)

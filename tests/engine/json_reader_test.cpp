// The forgiving reader: what it makes of literal texts, stray text, cut-off
// text and texts read again into an existing value.
#include <gtest/gtest.h>

#include "json_test_helpers.h"

namespace {

struct TextCase {
    const wchar_t* text;
    const wchar_t* written;
};

TEST(JsonReader, ArrayLiteralTexts) {
    const TextCase cases[] = {
        {L"", L"[]"},
        {L"[1, 2], 3", L"[[1,2],3]"},  // a first element that is an array stays an element
        {L"[[1]], [], [2]", L"[[[1]],[],[2]]"},
        {L"{\"a\": [1, {\"b\": []}]}, 2", L"[{\"a\":[1,{\"b\":[]}]},2]"},
        {L"\n\t 1 ,\n 2 ", L"[1,2]"},
        {L"\"x\" true 7; null", L"[\"x\",true,7,null]"},
        {L"tru, nul, fals, True, - + .5 -x", L"[5]"},
        {L"1.5e2, 2E-1, 1., 3e", L"[150,0.2,1,3]"},
        {L"1 ] 2", L"[1]"},  // the closing bracket ends the text
    };
    for (const auto& c : cases) {
        Arr a(c.text);
        EXPECT_EQ(a->to(), c.written) << c.text;
    }
}

TEST(JsonReader, ObjectLiteralTexts) {
    const TextCase cases[] = {
        {L"", L"{}"},
        {L"\"b\": [1, 2.5, \"x\"], \"a\": true", L"{\"a\":true,\"b\":[1,2.5,\"x\"]}"},
        // keys are ordered code unit by code unit, so "B" comes before "a"
        {L"\"zeta\": 1, \"Alpha\": 2, \"alpha\": 3, \"_\": 4, \"10\": 5",
         L"{\"10\":5,\"Alpha\":2,\"_\":4,\"alpha\":3,\"zeta\":1}"},
        {L"\"o\": {\"p\": {\"q\": [1, {\"r\": null}]}}", L"{\"o\":{\"p\":{\"q\":[1,{\"r\":null}]}}}"},
        {L"\"a\": 1, \"a\": 2", L"{\"a\":2}"},  // the last value wins
        {L"a: 1, \"b\": 2", L"{\"b\":2}"},     // a value where a key is expected is skipped
        {L"\"a\": 1 junk, \"b\": 2", L"{\"a\":1,\"b\":2}"},
        {L"\"a\" 5 \"b\" 6", L"{\"a\":5,\"b\":6}"},
        {L"\"a\": tru", L"{\"a\":\"\"}"},  // a key without a value keeps an empty entry
        {L"\"a\": 1 } \"b\": 2", L"{\"a\":1}"},
    };
    for (const auto& c : cases) {
        Obj o(c.text);
        EXPECT_EQ(o->to(), c.written) << c.text;
    }
}

TEST(JsonReader, ValueKinds) {
    struct Case {
        const wchar_t* text;
        VARTYPE vt;
        const wchar_t* written;
    } const cases[] = {
        {L"12", VT_I8, L"12"},
        {L"007", VT_I8, L"7"},
        {L"-3", VT_I8, L"-3"},
        {L"+4", VT_I8, L"4"},
        {L"99999999999999999999", VT_I8, L"9223372036854775807"},
        {L"2.50", VT_R8, L"2.5"},
        {L"1e3", VT_R8, L"1000"},
        {L"-0.5", VT_R8, L"-0.5"},
        {L"\"s\"", VT_BSTR, L"\"s\""},
        {L"true", VT_BOOL, L"true"},
        {L"false", VT_BOOL, L"false"},
        {L"null", VT_NULL, L"null"},
        {L"{}", VT_DISPATCH, L"{}"},
        {L"[]", VT_DISPATCH, L"[]"},
    };
    for (const auto& c : cases) {
        Arr a(c.text);
        ASSERT_EQ(a->m_vec.size(), 1u) << c.text;
        EXPECT_EQ(a->m_vec[0].vt, c.vt) << c.text;
        EXPECT_EQ(a->to(), std::wstring(L"[") + c.written + L"]") << c.text;
    }
    Arr a(L"true, false, 1e3");
    EXPECT_EQ(a->m_vec[0].boolVal, VARIANT_TRUE);
    EXPECT_EQ(a->m_vec[1].boolVal, VARIANT_FALSE);
    EXPECT_EQ(a->m_vec[2].dblVal, 1000.0);
}

TEST(JsonReader, StringEscapes) {
    const TextCase cases[] = {
        {LR"("a\"b")", L"a\"b"},
        {LR"("\\ \/ \q \'")", L"\\ / q '"},
        {LR"("\b\f\n\r\t")", L"\b\f\n\r\t"},
        {LR"("\u0041\u00e9\u20AC!")", L"A\u00e9\u20ac!"},
        {LR"("\ud83d\ude00")", L"\U0001F600"},  // a surrogate pair is one character
        {LR"("\u41z")", L"Az"},                 // a short escape ends at the first other character
        {L"\"line\nbreak\"", L"line\nbreak"},
    };
    for (const auto& c : cases) {
        Arr a(c.text);
        ASSERT_EQ(a->m_vec.size(), 1u) << c.text;
        EXPECT_EQ(Text(a->m_vec[0]), c.written) << c.text;
    }
}

// Text that ends inside a string, an escape or a nested value: reading
// reports it and keeps what it read. A nested value that never closes holds
// what was read of it up to the end of the text.
TEST(JsonReader, CutOffText) {
    struct Case {
        bool object;
        const wchar_t* text;
        bool complete;
        const wchar_t* written;
    } const cases[] = {
        {false, L"[1, \"ab", false, L"[1]"},
        {false, L"[1, \"a\\", false, L"[1]"},
        {false, L"[1, 2", true, L"[1,2]"},  // only the outer bracket is missing
        {false, L"[1, [2, [3", false, L"[1,[2,[3]]]"},
        {false, L"[1, {\"a\": 2", false, L"[1,{\"a\":2}]"},
        {false, L"[{\"a\": \"x\\\"}, 5]", false, L"[{\"a\":\"\"}]"},  // the escaped quote leaves the string open
        // Regression (found by the JSON fuzz target): brackets inside strings
        // ended nested values early, so the writer's text did not read back.
        {false, L"[{\"a{\": 1}, {\"b\": \"}\"}, [\"]\", \"[\"]]", true, L"[{\"a{\":1},{\"b\":\"}\"},[\"]\",\"[\"]]"},
        {true, L"{\": {\": \": \"}", true, L"{\": {\":\": \"}"},
        {true, L"{\"a\": 1, \"b\": \"x", false, L"{\"a\":1,\"b\":\"\"}"},
        {true, L"{\"k", false, L"{}"},
        {true, L"{\"a\": {\"b\": [1", false, L"{\"a\":{\"b\":[1]}}"},
        {true, L"{\"a\": 1", true, L"{\"a\":1}"},
    };
    for (const auto& c : cases) {
        std::wstring written;
        bool complete;
        if (c.object) {
            Obj o(L"");
            complete = o->from(c.text);
            written = o->to();
        } else {
            Arr a(L"");
            complete = a->from(c.text);
            written = a->to();
        }
        EXPECT_EQ(complete, c.complete) << c.text;
        EXPECT_EQ(written, c.written) << c.text;
    }
}

// A text starting with the outer bracket replaces the content; any other
// text is read as content and added to it.
TEST(JsonReader, ReadingAgainReplacesOrAdds) {
    Obj o(L"\"a\": 1");
    const TextCase object_steps[] = {
        {L"{\"b\": 2}", L"{\"b\":2}"},
        {L"\"c\": 3, \"b\": 4", L"{\"b\":4,\"c\":3}"},
        {L" \n{}", L"{}"},
    };
    for (const auto& step : object_steps) {
        EXPECT_TRUE(o->from(step.text));
        EXPECT_EQ(o->to(), step.written) << step.text;
    }
    Arr a(L"1, 2");
    const TextCase array_steps[] = {
        {L"[7, 8]", L"[7,8]"},
        {L"9, \"ten\"", L"[7,8,9,\"ten\"]"},
        {L"\t[[1], 2]", L"[[1],2]"},
    };
    for (const auto& step : array_steps) {
        EXPECT_TRUE(a->from(step.text));
        EXPECT_EQ(a->to(), step.written) << step.text;
    }
}

std::wstring Repeated(const wchar_t* piece, size_t times) {
    std::wstring s;
    while (times-- > 0) s += piece;
    return s;
}

// Objects and arrays nest at most kJsonMaxDepth levels, the outer one being
// level 1. A value nested deeper stops the read there: it fails, and what
// was read before stays, as when the text is cut off.
TEST(JsonReader, NestingIsBounded) {
    const size_t most = kJsonMaxDepth;
    const struct {
        bool object;
        std::wstring text;
        bool complete;
        std::wstring written;
    } cases[] = {
        {false, Nested(most), true, Nested(most)},
        {false, Nested(most + 1), false, L"[]"},
        {false, L"[1, " + Nested(most - 1) + L", 2]", true, L"[1," + Nested(most - 1) + L",2]"},
        {false, L"[1, " + Nested(most) + L", 2]", false, L"[1]"},
        {true, L"{\"k\": " + Nested(most - 1) + L"}", true, L"{\"k\":" + Nested(most - 1) + L"}"},
        {true, L"{\"a\": 1, \"k\": " + Nested(most) + L", \"z\": 2}", false, L"{\"a\":1,\"k\":\"\"}"},
        // The message that used to take the process down: far deeper than
        // the stack allowed, and copied anew for every level.
        {true, L"{\"k\": " + Nested(20000) + L"}", false, L"{\"k\":\"\"}"},
        {true, Repeated(L"{\"k\": ", 3000), false, L"{\"k\":\"\"}"},  // never closed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        std::wstring written;
        bool complete;
        if (c.object) {
            Obj o(L"");
            complete = o->from(c.text.c_str());
            written = o->to();
        } else {
            Arr a(L"");
            complete = a->from(c.text.c_str());
            written = a->to();
        }
        EXPECT_EQ(complete, c.complete);
        EXPECT_EQ(written, c.written);
    }
}

}  // namespace

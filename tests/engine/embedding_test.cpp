// The embedding call every host runs scripts through: the outcome of a run
// and of a call, the bounds a host sets, and the failure line.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "vellum.h"

namespace {

struct RunCase {
    const char* what;
    const wchar_t* source;
    size_t words;
    size_t value_bytes;
    bool stopped;  // the run is stopped by its run limit from the start
    HRESULT hr;
    int stop;
    int line;
    const wchar_t* description;
};

TEST(Embedding, RunOutcomes) {
    const RunCase cases[] = {
        {"a run that ends", L"x = 1\n", 0, 0, false, S_OK, 0, 0, L""},
        {"word budget", L"Public x\nx = 1\nx = 2\nx = 3\n", 10, 0, false, E_FAIL, STOP_TIMEOUT, 4,
         L"Timeout"},
        {"run limit", L"Do While True : Loop\n", 0, 0, true, E_FAIL, STOP_TIMEOUT, 1, L"Timeout"},
        {"value cap", L"s = \"abcdefgh\"\nDo While True\ns = s & s\nLoop\n", 0, 4096, false, E_FAIL,
         STOP_OUT_OF_MEMORY, 3, L"Out of memory"},
        {"script error", L"x = 1\n\nx = 1 / 0\n", 0, 0, false, E_FAIL, 1, 3, L"Div by 0"},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> abort{c.stopped};
        RunLimit limit;
        limit.abort = &abort;
        RunOptions options;
        options.words = c.words;
        options.limit = &limit;
        options.value_bytes = c.value_bytes;
        CExtension ext;
        size_t outer = BlockLimit();
        HostedScript script(c.source, nullptr, &ext, options);
        Outcome outcome = script.run();
        EXPECT_EQ(outcome.hr, c.hr);
        EXPECT_EQ(outcome.failed(), FAILED(c.hr));
        if (outcome.failed()) {
            EXPECT_EQ(outcome.stop, c.stop);
            EXPECT_EQ(outcome.line, c.line);
            EXPECT_EQ(outcome.description, c.description);
        }
        EXPECT_EQ(BlockLimit(), outer) << "the value cap outlived the run";
    }
}

// Every word a run passes counts against the budget, whether it runs it or
// passes over it in a skip, the first time a skip is taken and every time
// after: a budget of exactly the run's words is enough, one less is not,
// and a budget that runs out inside a skip taken before stops the run
// inside the skipped words. (A and B differ only by the skipped words.)
TEST(Embedding, BudgetCountsSkippedWords) {
    struct BudgetCase {
        const char* what;
        const wchar_t* source;
        size_t words;     // the words the whole run takes
        size_t short_of;  // a budget that runs out inside a later skip
        int line;         // where that budget stops the run
    };
    const BudgetCase cases[] = {
        {"A: a branch skipped three times",
         L"Public n\nFor n = 1 To 3\nIf n = 9 Then\nn = n + 1\nn = n + 1\nEnd If\nNext\n", 98, 60, 4},
        {"B: an empty branch skipped three times", L"Public n\nFor n = 1 To 3\nIf n = 9 Then\nEnd If\nNext\n", 50,
         40, 3},
        {"ElseIf chain and Select",
         L"Public n\nFor n = 1 To 4\nIf n = 1 Then\nn = n\nElseIf n = 2 Then\nn = n\nElse\nSelect Case n\n"
         L"Case 3\nn = n\nCase Else\nn = n\nEnd Select\nEnd If\nNext\n",
         232, 193, 4},
        {"Exit Do", L"Public n\nDo\nn = n + 1\nIf n = 3 Then Exit Do\nLoop\n", 48, 44, 5},
    };
    for (const BudgetCase& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t budgets[] = {c.words, c.words - 1, c.short_of};
        for (size_t words : budgets) {
            RunOptions options;
            options.words = words;
            CExtension ext;
            HostedScript script(c.source, nullptr, &ext, options);
            Outcome outcome = script.run();
            EXPECT_EQ(outcome.failed(), words != c.words) << words << " words";
            if (!outcome.failed()) continue;
            EXPECT_EQ(outcome.stop, STOP_TIMEOUT);
            if (words == c.short_of) {
                EXPECT_EQ(outcome.line, c.line);
            }
        }
    }
}

// A kept script's public procedures are called after its run, each call
// with its own outcome; a failed call leaves the script usable.
TEST(Embedding, CallsAfterTheRun) {
    CExtension ext;
    HostedScript script(
        L"Public n\nn = 0\nSub on_data(m)\nn = n + m\nIf n > 3 Then n = 1 / 0\nEnd Sub\n", nullptr,
        &ext);
    ASSERT_FALSE(script.run().failed());
    EXPECT_TRUE(script.defines(L"on_data"));
    EXPECT_TRUE(script.defines(L"ON_DATA"));
    EXPECT_FALSE(script.defines(L"on_close"));
    _variant_t two(2LL);
    EXPECT_EQ(script.call(L"on_data", &two, 1).hr, S_OK);
    Outcome failed = script.call(L"on_data", &two, 1);
    EXPECT_TRUE(failed.failed());
    EXPECT_EQ(failed.line, 5);
    EXPECT_EQ(failed.description, L"Div by 0");
    EXPECT_EQ(script.call(L"on_data", &two, 1).hr, E_FAIL) << "n stays past 3";
}

std::string g_console;
void capture(FILE* stream, const char* bytes, size_t len) {
    if (stream == stderr) g_console.append(bytes, len);
}

TEST(Embedding, FailureLine) {
    const struct {
        Outcome outcome;
        const char* line;
    } cases[] = {
        {{E_FAIL, STOP_TIMEOUT, 4, L"Timeout"}, "![0x80004005]Timeout in line:4\n"},
        {{static_cast<HRESULT>(0x800a01a8), 424, 12, L""}, "![0x800a01a8] in line:12\n"},
        {{E_FAIL, 1, 1, L"caf\u00e9"}, "![0x80004005]caf\xc3\xa9 in line:1\n"},
    };
    for (const auto& c : cases) {
        g_console.clear();
        console_set_sink(capture);
        report_failure(c.outcome);
        console_set_sink(nullptr);
        EXPECT_EQ(g_console, c.line);
    }
}

}  // namespace

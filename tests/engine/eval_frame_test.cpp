// A host's view of the processor: a run's result and error record, the word
// budget, and calls into the processor after its run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cwchar>
#include <memory>
#include <string>

#include "vellum.h"

namespace {

// One compiled script and a processor over it, as a host holds them.
struct Engine {
    std::unique_ptr<CProgram> program;
    CExtension ext;
    std::unique_ptr<CProcessor> processor;

    explicit Engine(const wchar_t* source) {
        const wchar_t* at = source;
        program.reset(new CProgram(at, &CProgram::parse_, nullptr));
        processor.reset(new CProcessor(program.get(), nullptr, &ext, 256));
    }
    ~Engine() {
        processor.reset();  // the processor goes before its program
        program.release()->Release();
    }

    HRESULT call(const wchar_t* name, DISPPARAMS* params, VARIANT* result) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id;
        HRESULT hr = processor->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
        if (hr != S_OK) return hr;
        return processor->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, params, result, nullptr, nullptr);
    }

    _variant_t read(const wchar_t* name) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id;
        _variant_t value;
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        if (processor->GetIDsOfNames(IID_NULL, names, 1, 0, &id) == S_OK)
            processor->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
        return value;
    }

    Error& err() { return *processor->m_err; }
};

std::wstring text(BSTR b) { return BstrText(b); }

TEST(EvalFrame, EmptyAndNormalRunsEndWithAnEmptyStack) {
    for (const wchar_t* source : {L"", L"Dim x\nx = 1 + 2\n"}) {
        Engine e(source);
        EXPECT_EQ((*e.processor)(), S_OK);
        EXPECT_TRUE(e.processor->m_s.empty());
    }
}

// Ten words run; the eleventh (the "=" of the third line) stops the run.
TEST(EvalFrame, WordBudgetStopsWithTimeout) {
    Engine e(L"Public x\nx = 1\nx = 2\nx = 3\n");
    e.processor->m_cc = 10;
    EXPECT_EQ((*e.processor)(), E_FAIL);
    EXPECT_EQ(e.err().scode, 517);
    EXPECT_EQ(text(e.err().bstrDescription), L"Timeout");
    EXPECT_EQ(e.err().dwHelpContext, 4u);
    EXPECT_EQ(e.read(L"x").llVal, 2);
}

// A run limit stops endless code wherever it runs: at the top, inside a
// procedure, a class method or a Class_Initialize, also under On Error
// Resume Next, and when the host later calls into the processor.
TEST(EvalFrame, RunLimitStopsEndlessCodeWithTimeout) {
    const wchar_t* sources[] = {
        L"Do While True\nLoop\n",
        L"Sub Spin()\nDo While True : Loop\nEnd Sub\nOn Error Resume Next\nDo While True\nSpin\nLoop\n",
        L"Class C\nSub Spin()\nDo While True : Loop\nEnd Sub\nEnd Class\nSet o = New C\no.Spin\n",
        L"Class C\nSub Class_Initialize()\nDo While True : Loop\nEnd Sub\nEnd Class\nSet o = New C\n",
    };
    for (const wchar_t* source : sources) {
        SCOPED_TRACE(testing::Message() << std::string(source, source + wcslen(source)).c_str());
        Engine e(source);
        RunLimit limit;
        limit.deadline = RunLimit::clock::now() + std::chrono::milliseconds(50);
        e.processor->m_limit = &limit;
        EXPECT_TRUE(FAILED((*e.processor)()));
        // A failing Class_Initialize fails the New that made the instance.
        if (!wcsstr(source, L"Class_Initialize")) {
            EXPECT_EQ(text(e.err().bstrDescription), L"Timeout");
        }
    }

    Engine e(L"Sub Spin()\nDo While True : Loop\nEnd Sub\n");
    std::atomic<bool> abort{false};
    RunLimit limit;
    limit.abort = &abort;
    e.processor->m_limit = &limit;
    EXPECT_EQ((*e.processor)(), S_OK);
    abort = true;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    _variant_t result;
    EXPECT_EQ(e.call(L"Spin", &none, &result), E_FAIL);
}

TEST(EvalFrame, StopFillsTheRecordWithCodeMessageAndLine) {
    Engine e(L"x = 1\n\nx = 1, 2\n");
    EXPECT_EQ((*e.processor)(), E_FAIL);
    EXPECT_EQ(e.err().scode, 513);
    EXPECT_EQ(text(e.err().bstrSource), L"Vellum");
    EXPECT_EQ(text(e.err().bstrDescription), L"Invalid copy");
    EXPECT_EQ(e.err().dwHelpContext, 3u);
}

TEST(EvalFrame, HostCallsAProcedureAfterTheRun) {
    Engine e(L"Public greeting\ngreeting = \"hi \"\nFunction Greet(s)\nGreet = greeting & s\nEnd Function\n");
    ASSERT_EQ((*e.processor)(), S_OK);
    _variant_t arg(L"bo"), result;
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    EXPECT_EQ(e.call(L"greet", &params, &result), S_OK);
    EXPECT_EQ(text(result.bstrVal), L"hi bo");
    EXPECT_TRUE(e.processor->m_s.empty());
}

// The parameter refers to the caller's own variable, not to the argument
// block, and keeps no reference to it after the call.
TEST(EvalFrame, ByReferenceArgumentThroughInvokeReachesTheCallersVariable) {
    Engine e(L"Sub Bump(v)\nv = v + 1\nEnd Sub\n");
    ASSERT_EQ((*e.processor)(), S_OK);
    _variant_t mine(41LL);
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_VARIANT;
    ref.pvarVal = &mine;
    DISPPARAMS params = {&ref, nullptr, 1, 0};
    _variant_t result;
    EXPECT_EQ(e.call(L"bump", &params, &result), S_OK);
    EXPECT_EQ(mine.llVal, 42);
}

TEST(EvalFrame, TooManyArgumentsAreRefusedBeforeAnythingRuns) {
    Engine e(L"Public n\nn = 0\nSub Count(a)\nn = n + 1\nEnd Sub\n");
    ASSERT_EQ((*e.processor)(), S_OK);
    _variant_t args[2] = {_variant_t(1LL), _variant_t(2LL)};
    DISPPARAMS params = {args, nullptr, 2, 0};
    _variant_t result;
    EXPECT_LT(e.call(L"count", &params, &result), 0);
    EXPECT_EQ(e.read(L"n").llVal, 0);
}

// A procedure that fails leaves the processor ready for the next call.
TEST(EvalFrame, FailedCallLeavesTheProcessorUsable) {
    Engine e(L"Function Div(a, b)\nDiv = a / b\nEnd Function\n");
    ASSERT_EQ((*e.processor)(), S_OK);
    _variant_t args[2] = {_variant_t(0LL), _variant_t(6LL)};  // last argument first
    DISPPARAMS params = {args, nullptr, 2, 0};
    _variant_t result;
    EXPECT_LT(e.call(L"div", &params, &result), 0);
    EXPECT_EQ(text(e.err().bstrDescription), L"Div by 0");
    EXPECT_TRUE(e.processor->m_s.empty());
    args[0] = 3LL;
    _variant_t again;
    EXPECT_EQ(e.call(L"div", &params, &again), S_OK);
    EXPECT_EQ(again.dblVal, 2.0);
}

}  // namespace

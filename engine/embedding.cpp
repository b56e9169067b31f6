// The one way hosts compile, run and report a script.
#include "embedding.h"

#include <cstdio>

namespace {

// Lowers the thread's cap on one block of memory for as long as it lives,
// when the host asked for a cap.
class BlockCap {
public:
    // A zero byte count sets no cap and restores nothing; otherwise the value SetBlockLimit
    // returns is kept and put back by the destructor.
    explicit BlockCap(size_t bytes)
        : m_set(bytes != 0), m_outer(m_set ? SetBlockLimit(bytes) : 0) {}
    ~BlockCap() {
        if (m_set) SetBlockLimit(m_outer);
    }
    // Copying is deleted so that only one object restores the outer cap.
    BlockCap(const BlockCap&) = delete;
    BlockCap& operator=(const BlockCap&) = delete;

private:
    // m_set is declared before m_outer, so it is already set when m_outer's initializer reads it.
    bool m_set;
    size_t m_outer;
};

}  // namespace

// The wrapper takes the new program's reference without adding one, so this object owns the only
// reference.
HostedScript::HostedScript(const wchar_t* source, IDispatch* env, CExtension* ext,
                           const RunOptions& options)
    : m_options(options),
      m_program(new CProgram(source, &CProgram::parse_, nullptr), false),
      m_processor(m_program, env, ext, kStackDepth) {
    m_processor.m_limit = m_options.limit;
}

// Here the reference is added, so the caller keeps its own reference to the program.
HostedScript::HostedScript(CProgram* program, IDispatch* env, CExtension* ext,
                           const RunOptions& options)
    : m_options(options), m_program(program, true), m_processor(m_program, env, ext, kStackDepth) {
    m_processor.m_limit = m_options.limit;
}

_prog_ptr_t HostedScript::compile(const wchar_t* source) {
    return _prog_ptr_t(new CProgram(source, &CProgram::parse_, nullptr), false);
}

Outcome HostedScript::run() {
    // A refused program is never run; its record is filled as a failed run's is, so outcome()
    // reads the refusal's line and text.
    if (!m_program->m_refusal.empty()) {
        // The record tells the refusal as it tells a failed run.
        Error& e = *m_processor.m_err;
        e.Clear();
        e.dwHelpContext = static_cast<DWORD>(m_program->m_refusal_line);
        e.bstrSource = SysAllocString(L"Vellum");
        e.bstrDescription = SysAllocString(m_program->m_refusal.c_str());
        Outcome out = outcome(E_FAIL);
        out.refused = true;
        return out;
    }
    CoInitializeEx(nullptr, 2);
    CProcessor::forget_terminate_error();  // one a script ended before this run left
    // The word budget is set again before every run and every call.
    m_processor.m_cc = m_options.words;
    HRESULT hr;
    {
        // The cap is restored when this block ends, before COM is uninitialized.
        BlockCap cap(m_options.value_bytes);
        hr = m_processor();
    }
    CoUninitialize();
    return outcome(hr);
}

bool HostedScript::defines(const wchar_t* name) {
    LPOLESTR names = const_cast<LPOLESTR>(name);
    DISPID id = DISPID_UNKNOWN;
    return SUCCEEDED(m_processor.GetIDsOfNames(IID_NULL, &names, 1, 0, &id));
}

Outcome HostedScript::call(const wchar_t* name, VARIANT* args, UINT argn) {
    LPOLESTR names = const_cast<LPOLESTR>(name);
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = m_processor.GetIDsOfNames(IID_NULL, &names, 1, 0, &id);
    // A name that is not found returns the lookup's failure at once, before COM is initialized.
    if (FAILED(hr)) return outcome(hr);
    CoInitializeEx(nullptr, 0);
    CProcessor::forget_terminate_error();
    m_processor.m_cc = m_options.words;
    {
        BlockCap cap(m_options.value_bytes);
        // No named arguments; the args array is used as given, so it must already be in dispatch
        // order.
        DISPPARAMS params = {args, nullptr, argn, 0};
        // The procedure's return value is dropped when the block ends.
        _variant_t result;
        hr = m_processor.Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr,
                                nullptr);
    }
    CoUninitialize();
    return outcome(hr);
}

Outcome HostedScript::outcome(HRESULT hr) const {
    Outcome out;
    out.hr = hr;
    const Error& e = error();
    out.stop = static_cast<int>(e.scode);
    out.line = static_cast<int>(e.dwHelpContext);
    // A record with no description leaves description empty.
    if (e.bstrDescription) out.description = e.bstrDescription;
    return out;
}

void report_failure(const Outcome& outcome) {
    console_printf(stderr, L"![0x%x]%ls in line:%d\n", static_cast<unsigned>(outcome.hr),
                   outcome.description.c_str(), outcome.line);
}

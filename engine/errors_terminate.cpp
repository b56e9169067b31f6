// Errors of Class_Terminate. An instance ends when its last reference goes,
// in the middle of whatever statement let it go (Set o = Nothing, a local
// at the end of its procedure, a value a statement made and dropped), where
// no call is waiting for its result. Its Class_Terminate's failure is kept
// for the thread, and the statement that let the instance go fails with it
// at its end: with the error's own number, source and description, which
// that statement's On Error takes, and reported, unhandled, at the line
// inside Class_Terminate where it happened. Only the first failure waits;
// more before it is taken are dropped.
#include <atomic>
#include <string>

#include "processor.h"

namespace {

struct Pending {
    bool set = false;
    long long number = 0;
    std::wstring source, description;
    DWORD line = 0;
};
thread_local Pending t_pending;

// Failures waiting on any thread: a statement's end looks at its thread's
// own only when there is one somewhere, which is almost never.
std::atomic<unsigned> g_waiting{0};

}  // namespace

void CProcessor::keep_terminate_error(const Error& e) {
    if (t_pending.set) return;
    t_pending.set = true;
    t_pending.number = e.number() ? e.number() : e.scode;
    t_pending.source = BstrText(e.bstrSource);
    t_pending.description = BstrText(e.bstrDescription);
    t_pending.line = e.dwHelpContext;
    g_waiting.fetch_add(1, std::memory_order_relaxed);
}

void CProcessor::forget_terminate_error() {
    if (!t_pending.set) return;
    t_pending = Pending();
    g_waiting.fetch_sub(1, std::memory_order_relaxed);
}

bool CProcessor::raise_terminate_error() {
    if (g_waiting.load(std::memory_order_relaxed) == 0 || !t_pending.set) return false;
    Error& e = *m_err;
    e.set_number(t_pending.number);
    SysFreeString(e.bstrSource);
    e.bstrSource = SysAllocString(t_pending.source.c_str());
    SysFreeString(e.bstrDescription);
    e.bstrDescription = SysAllocString(t_pending.description.c_str());
    e.m_line = t_pending.line;
    e.m_hr = E_FAIL;
    forget_terminate_error();
    return raise(&CProcessor::clock_throw_object), true;
}

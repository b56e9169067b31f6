// Script procedure calls: entering a procedure's frame, returning from it,
// the synchronous call that objects and hosts use, and GetRef.
//
// A frame on the value stack, bottom to top: the result entry (slot 0 of
// the procedure refers to it), the caller's program (VTX_POFORRETURN), the
// caller's m_pc (VTX_PCFORRETURN) and the ground marker of the procedure's
// statements. m_scope, m_autodim, m_with and m_onerr get one entry each.
#include <pthread.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "processor.h"

namespace {

// Runs on other objects' processors (their methods, Class_Initialize,
// Class_Terminate, closures) nest on the thread's own stack, which no
// processor's fixed stacks bound; page server workers run scripts too, so
// the bound is the stack of the thread running the call. A run starts only
// while k_stack_kept bytes of it are left, room for the run itself and for
// the library calls it makes (a JSON text nesting 1,000 levels, a regular
// expression). However big the stack, k_max_nested_runs runs nest at most
// (each object in such a chain holds its stacks, some 20 kB of memory
// touched), and that many where the thread's stack cannot be told.
const size_t k_stack_kept = 512 * 1024;
// A stack without a bound (ulimit -s unlimited) counts as this big.
const size_t k_stack_most = 64 * 1024 * 1024;
const size_t k_max_nested_runs = 1024;
thread_local size_t t_nested_runs = 0;

// The lowest address a run may start at on this thread; null when unknown.
const char* stack_floor() {
    thread_local const char* floor = [] () -> const char* {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return nullptr;
        void* low = nullptr;
        size_t size = 0;
        const bool known = pthread_attr_getstack(&attr, &low, &size) == 0 && size > 0;
        pthread_attr_destroy(&attr);
        if (!known) return nullptr;
        // A small stack keeps half of itself.
        const char* top = static_cast<const char*>(low) + size;
        size = std::min(size, k_stack_most);
        return top - size + std::min(k_stack_kept, size / 2);
    }();
    return floor;
}

// Another run nested on this thread would leave too little of its stack.
bool stack_too_deep() {
    if (t_nested_runs >= k_max_nested_runs) return true;
    const char* floor = stack_floor();
    char here;
    return floor && &here < floor;
}

void make_ref(_variant_t& slot, VARIANT* target) {
    VariantClear(&slot);
    slot.vt = VT_BYREF | VT_VARIANT;
    slot.pvarVal = target;
}

}  // namespace

// The procedure at p - 1, its arguments above p. A variable argument makes
// the parameter refer to the caller's variable, unless the parameter is
// ByVal: then it gets a copy of the variable's value. An omitted argument
// (VT_ERROR left by ",") keeps the parameter's default.
bool CProcessor::op_call(VARIANT* p) {
    CProgram* proc = static_cast<CProgram*>(p[-1].byref);
    size_t n = static_cast<size_t>(top() - p);
    if (n > proc->m_params.size()) return raise(&CProcessor::clock_throw_toomanyarg);
    if (!room_for_call()) return raise(&CProcessor::clock_throw_outofstack);

    open_frame(*proc);
    dims_t& slots = m_scope.back();
    for (size_t i = 0; i < n; i++) {
        VARIANT& arg = p[1 + i];
        if (arg.vt == VT_ERROR) continue;
        if (proc->m_byval[i] && arg.vt == (VT_BYREF | VT_VARIANT)) {
            VariantCopy(&slots[i + 1], arg.pvarVal);
            slots[i + 1].wReserved1 = VTX_NONE;
            continue;
        }
        slots[i + 1].Attach(arg);
        slots[i + 1].wReserved1 = VTX_NONE;
    }
    drop_from(p - 1);

    m_s.emplace_back();
    make_ref(slots[0], top());
    push_kind(VTX_POFORRETURN, static_cast<CProgram*>(m_pp));
    push_kind(VTX_PCFORRETURN, reinterpret_cast<void*>(m_pc));
    push_kind(VTX_GROUND, nullptr);
    m_pp = proc;
    m_pc = 0;
    return true;
}

// The end word: returns from a procedure, or ends the program or a nested
// run. Values left by Return replace the result entry.
bool CProcessor::word_exit(word_t&) {
    size_t i = m_s.size();
    while (i > 0 && m_s[i - 1].wReserved1 != VTX_GROUND && m_s[i - 1].wReserved1 != VTX_RETURN) --i;
    std::vector<_variant_t> values;
    if (i > 0 && m_s[i - 1].wReserved1 == VTX_RETURN) {
        for (size_t j = i; j < m_s.size(); j++) values.emplace_back(*follow(&m_s[j]));
        drop_from(&m_s[i - 1]);
    }
    if (m_s.empty() || m_s.back().wReserved1 != VTX_GROUND) return false;
    m_s.pop_back();
    if (m_s.empty()) return false;
    if (m_s.back().wReserved1 != VTX_PCFORRETURN) {
        m_mode = &CProcessor::clock_throw_unexceptedend;
        --m_pc;
        return true;
    }
    m_pc = reinterpret_cast<size_t>(m_s.back().byref);
    m_s.pop_back();
    m_pp = static_cast<CProgram*>(m_s.back().byref);
    m_s.pop_back();
    // A bare Return keeps what the procedure assigned to its name.
    if (!values.empty()) {
        m_s.pop_back();
        for (_variant_t& v : values) push_value(v);
    }
    close_frame();
    return true;
}

// Runs prog on this processor with arguments in call-block order (last
// first) and leaves its result on top of m_s. The frame returns onto prog's
// own end word, which finds no ground marker and ends this nested run, so a
// call into a busy processor runs above the interrupted evaluation and
// leaves it as it was. On failure everything the call pushed is taken off.
HRESULT CProcessor::operator()(CProgram& prog, VARIANT* args, int argn) {
    if (argn < 0 || static_cast<size_t>(argn) > prog.m_params.size()) return DISP_E_BADPARAMCOUNT;
    const size_t s0 = m_s.size(), scope0 = m_scope.size();
    _prog_ptr_t pp0 = m_pp;
    const size_t pc0 = m_pc;
    const mode_t mode0 = m_mode;
    HRESULT hr;
    if (stack_too_deep() || m_scope.size() >= m_frames_cap || m_s.size() + kCallValues > m_values_cap) {
        // Failed before it began: the error is the caller's, at its call.
        Error& e = *m_err;
        e.Clear();
        e.set_number(28);
        e.bstrSource = SysAllocString(L"Vellum");
        e.bstrDescription = SysAllocString(L"Out of stack space");
        return E_FAIL;
    }
    try {
        grow_stacks();  // an object's first run
        open_frame(prog);
        dims_t& slots = m_scope.back();
        for (int i = 0; i < argn; i++) {
            VARIANT* arg = &args[argn - i - 1];
            if (arg->vt == VT_ERROR) continue;
            if (arg->vt == (VT_BYREF | VT_VARIANT)) arg = arg->pvarVal;
            if (prog.m_byval[i]) {
                VariantCopy(&slots[i + 1], arg);
                slots[i + 1].wReserved1 = VTX_NONE;
            } else {
                make_ref(slots[i + 1], arg);
            }
        }
        m_s.emplace_back();
        make_ref(slots[0], top());
        push_kind(VTX_POFORRETURN, &prog);
        push_kind(VTX_PCFORRETURN, reinterpret_cast<void*>(prog.m_code.size() - 1));
        m_pp = &prog;
        m_pc = 0;
        m_mode = &CProcessor::clock_;
        // Regression: a Class_Initialize creating an instance of its own
        // class overflowed the C++ stack (the process died); past the
        // stack's room the call fails instead (stack_too_deep).
        struct depth_t {
            depth_t() { ++t_nested_runs; }
            ~depth_t() { --t_nested_runs; }
        } depth;
        hr = (*this)();
    } catch (...) {
        hr = E_FAIL;
    }
    if (FAILED(hr)) {
        while (m_s.size() > s0) m_s.pop_back();
        while (m_scope.size() > scope0) close_frame();
    }
    m_pp = pp0;
    m_pc = pc0;
    m_mode = mode0;
    return hr;
}

// Not produced: nested runs end on their procedure's end word instead (see
// operator() above). Kept for the instruction table.
bool CProcessor::op_exit(VARIANT* p) {
    drop_from(p);
    m_mode = &CProcessor::clock_exit;
    --m_pc;
    return false;
}

bool CProcessor::word_getref(word_t&) {
    push_inst(INST_op_getref);
    return true;
}

// GetRef("name"): an object that calls the named procedure.
bool CProcessor::op_getref(VARIANT* p) {
    if (p == top()) return raise(&CProcessor::clock_throw_funcnotfound);
    VARIANT* name = follow(p + 1);
    if (name->vt != VT_BSTR) return raise(&CProcessor::clock_throw_funcnotfound);
    CProgram* scope = m_pp->m_parent ? m_pp->m_parent : static_cast<CProgram*>(m_pp);
    auto f = scope->m_funcs.find(BstrText(name->bstrVal));
    if (f == scope->m_funcs.end()) return raise(&CProcessor::clock_throw_funcnotfound);
    _variant_t object;
    object.vt = VT_DISPATCH;
    object.pdispVal = new CProcessor(*this, f->second.p);
    drop_from(p);
    m_s.push_back(std::move(object));
    return true;
}

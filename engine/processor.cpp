// The host's processor: construction over a program, the run cycle that
// drives the clock loop and turns every way a run can stop into a result and
// a filled error record, binding of the names the program left open, and
// teardown.
#include <deque>
#include <new>
#include <vector>

#include "embedding.h"  // the stop codes hosts act on
#include "plan.h"
#include "processor.h"

namespace {

const handler_t* entry(const wchar_t* key) { return CProcessor::map_word(key); }

// Sets a string field of the error record, freeing the old text.
void set_text(BSTR& field, const wchar_t* text) {
    SysFreeString(field);
    field = SysAllocString(text);
}

}  // namespace

CProcessor::CProcessor(CProgram* program, IDispatch* env, CExtension* ext, size_t size)
    : m_parent(nullptr),
      m_ext(ext),
      m_env(env, true),
      m_p0(program, true),
      m_pp(program, true),
      m_pc(0),
      m_cdims(program->m_clo_defs),
      m_pgdims(nullptr),
      m_pgadims(nullptr),
      m_mode(&CProcessor::clock_),
      m_cc(0),
      m_err(new Error(), false),
      m_pvDispatching(nullptr),
      m_pfDispatching(nullptr),
      m_ppDispatching(nullptr) {
    open_stacks(size, values_for(size), program->m_dim_defs);
    m_pgdims = &m_scope.front();
    m_pgadims = &m_autodim.front();
    bind(program);
    if (program->m_plans.empty()) plan::make_plans(*program);
}

// Gives every stack its whole capacity (they never grow while a run uses
// them) and opens the first frame: its slots, an empty map of undeclared
// names, one Empty With target and the default error handler. An object's
// stacks may instead start with room for that frame only and get their
// whole capacity just before the object first runs code (grow_stacks):
// an instance that only holds data, such as a link of a long list, then
// costs a few hundred bytes instead of tens of kilobytes.
void CProcessor::open_stacks(size_t frames, size_t values, dims_t slots, bool now) {
    m_frames_cap = frames;
    m_values_cap = values;
    if (!now) frames = 1, values = 0;
    m_scope.reserve(frames);
    m_scope.push_back(std::move(slots));
    m_autodim.reserve(frames);
    m_autodim.emplace_back();
    m_with.reserve(frames);
    m_with.emplace_back(1);
    m_onerr.reserve(frames);
    m_onerr.push_back(&CProcessor::onerr_goto0);
    if (values) m_s.reserve(values);
}

namespace {

// Moves a stack's entries into one with the whole capacity. Moving keeps
// every entry's own storage where it is, so references to fields and names
// taken while the object was idle stay valid.
template <class T>
void regrow(CProcessor::stack_t<T>& stack, size_t capacity) {
    if (stack.capacity() >= capacity) return;
    CProcessor::stack_t<T> bigger;
    bigger.reserve(capacity);
    for (auto& entry : stack) bigger.push_back(std::move(entry));
    stack.swap(bigger);
}

}  // namespace

void CProcessor::grow_stacks() {
    if (m_s.capacity() >= m_values_cap && m_scope.capacity() >= m_frames_cap) return;
    regrow(m_scope, m_frames_cap);
    regrow(m_autodim, m_frames_cap);
    regrow(m_with, m_frames_cap);
    regrow(m_onerr, m_frames_cap);
    regrow(m_s, m_values_cap);
}

namespace {

// Releasing an instance releases what it holds (fields, the locals of its
// Class_Terminate, arrays), which may be the last reference to another
// instance, and so on: a chain of a million linked instances would take a
// million nested destructors. Past a fixed depth an instance whose last
// reference goes is not deleted at once but queued, and the destructor one
// level above the limit deletes the queued instances when it ends, one
// after another, in the order in which they were let go.
thread_local int t_destroying = 0;
const int k_max_destroying = 32;
thread_local std::deque<CProcessor*>* t_queued = nullptr;

// A Class_Terminate that stores a new instance of its class where its own
// release will release it again starts a chain that never ends. Instances
// made while releasing are counted; past a bound, the releases of that
// episode no longer run Class_Terminate, so the chain ends.
thread_local size_t t_made_while_releasing = 0;
const size_t k_max_made_while_releasing = 100000;

struct destroying_t {
    destroying_t() { ++t_destroying; }
    ~destroying_t() {
        if (t_destroying <= k_max_destroying && t_queued) {
            // Deleting one may queue more onto the same list.
            std::deque<CProcessor*>* queued = t_queued;
            while (!queued->empty()) {
                CProcessor* next = queued->front();
                queued->pop_front();
                delete next;
            }
            t_queued = nullptr;
            delete queued;
        }
        if (t_destroying == 1) t_made_while_releasing = 0;
        --t_destroying;
    }
};

}  // namespace

bool CProcessor::delete_later(CProcessor* p) {
    if (t_destroying <= k_max_destroying) return false;
    try {
        if (!t_queued) t_queued = new std::deque<CProcessor*>;
        t_queued->push_back(p);
    } catch (const std::bad_alloc&) {
        return false;  // no room to queue it: deleted at once
    }
    // Gone for the proxies of closures from now on: nothing may reach it
    // again between now and its deletion.
    unregister_live(p);
    return true;
}

void CProcessor::note_instance_made() {
    if (t_destroying > 0) ++t_made_while_releasing;
}

// Class_Terminate runs while every member is still intact; a failure there
// is kept for the statement that let the instance go (errors_terminate.cpp),
// and destruction completes.
CProcessor::~CProcessor() {
    destroying_t destroying;
    // The count is back above zero while Class_Terminate runs, so that a
    // reference taken and dropped inside it does not delete us again.
    m_refc = 1;
    DISPID id;
    LPOLESTR name = const_cast<LPOLESTR>(L"class_terminate");
    if (m_p0 && m_terminate && t_made_while_releasing < k_max_made_while_releasing &&
        GetIDsOfNames(IID_NULL, &name, 1, 0, &id) == S_OK) {
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        _variant_t ignored;
        try {
            HRESULT hr = Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, &ignored, nullptr, nullptr);
            if (FAILED(hr) && hr != E_QUIT) keep_terminate_error(*runner()->m_err);
        } catch (...) {
        }
    }
    // Objects released with our members may hold references to us (a
    // procedure object keeps the processor it runs on): dropping them must
    // not start a second destruction.
    m_refc = 0x40000000;
    release_values();
}

// Empties every value the processor holds, one at a time, while all of its
// storage is still in place: the Class_Terminate of an instance released
// here may still read and write the program-level variables (and the
// instance's own fields), which must not be half destroyed under it.
void CProcessor::release_values() {
    bool released = true;
    auto drain = [&released](VARIANT& v) {
        if (v.vt == VT_EMPTY) return;
        released = true;
        _variant_t gone;
        gone.Attach(v);
    };
    // A Class_Terminate run by one of these releases may store new values
    // into variables already emptied; further passes release those too, so
    // that nothing is left for the storage's own destructors, which would
    // run further Class_Terminates against storage half torn down. A few
    // passes settle any script that does not keep refilling on purpose.
    for (int pass = 0; released && pass < 8; pass++) {
        released = false;
        for (size_t i = m_s.size(); i-- > 0;) drain(m_s[i]);
        for (auto& targets : m_with)
            for (auto& target : targets) drain(target);
        for (size_t i = m_autodim.size(); i-- > 0;)
            for (auto& entry : m_autodim[i]) drain(entry.second);
        // Variables go in the reverse order of their declaration, so a
        // Class_Terminate still sees the variables declared before its
        // instance.
        for (size_t i = m_scope.size(); i-- > 0;)
            for (size_t j = m_scope[i].size(); j-- > 0;) drain(m_scope[i][j]);
        for (auto& capture : m_cdims) drain(capture);
    }
}

// A stop the engine names itself always writes its own number, source and
// message, so the failure line never shows an error handled earlier. Only a
// stop that went through the script's error handler keeps what the handler
// put into the record (`keep`).
//
// The line is the failing word's, except for an error that came back from
// another script object's code (message null): that one is reported at the
// line inside the object where it happened. The record keeps the line in
// m_line too, so that a run nested in this processor that stops hands it on.
void CProcessor::stop_record(int scode, const wchar_t* message, bool keep) {
    Error* e = m_err;
    e->scode = scode;
    const DWORD here = static_cast<DWORD>(m_pp->m_code[m_pc].l + 1);
    e->dwHelpContext = !message && e->m_line ? e->m_line : here;
    if (message && !(keep && e->number() != 0)) {
        e->set_number(scode);
        set_text(e->bstrSource, L"Vellum");
        set_text(e->bstrDescription, message);
    }
    e->m_line = e->dwHelpContext;
}

// Words run between two looks at a run limit.
const unsigned k_words_per_look = 4096;

HRESULT CProcessor::operator()() {
    _variant_t ground;
    ground.wReserved1 = VTX_GROUND;
    m_s.push_back(std::move(ground));

    HRESULT thrown = S_OK;
    bool out_of_memory = false, stack_full = false, no_operand = false;
    try {
        if (m_cc || m_limit) {
            for (;;) {
                // Under a word budget every word counts: no plans then.
                if (!m_cc && try_plan()) {
                    if (m_limit && m_tick-- == 0) {
                        m_tick = k_words_per_look;
                        if (m_limit->reached()) m_mode = &CProcessor::clock_throw_timeout;
                    }
                    continue;
                }
                word_t& w = m_pp->m_code[m_pc++];
                if (!tick(w)) break;
                if (m_cc && --m_cc == 0) m_mode = &CProcessor::clock_throw_timeout;
                if (m_limit && m_tick-- == 0) {
                    // A look at the clock costs about as much as a few words.
                    m_tick = k_words_per_look;
                    if (m_limit->reached()) m_mode = &CProcessor::clock_throw_timeout;
                }
            }
        } else {
            for (;;) {
                if (try_plan()) continue;
                word_t& w = m_pp->m_code[m_pc++];
                if (!tick(w)) break;
            }
        }
    } catch (const _com_error& e) {
        thrown = e.Error();
    } catch (const std::bad_alloc&) {
        out_of_memory = true;
    } catch (const std::length_error&) {  // a stack full (OnceAllocator, push_inst)
        stack_full = true;
    } catch (const std::runtime_error&) {  // an operator without its right operand
        no_operand = true;
    } catch (...) {
    }
    --m_pc;
    // The usual end: the end word reached in the normal mode, where every
    // check below would come to the same.
    if (m_mode == &CProcessor::clock_ && thrown == S_OK && is_word(m_pp->m_code[m_pc], &CProcessor::word_exit)) {
        m_stop_text = nullptr;
        return S_OK;
    }

    struct stop_t { mode_t mode; int scode; const wchar_t* message; };
    static const stop_t stops[] = {
        {&CProcessor::clock_throw_invalidcopy, 513, L"Invalid copy"},
        {&CProcessor::clock_throw_toomanyarg, 514, L"Too many args"},
        {&CProcessor::clock_throw_funcnotfound, 516, L"Function not found"},
        {&CProcessor::clock_throw_timeout, STOP_TIMEOUT, L"Timeout"},
        {&CProcessor::clock_throw_cantgotothere, 518, L"Can't go to there"},
        {&CProcessor::clock_throw_invalidindex, 519, L"Invalid array index"},
        {&CProcessor::clock_throw_unexceptedend, 520, L"Unexcepted end"},
        {&CProcessor::clock_throw_object, 521, nullptr},
        {&CProcessor::clock_skiptoelse, 257, L"Not found 'else'"},
        {&CProcessor::clock_skiptoendif, 258, L"Not found 'end if'"},
        {&CProcessor::clock_skiptocase, 259, L"Not found 'case'"},
        {&CProcessor::clock_skiptoendselect, 260, L"Not found 'end select'"},
        {&CProcessor::clock_skiptoloop, 261, L"Not found 'loop'"},
        {&CProcessor::clock_skiptonext, 262, L"Not found 'next'"},
        {&CProcessor::clock_skiptocatch, 263, L"Not found 'on error catch'"},
        {&CProcessor::clock_dispatch, 264, L"Unknown member"},
    };

    // Ended by a host object: not a failure of the script, so the record
    // stays as it is and the code goes back to the host (or to the run that
    // called this one, which ends the same way).
    if (m_mode == &CProcessor::clock_quit) return E_QUIT;
    if (thrown != S_OK) {
        stop_record(3, L"Object error");
        return thrown;
    }
    // A malformed statement says what it lacked, under the number of its kind.
    const wchar_t* lacked = m_stop_text;
    m_stop_text = nullptr;
    for (const stop_t& s : stops) {
        if (m_mode != s.mode) continue;
        stop_record(s.scode, s.message);
        if (s.mode != &CProcessor::clock_throw_object) return E_FAIL;
        // A raised number that reads as a failure code is the run's result.
        const HRESULT raised = m_err->result_code();
        return raised != E_FAIL ? raised : m_err->m_hr;
    }
    if (m_mode == &CProcessor::clock_exit) {
        m_mode = &CProcessor::clock_;
        return S_OK;
    }
    if (is_word(m_pp->m_code[m_pc], &CProcessor::word_exit)) return S_OK;
    // The handled error modes filled the record before their handler gave
    // up on the error.
    const bool handled = m_mode == &CProcessor::clock_throw_unknownname ||
                         m_mode == &CProcessor::clock_throw_undefined ||
                         m_mode == &CProcessor::clock_throw_noobject ||
                         m_mode == &CProcessor::clock_throw_outofstack ||
                         m_mode == &CProcessor::clock_throw_nomember ||
                         m_mode == &CProcessor::clock_throw_;
    if (handled && !stack_full && !out_of_memory) {
        stop_record(1, L"Runtime error", true);
    } else if (m_scope.size() == m_scope.capacity()) {
        stop_record(4, L"Memory over");
    } else if (stack_full || m_s.size() == m_s.capacity()) {
        stop_record(5, L"Stack over flow");
    } else if (out_of_memory) {  // a string or array the run needed could not be had
        stop_record(STOP_OUT_OF_MEMORY, L"Out of memory");
    } else if (no_operand) {
        stop_record(1, L"Expected expression");
    } else if (m_mode == &CProcessor::clock_throw_statement && lacked) {
        stop_record(1, lacked);
    } else {
        stop_record(1, L"Runtime error", handled);
    }
    return E_FAIL;
}

// Names the program itself could not resolve: procedures, classes, host
// objects and the environment's functions and constants. Member names after
// "." are resolved here only on host objects; everything else waits for run
// time.
void CProcessor::bind(CProgram* pp) {
    std::vector<word_t>& code = pp->m_code;
    for (size_t i = 0; i < code.size(); i++) {
        word_t& w = code[i];
        if (!is_word(w, &CProcessor::word_)) continue;
        LPOLESTR name = const_cast<LPOLESTR>(w.s.c_str());
        if (i >= 1 && is_word(code[i - 1], &CProcessor::word_dot)) {
            if (i < 2 || !is_word(code[i - 2], &CProcessor::word_ext)) continue;
            IDispatch* host = follow(&code[i - 2].v)->pdispVal;
            DISPID id;
            if (follow(&code[i - 2].v)->vt != VT_DISPATCH || !host ||
                host->GetIDsOfNames(IID_NULL, &name, 1, 0, &id) != S_OK)
                continue;
            w.p = entry(L"@extdisp");
            VariantClear(&w.v);
            w.v.vt = VT_I4;
            w.v.llVal = id;
            code[i - 1].p = entry(L"@noop");
            continue;
        }
        CProgram* parent = pp->m_parent ? pp->m_parent : pp;
        CProgram* proc = nullptr;
        auto f = parent->m_funcs.find(w.s);
        if (f != parent->m_funcs.end()) {
            proc = f->second.p;
        } else {
            auto g = pp->m_granpa->m_funcs.find(w.s);
            if (g != pp->m_granpa->m_funcs.end()) proc = g->second.p;
        }
        if (proc) {
            w.p = entry(L"@func");
            VariantClear(&w.v);
            w.v.wReserved1 = VTX_PROGRAM;
            w.v.byref = proc;
            continue;
        }
        auto c = pp->m_granpa->m_classes.find(w.s);
        if (c != pp->m_granpa->m_classes.end()) {
            w.p = entry(L"@class");
            VariantClear(&w.v);
            w.v.wReserved1 = VTX_CLASS;
            w.v.byref = static_cast<CProgram*>(c->second);
            continue;
        }
        if (i >= 1 && bind_builtin_class(w, code[i - 1])) continue;
        if (m_ext) {
            auto e = m_ext->find(w.s);
            if (e != m_ext->end()) {
                w.p = entry(L"@ext");
                VariantClear(&w.v);
                if (e->second.vt & VT_BYREF) {
                    static_cast<VARIANT&>(w.v) = e->second;
                } else {
                    w.v.vt = VT_BYREF | VT_VARIANT;
                    w.v.pvarVal = &e->second;
                }
                continue;
            }
        }
        if (m_env) {
            DISPID id;
            HRESULT hr = m_env->GetIDsOfNames(IID_NULL, &name, 1, 0, &id);
            if (hr == S_OK) {
                w.p = entry(L"@env");
                VariantClear(&w.v);
                w.v.vt = VT_I4;
                w.v.llVal = id;
            } else if (SUCCEEDED(hr)) {
                w.p = entry(L"@literal");
                VariantClear(&w.v);
                m_env->Invoke(id, IID_NULL, 0, 0, nullptr, &w.v, nullptr, nullptr);
                w.v.wReserved1 = VTX_NONE;
            }
        }
    }
    for (auto& f : pp->m_funcs) bind(f.second.p);
    for (auto& f : pp->m_plets) bind(f.second.p);
    for (auto& c : pp->m_closures) bind(c);
    for (auto& c : pp->m_classes) bind(c.second);
}

bool CProcessor::clock_(word_t& w) { return (this->*(*w.p))(w); }

// A nested run on a busy processor ended; operator() puts the mode back.
bool CProcessor::clock_exit(word_t&) { return false; }

// Errors that no script handler may catch: the run stops and operator()
// reports them.
bool CProcessor::clock_throw_invalidcopy(word_t&) { return false; }
bool CProcessor::clock_throw_toomanyarg(word_t&) { return false; }
bool CProcessor::clock_throw_funcnotfound(word_t&) { return false; }
bool CProcessor::clock_throw_timeout(word_t&) { return false; }
bool CProcessor::clock_quit(word_t&) { return false; }
bool CProcessor::clock_throw_cantgotothere(word_t&) { return false; }
bool CProcessor::clock_throw_invalidindex(word_t&) { return false; }
bool CProcessor::clock_throw_unexceptedend(word_t&) { return false; }

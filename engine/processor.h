// CProcessor: executes a program's word list one word per clock tick with an
// operator-priority evaluator over one value stack. A host builds one over
// its program; class instances, procedure objects, closures and Me are child
// processors seen through IDispatch.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <new>
#include <unordered_map>
#include <stdexcept>
#include <vector>
#include "stack_storage.h"
#include "error.h"
#include "program.h"

// Engine-private kinds kept in wReserved1 of value-stack entries.
enum VARENUMX {
    VTX_NONE = 0,
    VTX_GROUND = 1,            // base of the current statement's evaluation
    VTX_INST = 2,              // byref -> entry of s_insts
    VTX_PROGRAM = 3,           // byref -> a procedure's CProgram
    VTX_JSONNEW = 4,
    VTX_CLOSURE = 5,
    VTX_CLASS = 6,             // byref -> a class's CProgram
    VTX_SKIPTOELSE = 16,       // llVal = nesting depth while skipping
    VTX_SKIPTOENDIF = 17,
    VTX_SKIPTOCASE = 18,
    VTX_SKIPTOENDSELECT = 19,
    VTX_SKIPTOLOOP = 20,
    VTX_SKIPTONEXT = 21,
    VTX_PCFORLOOPWHILE = 32,   // byref = word index of a loop head
    VTX_PCFORLOOPUNTIL = 33,
    VTX_PCFORLOOP = 38,        // byref = word index of a Do without a condition at its head
    VTX_POFORRETURN = 34,      // byref = the caller's program
    VTX_PCFORRETURN = 35,      // byref = the caller's m_pc
    VTX_PCFORNEXT = 36,        // byref = word index of a For body
    VTX_RETURN = 37,           // an instruction marker turned by Return
};

// Hands out memory exactly once: the processor's stacks get their full
// capacity at construction, so a stack that would have to grow throws in the
// middle of a word instead of reallocating under live references.
template <class T>
struct OnceAllocator {
    typedef T value_type;
    bool m_already = false;
    OnceAllocator() = default;
    template <class U> OnceAllocator(const OnceAllocator<U>&) {}
    T* allocate(size_t n) {
        // Not bad_alloc: a full stack is the script's fault ("Memory over",
        // "Stack over flow"), not the machine running out of memory.
        if (m_already) throw std::length_error("stack full");
        m_already = true;
        return static_cast<T*>(stack_storage::take(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) { stack_storage::give(p, n * sizeof(T)); }
    template <class U> bool operator==(const OnceAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const OnceAllocator<U>&) const { return false; }
    // A copied stack would have to allocate again: each copy starts fresh.
    OnceAllocator select_on_container_copy_construction() const { return OnceAllocator(); }
};

// Host objects reached by their bare names ("wscript", "Response", ...).
typedef std::map<istring, _variant_t> CExtension;

// A bound in time on a host's runs. A processor that has one looks at it
// every few thousand words; once the deadline has passed or *abort is true,
// the run stops with "Timeout", as a spent word budget does, and no error
// handler of the script can resume it. Child processors (instances,
// procedure objects, closures, Me) share their parent's limit. The host
// owns the limit and keeps it alive as long as the processor can run.
struct RunLimit {
    typedef std::chrono::steady_clock clock;
    clock::time_point deadline = clock::time_point::max();
    const std::atomic<bool>* abort = nullptr;
    bool reached() const {
        return (abort && abort->load(std::memory_order_relaxed)) || clock::now() >= deadline;
    }
};

class CProcessor;
typedef bool (CProcessor::*inst_t)(VARIANT*);
struct priority_t { inst_t m; size_t p; };

class CProcessor : public dispatch::Object<> {
public:
    typedef handler_t mode_t;
    typedef bool (CProcessor::*onerr_t)();
    template <class T> using stack_t = std::vector<T, OnceAllocator<T>>;
    typedef std::vector<_variant_t> dims_t;
    typedef std::map<istring, _variant_t> autodims_t;

    // Registers a processor for as long as it exists (see is_live).
    struct live_token {
        unsigned long long serial;
        explicit live_token(const CProcessor* p) : serial(register_live(p)), owner(p) {}
        ~live_token() { unregister_live(owner); }
        live_token(const live_token&) = delete;
        live_token& operator=(const live_token&) = delete;
        const CProcessor* owner;
    };

    // ---- state ----
    CProcessor* m_parent;
    CExtension* m_ext;
    _disp_ptr_t m_env;
    _prog_ptr_t m_p0;
    _prog_ptr_t m_pp;
    size_t m_pc;
    stack_t<dims_t> m_scope;
    stack_t<autodims_t> m_autodim;
    stack_t<std::vector<_variant_t>> m_with;
    stack_t<onerr_t> m_onerr;
    stack_t<_variant_t> m_s;
    std::vector<_variant_t> m_cdims;
    std::vector<_variant_t>* m_pgdims;
    autodims_t* m_pgadims;
    mode_t m_mode;
    size_t m_cc;              // word budget of a run; 0: none
    const RunLimit* m_limit = nullptr;  // time bound of every run; null: none
    _err_ptr_t m_err;
    _variant_t* m_pvDispatching;
    CProgram* m_pfDispatching;
    CProgram* m_ppDispatching;
    size_t m_frames_cap = 0, m_values_cap = 0;  // what the stacks hold once grown
    unsigned m_tick = 0;                        // words left until the run limit is next looked at
    live_token m_live{this};                    // registered while the processor exists
    _disp_ptr_t m_keep;                         // a procedure object keeps the instance it runs on
    const wchar_t* m_stop_text = nullptr;       // what a malformed statement that stopped the run lacked
    bool m_terminate = true;                    // Class_Terminate runs when it goes (its Class_Initialize did not fail)
    // The program-level entry of each undeclared-name word met at program
    // level (entries of that map never move or go away).
    std::unordered_map<const word_t*, _variant_t*> m_autocache;
    std::vector<_variant_t*> m_autovec;  // the same for words of m_p0, by index

    // ---- construction, running, and the script's objects seen from outside ----
    // A host's processor.
    CProcessor(CProgram* program, IDispatch* env, CExtension* ext, size_t size);
    // A child processor: class instance, procedure object or closure.
    CProcessor(CProcessor& parent, CProgram* pp);
    // The object Me yields.
    CProcessor(CProcessor& source);
    virtual ~CProcessor();

    HRESULT operator()();
    HRESULT operator()(CProgram& prog, VARIANT* args, int argn);
    void bind(CProgram* pp);

    // The last release deletes the instance, or leaves it to the run that
    // still uses it (delete_later).
    ULONG Release() override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

    // ---- value stack: entries of m_s, told apart by their kind (VARENUMX) ----
    static WORD kind_of(const VARIANT& e) { return e.wReserved1; }
    static bool is_ground(const VARIANT& e) { return e.wReserved1 == VTX_GROUND; }
    static bool is_inst(const VARIANT& e, int i) {
        return e.wReserved1 == VTX_INST && e.byref == static_cast<const void*>(&s_insts[i]);
    }
    static size_t inst_index(const VARIANT& e) {
        return static_cast<size_t>(static_cast<const inst_t*>(e.byref) - s_insts);
    }
    // Word indexes (loop heads, return addresses) ride in byref.
    static size_t word_index(const VARIANT& e) {
        return static_cast<size_t>(reinterpret_cast<uintptr_t>(e.byref));
    }
    // Every operand is followed through one variable reference before use.
    static VARIANT* follow(VARIANT* v) { return v->vt == (VT_BYREF | VT_VARIANT) ? v->pvarVal : v; }
    // A new Empty entry on top of m_s, for the caller to fill in place.
    // (Filling a local and moving it in makes each push wait for the
    // half-written local to reach memory before it can be read whole.)
    VARIANT& push_blank() {
        m_s.emplace_back();
        return m_s.back();
    }
    void push_inst(int i);                   // the marker of instruction i
    void push_kind(VARENUMX kind, void* p);  // an entry of kind with p in byref
    void push_word_index(VARENUMX kind, size_t index);
    void push_ground() { push_blank().wReserved1 = VTX_GROUND; }
    void push_counter(VARENUMX kind);  // a skip counter at depth 1, in llVal
    void push_ref(VARIANT* target);    // a reference to a variable
    void push_value(VARIANT& v);       // takes the bits of v, clearing any marker kind
    VARIANT* top() { return &m_s.back(); }
    VARIANT* base() { return m_s.data(); }
    size_t stack_index(const VARIANT* e) const {
        return static_cast<size_t>(e - static_cast<const VARIANT*>(m_s.data()));
    }
    // Removes the entry at index (or e) and every entry above it.
    void drop_from(size_t index) {
        if (m_s.size() > index) m_s.erase(m_s.begin() + index, m_s.end());
    }
    void drop_from(VARIANT* e) { m_s.erase(m_s.begin() + (e - base()), m_s.end()); }
    VARIANT* find_marker();  // topmost instruction or ground marker
    size_t pending_insts();  // instruction markers above the ground marker

    // ---- clock and words: one word per tick, through the mode m_mode ----
    static const std::map<istring, mode_t> s_words;
    static const handler_t* map_word(const istring& s);
    // Words are told apart by their entry of s_words (see engine/README.md).
    static bool is_word(const word_t& w, handler_t h) { return w.p && *w.p == h; }
    const word_t& prev_word() const { return m_pp->m_code[m_pc >= 2 ? m_pc - 2 : 0]; }
    const word_t& next_word() const { return m_pp->m_code[m_pc]; }
    static bool is_operand(const word_t& w);  // a word that ends an operand
    bool after_operand() const;               // the word before the current one ends an operand
    bool called_bare() const;                 // a function word inside an expression without "("

    bool clock_(word_t& w);
    // One word through the mode; in the normal mode the word's handler is
    // called directly (one indirect call per word instead of two).
    bool tick(word_t& w) {
        return m_mode == &CProcessor::clock_ ? (this->*(*w.p))(w) : (this->*m_mode)(w);
    }
    // A plan for the statement at m_pc, run in place of its words (plan.h):
    // true when it ran, false when the word at m_pc is the word path's.
    bool try_plan() {
        const auto& plans = m_pp->m_plans;
        if (m_pc >= plans.size()) return false;
        const plan::Plan* p = plans[m_pc].get();
        return p && m_mode == &CProcessor::clock_ && run_plan(*p);
    }
    bool run_plan(const plan::Plan& plan);
    bool clock_dispatch(word_t& w);
    bool clock_shortcircuit(word_t& w);
    bool clock_exit(word_t& w);

    // Word handlers.
    bool word_(word_t& w);
    bool word_variable(word_t& w);               // the variable an undeclared name stands for
    bool called_undefined(const VARIANT& value);  // the name is called, but names no procedure
    bool word_if(word_t& w);
    bool word_colon(word_t& w);
    bool word_else(word_t& w);
    bool word_elseif(word_t& w);
    bool word_endif(word_t& w);
    bool word_selectcase(word_t& w);
    bool word_case(word_t& w);
    bool word_caseelse(word_t& w);
    bool word_endselect(word_t& w);
    bool word_dowhile(word_t& w);
    bool word_dountil(word_t& w);
    bool word_loop(word_t& w);
    bool word_foreach(word_t& w);
    bool word_in(word_t& w);
    bool word_for(word_t& w);
    bool word_to(word_t& w);
    bool word_step(word_t& w);
    bool word_next(word_t& w);
    bool word_goto(word_t& w);
    bool word_return(word_t& w);
    bool word_exitfunction(word_t& w);
    bool word_exitdo(word_t& w);
    bool word_exitfor(word_t& w);
    bool word_with(word_t& w);
    bool word_endwith(word_t& w);
    bool word_equal(word_t& w);
    bool word_coleq(word_t& w);
    bool word_plus(word_t& w);
    bool word_minus(word_t& w);
    bool word_hat(word_t& w);
    bool word_aster(word_t& w);
    bool word_slash(word_t& w);
    bool word_backslash(word_t& w);
    bool word_mod(word_t& w);
    bool word_amp(word_t& w);
    bool word_inc(word_t& w);
    bool word_dec(word_t& w);
    bool word_lthan(word_t& w);
    bool word_gthan(word_t& w);
    bool word_lethan(word_t& w);
    bool word_gethan(word_t& w);
    bool word_neq(word_t& w);
    bool word_eqeq(word_t& w);
    bool word_eqeqeq(word_t& w);
    bool word_exeqeq(word_t& w);
    bool word_is(word_t& w);
    bool word_not(word_t& w);
    bool word_and(word_t& w);
    bool word_or(word_t& w);
    bool word_xor(word_t& w);
    bool word_dot(word_t& w);
    bool word_quesdot(word_t& w);
    bool word_quesques(word_t& w);
    bool word_comma(word_t& w);
    bool word_parenL(word_t& w);
    bool word_parenR(word_t& w);
    bool word_exit(word_t& w);
    bool word_getref(word_t& w);
    bool word_me(word_t& w);
    bool word_err(word_t& w);
    bool err_as_object();  // the word Err stands for the object, not its Number
    bool word_new(word_t& w);
    bool word_redim(word_t& w);
    bool word_redimpreserve(word_t& w);
    bool word_onerrorresumenext(word_t& w);
    bool word_onerrorgotocatch(word_t& w);
    bool word_onerrorcatch(word_t& w);
    bool word_onerrorgoto0(word_t& w);
    bool word_literal(word_t& w);
    bool word_jsonobj(word_t& w);
    bool word_jsonary(word_t& w);
    bool word_dim(word_t& w);
    bool word_pdim(word_t& w);
    bool word_gdim(word_t& w);
    bool word_cdim(word_t& w);
    bool word_closure(word_t& w);
    bool word_extdisp(word_t& w);
    bool word_noop(word_t& w);
    bool word_func(word_t& w);
    bool word_class(word_t& w);
    bool word_builtin(word_t& w);  // New of a class the language provides
    bool word_ext(word_t& w);
    bool word_env(word_t& w);
    bool word_DUMP(word_t& w);

    // ---- skipping: modes that pass over a block's words up to the word they look for ----
    struct skip_rule;
    // One instance per rule: it runs for every word passed over.
    template <const skip_rule& rule> bool skip(word_t& w);
    bool land(int resume, word_t& w);  // a skip found its word: the normal mode takes over
    bool clock_skiptoelse(word_t& w);
    bool clock_skiptoendif(word_t& w);
    bool clock_skiptocase(word_t& w);
    bool clock_skiptoendselect(word_t& w);
    bool clock_skiptoloop(word_t& w);
    bool clock_skiptonext(word_t& w);
    bool clock_skiptocatch(word_t& w);
    bool clock_skiptogoto0(word_t& w);

    // ---- evaluation: instruction markers, run by priority ----
    // One enumerator per line of instructions.h, in its order.
    enum {
#define INSTRUCTION(member, priority) INST_##member,
#include "instructions.h"
#undef INSTRUCTION
        INST_COUNT
    };
    static const inst_t s_insts[INST_COUNT];
    static const priority_t s_priorities[INST_COUNT + 1];  // by INST_, then a null end
    static const inst_t* inst(int index) { return &s_insts[index]; }
    bool run_inst(VARIANT* p) { return (this->*(*static_cast<const inst_t*>(p->byref)))(p); }

    // Instructions: each gets the address of its own marker in m_s and
    // returns false to stop the reduction it runs in (see engine/README.md).
#define INSTRUCTION(member, priority) bool member(VARIANT* p);
#include "instructions.h"
#undef INSTRUCTION
    bool append_in_place(VARIANT* amp);
    bool append_to_temporary(VARIANT* amp);

    bool reduce_to(size_t priority);  // do_left_op by priority
    bool do_left_op(inst_t op);
    static size_t priority_of(size_t inst);
    static size_t priority_of(inst_t op);
    bool binary(int inst);  // the shared body of binary operator words
    bool reduce_list();     // "," and the end of a call statement's argument
    bool arith(VARIANT* p, HRESULT (*fn)(LPVARIANT, LPVARIANT, LPVARIANT));
    bool compare(VARIANT* p, bool (*test)(HRESULT));
    bool unary(VARIANT* p, HRESULT (*fn)(LPVARIANT, LPVARIANT));
    bool step_in_place(VARIANT* p, bool prefix, HRESULT (*fn)(LPVARIANT, LPVARIANT, LPVARIANT));
    bool put_integer(VARIANT* e, long long v);  // the integer fast path's result at e
    bool put_bool(VARIANT* e, bool b);
    _variant_t*& autocache_entry(const word_t& w);

    // ---- calls: members, array elements, procedures ----
    bool do_left_invoke();
    bool call_becomes_let(VARIANT* m);  // a pending call of a property, turned into its write
    bool bind_builtin_class(word_t& w, const word_t& before);
    bool invoke(VARIANT* p, WORD flags);
    bool element(VARIANT* p, VARIANT* last, VARIANT** out);
    bool redim(VARIANT* p, bool preserve);
    bool find_member(const istring& name, bool any_scope, DISPID* id);
    CProgram* find_procedure(const istring& name, bool any_scope);
    HRESULT run_procedure(CProgram* prog, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep);

    // ---- call frames: one entry per call on m_scope, m_autodim, m_with, m_onerr (calls_frames.cpp) ----
    void open_frame(const CProgram& proc);  // proc's slots at their defaults, no With target, default handler
    void close_frame();                     // releases slots, undeclared names, With targets, in that order
    void drop_slots();                      // the top of m_scope; its storage kept for a later call
    void drop_withs();                      // the top of m_with, likewise
    std::vector<dims_t> m_spare_slots;      // emptied storage of returned calls' frames
    std::vector<std::vector<_variant_t>> m_spare_withs;

    // ---- errors: error modes, the handlers of On Error, the error record ----
    bool raise(mode_t mode) {
        m_mode = mode;
        --m_pc;
        return false;
    }
    bool clock_throw_(word_t& w);
    bool clock_throw_invalidcopy(word_t& w);
    bool clock_throw_toomanyarg(word_t& w);
    bool clock_throw_funcnotfound(word_t& w);
    bool clock_throw_timeout(word_t& w);
    bool clock_quit(word_t& w);  // a host object ended the run (E_QUIT)
    bool clock_throw_cantgotothere(word_t& w);
    bool clock_throw_invalidindex(word_t& w);
    bool clock_throw_unexceptedend(word_t& w);
    bool clock_throw_object(word_t& w);
    bool clock_throw_unknownname(word_t& w);
    bool clock_throw_undefined(word_t& w);  // a call of a name no procedure has
    bool clock_throw_noobject(word_t& w);
    bool clock_throw_outofstack(word_t& w);  // calls nested past the stacks' room
    bool clock_throw_nomember(word_t& w);
    // A statement that finds no frame or operand it can use ends the run ("Runtime error").
    bool clock_throw_statement(word_t& w);

    // Error handlers, one per call frame on m_onerr.
    bool onerr_goto0();
    bool onerr_resumenext();
    bool onerr_gotocatch();
    void stop_record(int scode, const wchar_t* message, bool keep = false);

    // ---- objects: script objects and their lifetime ----
    static IDispatch& s_oNull;
    static unsigned long long register_live(const CProcessor* p);
    static void unregister_live(const CProcessor* p);
    static bool is_live(const CProcessor* p, unsigned long long serial);
    CProcessor* runner();
    static void note_instance_made();         // counts instances made while releasing
    static bool delete_later(CProcessor* p);  // queues a deletion that would nest too deep
    bool initialize(CProcessor& made);        // runs Class_Initialize of an instance New made
    // A failed Class_Terminate's error, kept for the statement that let the
    // instance go, which raises it at its end (errors_terminate.cpp).
    static void keep_terminate_error(const Error& e);
    static void forget_terminate_error();
    bool raise_terminate_error();  // false when none waits
    void dump();

    // ---- stacks: their room, given once ----
    void open_stacks(size_t frames, size_t values, dims_t slots, bool now = true);
    void grow_stacks();
    // The value stack holds kStatementValues entries for the statement being
    // evaluated and kCallValues more for every call frame below it: operator
    // markers stop at that share (deeply nested parentheses overflow alike at
    // any depth), and a call that would leave less than a frame's share
    // fails with "Out of stack space".
    static constexpr size_t kStatementValues = 2048;
    static constexpr size_t kCallValues = 16;
    static size_t values_for(size_t frames) { return kStatementValues + kCallValues * frames; }
    // A call can take one more frame of both stacks.
    bool room_for_call() const {
        return m_scope.size() < m_scope.capacity() && m_s.capacity() - m_s.size() >= kCallValues;
    }
    void release_values();
};

// The shared null object that "?." substitutes for Empty and Nothing:
// every member reads as Empty and every call succeeds.
class Null : public dispatch::Object<> {
public:
    // Static and shared: references are not counted.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
};

// A non-owning proxy for objects captured by closures.
class WeakDispatch : public dispatch::Counted<IDispatch> {
public:
    IDispatch* m_pdisp;
    CProcessor* m_proc;              // m_pdisp when it is a script object
    unsigned long long m_serial;     // its liveness serial when captured
    explicit WeakDispatch(IDispatch* p);
    ~WeakDispatch() override;
    IDispatch* target(EXCEPINFO* pExcepInfo);
    // Every call goes to the target while it lives.
    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
};

// Late-bound calls on objects and member names after "." and "?.".
#include <typeinfo>

#include "processor.h"

namespace {

// Limit of one call's argument block, as the late-bound convention of the
// object runtime sizes it.
const size_t kMaxObjectArgs = 32;

// The script object behind a dispatch pointer whose member names the running
// program may cache (member_cache.h), or null. Its class must belong to the
// running program's tree, which owns it as long as the program exists, so
// that the class's address is never another's while cached. Objects of
// other kinds, and script objects of another script (a page's object kept
// in shared state), take the long way.
CProcessor* cacheable_object(IDispatch* object, CProgram* running) {
    // The type's record compared by address: one load and one comparison.
    // A second copy of the record elsewhere would only miss the cache.
    if (&typeid(*object) != &typeid(CProcessor)) return nullptr;
    CProcessor* script = static_cast<CProcessor*>(object);
    CProgram* owner = script->m_p0;
    return owner && owner->m_granpa == running->m_granpa ? script : nullptr;
}

}  // namespace

// Object at p - 2, DISPID at p - 1, arguments above p. The arguments move
// into the call's block last-first; a variable goes as a reference so the
// callee may write it, except the value of a put, which is stored and must
// not point back into the caller.
bool CProcessor::invoke(VARIANT* p, WORD flags) {
    size_t n = static_cast<size_t>(top() - p);
    if (n > kMaxObjectArgs) throw _com_error(DISP_E_BADPARAMCOUNT);
    VARIANT* object = follow(p - 2);
    if (object->vt != VT_DISPATCH || !object->pdispVal) return raise(&CProcessor::clock_throw_noobject);
    _disp_ptr_t target(object->pdispVal, true);
    DISPID member = static_cast<DISPID>(p[-1].lVal);

    VARIANT args[kMaxObjectArgs];
    for (size_t i = 0; i < n; i++) {
        VARIANT& from = m_s[m_s.size() - 1 - i];
        args[i] = from;
        args[i].wReserved1 = VTX_NONE;
        from.vt = VT_EMPTY;
    }
    const bool put = flags == DISPATCH_PROPERTYPUT;
    if (put && n > 0 && args[0].vt == (VT_BYREF | VT_VARIANT)) {
        VARIANT* value = args[0].pvarVal;
        VariantInit(&args[0]);
        VariantCopy(&args[0], value);
    }
    drop_from(p - 2);

    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {args, put ? &named : nullptr, static_cast<UINT>(n), put ? 1u : 0u};
    // The callee reports its failure into the record, set aside for the
    // call. The Err object itself is the record and sees it as it is.
    Error* err = m_err;
    const bool own = target == static_cast<IDispatch*>(err);
    Error::Kept kept = {};
    if (!own) kept = err->set_aside();
    _variant_t result;
    HRESULT hr = target->Invoke(member, IID_NULL, 0, flags, &params, &result, static_cast<EXCEPINFO*>(err),
                                &err->m_an);
    for (size_t i = 0; i < n; i++) VariantClear(&args[i]);
    if (!own) err->give_back(kept, SUCCEEDED(hr));
    // A callee that ran out of memory (a library function refusing a result
    // past the block cap) ends the run as the engine's own allocations do;
    // modules report it by status, never by an exception across modules.
    if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
    // A host object ended the run (WScript.Quit), possibly from a procedure
    // this call ran: stop here, past every error handler.
    if (hr == E_QUIT) return raise(&CProcessor::clock_quit);
    err->m_hr = hr;
    if (FAILED(hr)) return raise(&CProcessor::clock_throw_object);
    push_value(result);
    return true;
}

bool CProcessor::op_invoke(VARIANT* p) { return invoke(p, DISPATCH_METHOD | DISPATCH_PROPERTYGET); }
bool CProcessor::op_invoke_put(VARIANT* p) { return invoke(p, DISPATCH_PROPERTYPUT); }

// The word after "." or "?." names a member of the object on top.
bool CProcessor::clock_dispatch(word_t& w) {
    m_mode = &CProcessor::clock_;
    VARIANT* object = follow(top());
    if (object->vt != VT_DISPATCH || !object->pdispVal) {
        m_mode = &CProcessor::clock_throw_noobject;
        --m_pc;
        return true;
    }
    DISPID member;
    HRESULT hr = S_OK;
    CProcessor* script = cacheable_object(object->pdispVal, m_pp);
    const std::vector<word_t>& code = m_pp->m_code;
    const size_t at = static_cast<size_t>(&w - code.data());  // past the end unless w is m_pp's
    if (at >= code.size()) script = nullptr;
    if (script && m_pp->m_members.find(at, script->m_p0, &member)) {
        // What the lookup leaves on the object, as it would.
        script->m_pvDispatching = nullptr;
        script->m_pfDispatching = nullptr;
        script->m_ppDispatching = nullptr;
    } else {
        LPOLESTR name = const_cast<LPOLESTR>(w.s.c_str());
        hr = object->pdispVal->GetIDsOfNames(IID_NULL, &name, 1, 0, &member);
        if (script && SUCCEEDED(hr) && member != DISPID_UNKNOWN)
            m_pp->m_members.add(at, code.size(), script->m_p0, member);
    }
    m_err->m_hr = hr;
    if (FAILED(hr)) {
        m_mode = &CProcessor::clock_throw_nomember;
        --m_pc;
        return true;
    }
    if (member == DISPID_UNKNOWN) {
        // The object wants the member read at once (JSON values do).
        _disp_ptr_t target(object->pdispVal, true);
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        _variant_t value;
        hr = target->Invoke(DISPID_UNKNOWN, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
        if (FAILED(hr)) throw _com_error(hr);
        m_s.pop_back();
        push_value(value);
        return true;
    }
    int inst = INST_op_invoke;
    if (is_word(next_word(), &CProcessor::word_coleq)) {
        ++m_pc;
        inst = INST_op_invoke_put;
    }
    _variant_t id;
    id.vt = VT_I4;
    id.lVal = member;
    m_s.push_back(std::move(id));
    push_inst(inst);
    // A property read inside a larger expression completes now; a member
    // call that is the whole statement stays open for arguments written
    // without parentheses (obj.Method a, b).
    if (!is_word(next_word(), &CProcessor::word_parenL) && pending_insts() > 1) do_left_invoke();
    return true;
}

// "." starting an operand (after an operator, ",", "(", "=", a keyword, a
// bound call still collecting arguments, or at the start of a statement)
// takes the innermost With target. Otherwise it continues a chain: a pending
// read completes first, so a.b.c reads b before resolving c.
bool CProcessor::word_dot(word_t& w) {
    bool chain = after_operand();
    if (chain && w.v.vt == VT_BOOL) {
        // A spaced dot after a call's name is its first argument, taken
        // from the With target: WScript.Echo .Name.
        const word_t& prev = prev_word();
        if (is_word(prev, &CProcessor::word_extdisp) || is_word(prev, &CProcessor::word_env) ||
            is_word(prev, &CProcessor::word_func))
            chain = false;
    }
    if (chain) {
        if (!do_left_invoke()) return true;
        chain = m_s.back().wReserved1 == VTX_NONE;
    }
    if (!chain) m_s.emplace_back(m_with.back().back());
    m_mode = &CProcessor::clock_dispatch;
    return true;
}

// "?.": Empty or Nothing on the stack becomes the shared null object, whose
// members all read as Empty. Only the stack entry changes; the variable it
// came from keeps its value.
bool CProcessor::word_quesdot(word_t&) {
    if (!is_word(prev_word(), &CProcessor::word_parenL) && !do_left_invoke()) return true;
    VARIANT* top = this->top();
    VARIANT* v = follow(top);
    if (top->wReserved1 == VTX_NONE && (v->vt == VT_EMPTY || (v->vt == VT_DISPATCH && !v->pdispVal))) {
        m_s.pop_back();
        m_s.emplace_back(&s_oNull);
    }
    m_mode = &CProcessor::clock_dispatch;
    return true;
}

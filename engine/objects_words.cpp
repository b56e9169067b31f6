// The words that make script objects: New, Me, closures and JSON literals.
#include "json.h"
#include "processor.h"

namespace {

void push_dispatch(CProcessor::stack_t<_variant_t>& s, IDispatch* owned) {
    _variant_t v;
    v.vt = VT_DISPATCH;
    v.pdispVal = owned;  // the reference made with the object moves to the stack
    s.push_back(std::move(v));
}

VARIANT* deref(VARIANT* v) {
    return v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal ? v->pvarVal : v;
}

}  // namespace

// "new": a marker that makes an object of the class or procedure after it.
bool CProcessor::word_new(word_t&) {
    push_inst(INST_stmt_new);
    return true;
}

// Returns true so that the rest of the statement (the assignment in
// Set o = New C) is reduced too.
bool CProcessor::stmt_new(VARIANT* p) {
    size_t at = static_cast<size_t>(static_cast<_variant_t*>(p) - m_s.data());
    if (at + 1 >= m_s.size()) {
        m_mode = &CProcessor::clock_throw_noobject;
        m_pc--;
        return false;
    }
    VARIANT* operand = &m_s[at + 1];
    IDispatch* made = nullptr;
    if (operand->wReserved1 == VTX_CLASS || operand->wReserved1 == VTX_PROGRAM) {
        CProcessor* instance = new CProcessor(*this, static_cast<CProgram*>(operand->byref));
        _disp_ptr_t hold(static_cast<IDispatch*>(instance), false);  // the reference made with it
        if (!initialize(*instance)) return false;
        made = hold.Detach();
    } else {
        VARIANT* v = deref(operand);
        if (v->vt != VT_DISPATCH || !v->pdispVal) {
            m_mode = &CProcessor::clock_throw_noobject;
            m_pc--;
            return false;
        }
        made = v->pdispVal;
        made->AddRef();
    }
    while (m_s.size() > at) m_s.pop_back();
    push_dispatch(m_s, made);
    return true;
}

// Me is the running instance itself.
bool CProcessor::word_me(word_t&) {
    AddRef();
    push_dispatch(m_s, this);
    return true;
}

// A closure gets the values of the variables it captured at the moment it
// is made. A by-reference parameter gives the value it refers to; an object
// is held through a proxy, so an instance holding a closure over itself is
// not kept alive by it.
bool CProcessor::word_closure(word_t& w) {
    CProgram* prog = static_cast<CProgram*>(w.v.byref);
    CProcessor* closure = new CProcessor(*this, prog);
    dims_t& frame = m_scope.back();
    for (size_t i = 0; i < prog->m_clo_ids.size() && i < closure->m_cdims.size(); i++) {
        size_t slot = prog->m_clo_ids[i];
        if (slot >= frame.size()) continue;
        VARIANT* value = deref(&frame[slot]);
        if (value->vt == VT_DISPATCH && value->pdispVal) {
            _variant_t proxy;
            proxy.vt = VT_DISPATCH;
            proxy.pdispVal = new WeakDispatch(value->pdispVal);
            closure->m_cdims[i] = std::move(proxy);
        } else {
            closure->m_cdims[i] = *value;
        }
    }
    push_dispatch(m_s, closure);
    return true;
}

bool CProcessor::word_jsonobj(word_t& w) {
    push_dispatch(m_s, new JSONObject(w.s.c_str()));
    return true;
}

bool CProcessor::word_jsonary(word_t& w) {
    push_dispatch(m_s, new JSONArray(w.s.c_str()));
    return true;
}

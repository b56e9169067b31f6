// Classes the language itself provides, made with New like a script's own
// (Set re = New RegExp). Each is a registered object: New asks the
// environment's CreateObject for it by its programmatic identifier, so it
// is found, and fails, exactly as CreateObject("Wisp.RegExp") would. A class
// or variable of the script with the same name is bound first and wins.
#include <cwchar>

#include "processor.h"

namespace {

struct builtin_class {
    const wchar_t* name;
    const wchar_t* progid;
};

const builtin_class kBuiltinClasses[] = {
    {L"regexp", L"Wisp.RegExp"},
};

const wchar_t* builtin_progid(const istring& name) {
    for (const builtin_class& c : kBuiltinClasses)
        if (name == c.name) return c.progid;
    return nullptr;
}

}  // namespace

// A plain name right after New that names a built-in class: the word
// becomes "@builtin", holding the DISPID of the environment's CreateObject.
// False leaves the word as it was (no such class, or no CreateObject).
bool CProcessor::bind_builtin_class(word_t& w, const word_t& before) {
    if (!is_word(before, &CProcessor::word_new) || !builtin_progid(w.s) || !m_env) return false;
    LPOLESTR create = const_cast<LPOLESTR>(L"CreateObject");
    DISPID id;
    if (m_env->GetIDsOfNames(IID_NULL, &create, 1, 0, &id) != S_OK) return false;
    w.p = map_word(L"@builtin");
    VariantClear(&w.v);
    w.v.vt = VT_I4;
    w.v.lVal = id;
    return true;
}

// Calls CreateObject at once, so that New finds the object as its operand;
// a failure is raised on this word, as the call's own would be.
bool CProcessor::word_builtin(word_t& w) {
    m_s.emplace_back(static_cast<IDispatch*>(m_env));
    _variant_t id;
    id.vt = VT_I4;
    id.lVal = w.v.lVal;
    m_s.push_back(std::move(id));
    push_inst(INST_op_invoke);
    m_s.emplace_back(builtin_progid(w.s));
    run_inst(top() - 1);
    return true;
}

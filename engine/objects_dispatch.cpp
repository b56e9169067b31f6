// A processor seen from outside: hosts and scripts reach the public
// variables and procedures of a program, a class instance, a procedure
// object or a closure by name.
//
// Every public member has a dispatch identifier of its own, so a caller may
// look up several members of one object before calling any of them (as in
// o.x = o.y + 1): variables are numbered from kVarBase by slot, procedures
// from kFuncBase by their place in the procedure table, and procedures that
// only have a Property Let from kLetBase. DISPID 0 is the default member.
#include <iterator>

#include "processor.h"

namespace {

const DISPID kVarBase = 0x10000;
const DISPID kFuncBase = 0x20000;
const DISPID kLetBase = 0x30000;

// Class_Initialize and Class_Terminate run however they are declared, so the
// engine's own lookups of these two names ignore Private.
bool is_lifecycle_name(const istring& name) {
    return name == L"class_initialize" || name == L"class_terminate";
}

template <class Map>
bool index_of(const Map& m, const istring& name, bool any_scope, DISPID* index) {
    auto it = m.find(name);
    if (it == m.end() || (!any_scope && it->second.s != CProgram::DSC_PUBLIC)) return false;
    *index = static_cast<DISPID>(std::distance(m.begin(), it));
    return true;
}

template <class Map>
CProgram* nth(const Map& m, DISPID index) {
    if (index < 0 || static_cast<size_t>(index) >= m.size()) return nullptr;
    auto it = m.begin();
    std::advance(it, index);
    return it->second.p;
}

void copy_text(BSTR& dest, BSTR src) {
    if (dest == src) return;
    SysFreeString(dest);
    dest = SysAllocStringLen(src, SysStringLen(src));
}

}  // namespace

ULONG CProcessor::Release() {
    ULONG n = --m_refc;
    if (n == 0 && !delete_later(this)) delete this;
    return n;
}

// A procedure object runs its procedure on the processor that owns the
// procedure (the host's, or the class instance's), so the procedure sees
// that processor's variables and not a private copy of them.
CProcessor* CProcessor::runner() {
    CProcessor* keep = dynamic_cast<CProcessor*>(static_cast<IDispatch*>(m_keep));
    if (keep) return keep;
    return this;
}

bool CProcessor::find_member(const istring& name, bool any_scope, DISPID* id) {
    CProgram* p0 = m_p0;
    auto dim = p0->m_dim_names.find(name);
    if (dim != p0->m_dim_names.end() && (any_scope || dim->second.s == CProgram::DSC_PUBLIC)) {
        *id = kVarBase + static_cast<DISPID>(dim->second.i);
        return true;
    }
    DISPID index;
    if (index_of(p0->m_funcs, name, any_scope, &index)) {
        *id = kFuncBase + index;
        return true;
    }
    if (index_of(p0->m_plets, name, any_scope, &index)) {
        *id = kLetBase + index;
        return true;
    }
    return false;
}

CProgram* CProcessor::find_procedure(const istring& name, bool any_scope) {
    auto it = m_p0->m_funcs.find(name);
    if (it == m_p0->m_funcs.end()) return nullptr;
    if (!any_scope && it->second.s != CProgram::DSC_PUBLIC) return nullptr;
    return it->second.p;
}

HRESULT CProcessor::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) {
    m_pvDispatching = nullptr;
    m_pfDispatching = nullptr;
    m_ppDispatching = nullptr;
    if (cNames < 1 || !rgszNames || !rgszNames[0] || !rgDispId) return E_FAIL;
    istring name(rgszNames[0]);
    DISPID id;
    if (!find_member(name, is_lifecycle_name(name), &id)) return E_FAIL;
    rgDispId[0] = id;
    return S_OK;
}

HRESULT CProcessor::Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                           VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT*) {
    CProgram* p0 = m_p0;
    const bool put = wFlags == DISPATCH_PROPERTYPUT;

    if (dispIdMember == DISPID_VALUE) {
        CProgram* prog = p0->m_default ? static_cast<CProgram*>(p0->m_default) : p0;
        // o(k) = v writes through the default property's Let, when it has one.
        if (put && p0->m_default) {
            auto let = p0->m_plets.find(prog->m_name);
            if (let != p0->m_plets.end() && let->second.s == CProgram::DSC_PUBLIC) prog = let->second.p;
        }
        return runner()->run_procedure(prog, pDispParams, pVarResult, pExcepInfo);
    }

    if (dispIdMember >= kVarBase && dispIdMember < kFuncBase) {
        dims_t& dims = m_parent ? m_scope.front() : *m_pgdims;
        size_t i = static_cast<size_t>(dispIdMember - kVarBase);
        if (i >= dims.size()) return DISP_E_MEMBERNOTFOUND;
        _variant_t& slot = dims[i];
        VARIANT* var = &slot;
        if (var->vt == (VT_BYREF | VT_VARIANT) && var->pvarVal) var = var->pvarVal;
        if (put) {
            // Store the value itself: a reference to the caller's variable
            // must not outlive the call.
            if (!pDispParams || pDispParams->cArgs < 1) return DISP_E_BADPARAMCOUNT;
            const VARIANT* value = &pDispParams->rgvarg[0];
            if (value->vt == (VT_BYREF | VT_VARIANT) && value->pvarVal) value = value->pvarVal;
            return VariantCopy(var, value);
        }
        if (!pVarResult) return S_OK;
        return VariantCopy(pVarResult, var);
    }

    CProgram* prog = nullptr;
    if (dispIdMember >= kFuncBase && dispIdMember < kLetBase) {
        CProgram* get = nth(p0->m_funcs, dispIdMember - kFuncBase);
        if (!get) return DISP_E_MEMBERNOTFOUND;
        if (put) {
            auto let = p0->m_plets.find(get->m_name);
            prog = let != p0->m_plets.end() ? static_cast<CProgram*>(let->second.p) : nullptr;
        } else {
            prog = get;
        }
    } else if (dispIdMember >= kLetBase) {
        CProgram* let = nth(p0->m_plets, dispIdMember - kLetBase);
        if (let && put) prog = let;
    }
    if (!prog) return DISP_E_MEMBERNOTFOUND;
    return runner()->run_procedure(prog, pDispParams, pVarResult, pExcepInfo);
}

// Runs one procedure of this processor to its end and hands back its
// result. Whatever happens inside, the processor is left as it was found:
// idle between calls, or with an interrupted evaluation intact when the
// call came from inside that evaluation (a method calling another method of
// its own instance). A failure's number, source and description are copied
// into the caller's error record.
HRESULT CProcessor::run_procedure(CProgram* prog, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep) {
    UINT argn = params ? params->cArgs : 0;
    VARIANT* args = params ? params->rgvarg : nullptr;
    if (argn > prog->m_params.size()) return DISP_E_BADPARAMCOUNT;

    const size_t s0 = m_s.size(), scope0 = m_scope.size(), autodim0 = m_autodim.size();
    const size_t with0 = m_with.size(), onerr0 = m_onerr.size();
    _prog_ptr_t pp0 = m_pp;
    const size_t pc0 = m_pc;
    const mode_t mode0 = m_mode;

    HRESULT hr = (*this)(*prog, args, static_cast<int>(argn));

    if (SUCCEEDED(hr) && m_s.size() == s0 + 1) {
        if (result) {
            VARIANT* top = &m_s.back();
            if (top->vt == (VT_BYREF | VT_VARIANT) && top->pvarVal) VariantCopy(result, top->pvarVal);
            else {
                _variant_t value(std::move(m_s.back()));
                *result = value.Detach();
            }
        }
        m_s.pop_back();
    } else if (SUCCEEDED(hr)) {
        hr = E_INVALIDARG;
    } else if (excep && excep != static_cast<EXCEPINFO*>(static_cast<Error*>(m_err))) {
        // The caller's own record keeps the whole number and the line the
        // error happened on; a bare record gets the number's low 16 bits.
        Error* e = m_err;
        const long long number = e->number() ? e->number() : e->scode;
        if (Error* to = Error::of(excep)) {
            to->set_number(number);
            to->m_line = e->dwHelpContext;
        } else {
            excep->wCode = static_cast<WORD>(number);
        }
        copy_text(excep->bstrSource, e->bstrSource);
        copy_text(excep->bstrDescription, e->bstrDescription);
    }

    while (m_s.size() > s0) m_s.pop_back();
    while (m_scope.size() > scope0) drop_slots();
    while (m_autodim.size() > autodim0) m_autodim.pop_back();
    while (m_with.size() > with0) drop_withs();
    while (m_onerr.size() > onerr0) m_onerr.pop_back();
    m_pp = pp0;
    m_pc = pc0;
    m_mode = mode0;
    return hr;
}

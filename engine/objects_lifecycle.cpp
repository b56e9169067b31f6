// Child processors: class instances, procedure objects and closures. Each
// shares the host objects, the environment and the program-level variables
// of the processor that made it, and owns its own stacks and error record.
#include "processor.h"

namespace {

// A named procedure of a program (not a class, not a closure).
bool is_procedure(CProgram* pp) {
    CProgram* parent = pp->m_parent;
    if (!parent || pp->m_name.empty()) return false;
    auto f = parent->m_funcs.find(pp->m_name);
    if (f != parent->m_funcs.end() && f->second.p == pp) return true;
    auto l = parent->m_plets.find(pp->m_name);
    return l != parent->m_plets.end() && l->second.p == pp;
}

}  // namespace

CProcessor::CProcessor(CProcessor& parent, CProgram* pp)
    : m_parent(&parent),
      m_ext(parent.m_ext),
      m_env(parent.m_env),
      m_p0(pp, true),
      m_pp(pp, true),
      m_pc(pp->m_code.empty() ? 0 : pp->m_code.size() - 1),
      m_pgdims(parent.m_pgdims),
      m_pgadims(parent.m_pgadims),
      m_mode(&CProcessor::clock_),
      m_cc(0),
      m_err(new Error(), false),
      m_pvDispatching(nullptr),
      m_pfDispatching(nullptr),
      m_ppDispatching(nullptr) {
    open_stacks(parent.m_frames_cap, parent.m_values_cap, pp->m_dim_defs, false);
    m_cdims = pp->m_clo_defs;
    m_limit = parent.m_limit;
    note_instance_made();

    // A procedure object calls its procedure on the processor that owns it;
    // when that is a class instance, the object keeps the instance alive.
    if (is_procedure(pp)) m_keep = static_cast<IDispatch*>(parent.runner());
}

// Class_Initialize runs as a call made by the New that creates the
// instance: an error inside it reaches that statement as a failed method
// call does (its number, source, description and line), where On Error can
// take it. An instance whose Class_Initialize failed is dropped without its
// Class_Terminate.
bool CProcessor::initialize(CProcessor& made) {
    CProgram* init = made.find_procedure(L"class_initialize", true);
    if (!init) return true;
    Error* err = m_err;
    Error::Kept kept = err->set_aside();
    _variant_t ignored;
    HRESULT hr = made.run_procedure(init, nullptr, &ignored, static_cast<EXCEPINFO*>(err));
    err->give_back(kept, SUCCEEDED(hr));
    if (SUCCEEDED(hr)) return true;
    if (hr == E_QUIT) return raise(&CProcessor::clock_quit);
    made.m_terminate = false;
    err->m_hr = hr;
    return raise(&CProcessor::clock_throw_object);
}

CProcessor::CProcessor(CProcessor& source)
    : m_parent(source.m_parent),
      m_ext(source.m_ext),
      m_env(source.m_env),
      m_p0(source.m_p0),
      m_pp(source.m_p0),
      m_pc(source.m_p0->m_code.empty() ? 0 : source.m_p0->m_code.size() - 1),
      m_pgdims(source.m_pgdims),
      m_pgadims(source.m_pgadims),
      m_mode(&CProcessor::clock_),
      m_cc(0),
      m_err(new Error(), false),
      m_pvDispatching(nullptr),
      m_pfDispatching(nullptr),
      m_ppDispatching(nullptr) {
    open_stacks(source.m_frames_cap, source.m_values_cap, dims_t(), false);
    m_cdims = m_p0->m_clo_defs;
    m_limit = source.m_limit;
}

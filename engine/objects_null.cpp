// The shared null object that "?." puts in place of Empty or Nothing, and
// the proxy through which a closure reaches an object it captured.
#include <mutex>
#include <unordered_map>

#include "processor.h"

// ---- Null: every member reads as Empty, every call succeeds ----

HRESULT Null::GetIDsOfNames(REFIID, LPOLESTR*, UINT cNames, LCID, DISPID* rgDispId) {
    for (UINT i = 0; i < cNames; i++) rgDispId[i] = DISPID_VALUE;
    return S_OK;
}
HRESULT Null::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* pVarResult, EXCEPINFO*, UINT*) {
    if (pVarResult) pVarResult->vt = VT_EMPTY;
    return S_OK;
}

static Null g_oNull;
IDispatch& CProcessor::s_oNull = g_oNull;

// ---- Liveness of processors, for proxies that hold no reference ----
//
// A closure keeps the objects it captured through a WeakDispatch, so that an
// instance holding a closure over itself is not kept alive by it. A proxy
// must then find out whether its processor still exists: every processor
// registers its address with a serial number that is never reused, and the
// proxy compares the serial it saw when it was made.

namespace {
std::mutex g_live_lock;
std::unordered_map<const CProcessor*, unsigned long long> g_live;
unsigned long long g_serial = 0;
}  // namespace

unsigned long long CProcessor::register_live(const CProcessor* p) {
    std::lock_guard<std::mutex> hold(g_live_lock);
    return g_live[p] = ++g_serial;
}

void CProcessor::unregister_live(const CProcessor* p) {
    std::lock_guard<std::mutex> hold(g_live_lock);
    g_live.erase(p);
}

bool CProcessor::is_live(const CProcessor* p, unsigned long long serial) {
    std::lock_guard<std::mutex> hold(g_live_lock);
    auto it = g_live.find(p);
    return it != g_live.end() && it->second == serial;
}

// ---- WeakDispatch ----
//
// Over a script object the proxy holds no reference and checks liveness
// before each call. Any other object (a JSON value, a host object) cannot
// refer back to the closure's processor, so the proxy simply keeps it alive.

WeakDispatch::WeakDispatch(IDispatch* p) : m_pdisp(p), m_proc(nullptr), m_serial(0) {
    m_proc = dynamic_cast<CProcessor*>(p);
    if (m_proc) m_serial = m_proc->m_live.serial;
    else if (m_pdisp) m_pdisp->AddRef();
}

WeakDispatch::~WeakDispatch() {
    if (!m_proc && m_pdisp) m_pdisp->Release();
}

IDispatch* WeakDispatch::target(EXCEPINFO* pExcepInfo) {
    if (!m_pdisp) return nullptr;
    if (m_proc && !CProcessor::is_live(m_proc, m_serial)) {
        if (pExcepInfo) {
            pExcepInfo->wCode = 424;
            SysFreeString(pExcepInfo->bstrSource);
            pExcepInfo->bstrSource = SysAllocString(L"Vellum");
            SysFreeString(pExcepInfo->bstrDescription);
            pExcepInfo->bstrDescription = SysAllocString(L"No object");
        }
        return nullptr;
    }
    return m_pdisp;
}

HRESULT WeakDispatch::GetTypeInfoCount(UINT* pctinfo) {
    IDispatch* t = target(nullptr);
    return t ? t->GetTypeInfoCount(pctinfo) : E_FAIL;
}
HRESULT WeakDispatch::GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) {
    IDispatch* t = target(nullptr);
    return t ? t->GetTypeInfo(iTInfo, lcid, ppTInfo) : E_FAIL;
}
HRESULT WeakDispatch::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                    DISPID* rgDispId) {
    IDispatch* t = target(nullptr);
    return t ? t->GetIDsOfNames(riid, rgszNames, cNames, lcid, rgDispId) : E_FAIL;
}
HRESULT WeakDispatch::Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                             DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                             UINT* puArgErr) {
    IDispatch* t = target(pExcepInfo);
    if (!t) return E_FAIL;
    return t->Invoke(dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
}

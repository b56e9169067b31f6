// Application and its Contents: values that every page and WebSocket script
// shares for the life of the module. Application(k) is Contents(k).
//
// Only plain values are kept. A script object (class instance, closure,
// procedure object), a library or page object, or an array holding one
// belongs to the engine and thread of the page that made it: kept here it
// would be used after that engine is gone, or by two threads at once.
// Storing one is a script error ("Type mismatch").
#include <cmath>
#include <chrono>
#include <cwchar>
#include <mutex>
#include <thread>

#include "arbor.h"

namespace {

// 0 empty, 1 null, 2 boolean, 3 integer, 4 double, 5 date, 6 string,
// 7 anything else.
int kind(const VARIANT& v) {
    switch (v.vt) {
    case VT_EMPTY: return 0;
    case VT_NULL: return 1;
    case VT_BOOL: return 2;
    case VT_I1: case VT_I2: case VT_I4: case VT_I8:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8:
        return 3;
    case VT_R4: case VT_R8: return 4;
    case VT_DATE: return 5;
    case VT_BSTR: return 6;
    default: return 7;
    }
}

long double number(const VARIANT& v) {
    switch (v.vt) {
    case VT_I1: return v.cVal;
    case VT_I2: return v.iVal;
    case VT_I4: return v.lVal;
    case VT_I8: return v.llVal;
    case VT_UI1: return v.bVal;
    case VT_UI2: return v.uiVal;
    case VT_UI4: return v.ulVal;
    case VT_UI8: return v.ullVal;
    case VT_R4: return v.fltVal;
    default: return v.dblVal;
    }
}

bool holds_object(const VARIANT& v) {
    if ((v.vt & VT_TYPEMASK) == VT_DISPATCH || (v.vt & VT_TYPEMASK) == VT_UNKNOWN) return true;
    if (v.vt == (VT_BYREF | VT_VARIANT)) return v.pvarVal && holds_object(*v.pvarVal);
    if ((v.vt & VT_ARRAY) && (v.vt & VT_TYPEMASK) == VT_VARIANT && !(v.vt & VT_BYREF) &&
        v.parray) {
        VARIANT* data = nullptr;
        if (FAILED(SafeArrayAccessData(v.parray, reinterpret_cast<void**>(&data)))) return true;
        bool found = false;
        for (ULONG i = 0, n = SafeArrayElementCount(v.parray); i < n && !found; ++i)
            found = holds_object(data[i]);
        SafeArrayUnaccessData(v.parray);
        return found;
    }
    return false;
}

}  // namespace

bool KeyLess::operator()(const _variant_t& l, const _variant_t& r) const {
    // Integers and doubles are one kind to the script (1 and 1.0 are the
    // same key); long double holds every 64-bit integer exactly.
    int kl = kind(l), kr = kind(r);
    if (kl == 4) kl = 3;
    if (kr == 4) kr = 3;
    if (kl != kr) return kl < kr;
    switch (kl) {
    case 0: case 1: return false;
    case 2: return (l.boolVal != 0) < (r.boolVal != 0);
    case 3: {
        // NaN sorts before every number, so the order stays strict.
        long double a = number(l), b = number(r);
        if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && !std::isnan(b);
        return a < b;
    }
    case 5: return l.date < r.date;
    case 6: {
        const wchar_t* a = l.bstrVal ? l.bstrVal : L"";
        const wchar_t* b = r.bstrVal ? r.bstrVal : L"";
        size_t na = l.bstrVal ? SysStringLen(l.bstrVal) : 0;
        size_t nb = r.bstrVal ? SysStringLen(r.bstrVal) : 0;
        int c = wmemcmp(a, b, na < nb ? na : nb);
        return c != 0 ? c < 0 : na < nb;
    }
    default:
        // Objects are refused as keys; anything else left (arrays) orders
        // by tag, then by its storage, so the order stays strict.
        if (l.vt != r.vt) return l.vt < r.vt;
        return l.llVal < r.llVal;
    }
}

// ---- Contents ----------------------------------------------------------------

const dispatch::Table<Contents>& Contents::members() {
    static const dispatch::Table<Contents> table = {
        dispatch::notice("ARBOR", __LINE__), DISP_E_MEMBERNOTFOUND, L"Arbor",
        {{L"Count", DISPID_COUNT, &Contents::count, {}},
         {nullptr, DISPID_VALUE, &Contents::value, dispatch::takes(dispatch::kAny)}}};
    return table;
}

HRESULT Contents::count(const dispatch::Call& c) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (c.result) {
        c.result->vt = VT_I8;
        c.result->llVal = static_cast<long long>(m_map.size());
    }
    return S_OK;
}

HRESULT Contents::value(const dispatch::Call& c) {
    VARIANT* key = c.arg(1);
    if (holds_object(*key)) return refuse(c.error, HR_TYPEMISMATCH, 13, L"Type mismatch");
    if (c.flags == DISPATCH_PROPERTYPUT) {
        VARIANT* value = c.arg(2);
        if (!value) return DISP_E_BADPARAMCOUNT;
        // A value of the request (Request.Form("name")) is kept as its text.
        _variant_t text;
        if (request_value_text(*value, text)) value = &text;
        if (holds_object(*value)) return refuse(c.error, HR_TYPEMISMATCH, 13, L"Type mismatch");
        // Copies are made outside the lock; only the map is touched inside.
        _variant_t k(*key), v(*value);
        std::lock_guard<std::mutex> hold(m_lock);
        m_map[std::move(k)] = std::move(v);
        return S_OK;
    }
    _variant_t k(*key), copy;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        VariantCopy(&copy, &m_map[std::move(k)]);
    }
    if (c.result) *c.result = copy.Detach();
    return S_OK;
}

// ---- Application -------------------------------------------------------------

Application::Application() : m_pCtnts(new Contents) {}
Application::~Application() { m_pCtnts->Release(); }

const dispatch::Table<Application>& Application::members() {
    static const dispatch::Table<Application> table = {
        dispatch::notice("ARBOR", __LINE__), DISP_E_MEMBERNOTFOUND, L"Arbor",
        {{L"Contents", DISPID_CONTENTS, &Application::contents, {}},
         {L"Lock", DISPID_LOCK, &Application::lock, {}},
         {L"Unlock", DISPID_UNLOCK, &Application::unlock, {}},
         {nullptr, DISPID_VALUE, &Application::value, {}}}};
    return table;
}

HRESULT Application::value(const dispatch::Call& c) {
    return m_pCtnts->Invoke(DISPID_VALUE, IID_NULL, 0, c.flags, c.params, c.result, c.error,
                            nullptr);
}

// ---- Application.Lock and Unlock -----------------------------------------------

namespace {

// Held by one thread from its Lock to its last Unlock; Lock again on the
// same thread only counts. A plain mutex taken by polling: the timed waits
// of a timed mutex are invisible to the thread checker's build.
std::mutex g_page_lock;
thread_local int t_lock_depth = 0;

}  // namespace

HRESULT Application::lock(const dispatch::Call& c) {
    if (t_lock_depth > 0) {
        ++t_lock_depth;
        return S_OK;
    }
    // Waits in slices, so that a page past its time limit, or a stopping
    // server, does not wait for another page's lock.
    while (!g_page_lock.try_lock()) {
        if (g_stopping || (t_page && t_page->limit->reached()))
            return refuse(c.error, E_FAIL, STOP_TIMEOUT, L"Timeout");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    t_lock_depth = 1;
    return S_OK;
}

HRESULT Application::unlock(const dispatch::Call&) {
    if (t_lock_depth > 0 && --t_lock_depth == 0) g_page_lock.unlock();
    return S_OK;
}

void application_release() {
    if (t_lock_depth == 0) return;
    t_lock_depth = 0;
    g_page_lock.unlock();
}

HRESULT Application::contents(const dispatch::Call& c) {
    if (c.result) {
        m_pCtnts->AddRef();
        c.result->vt = VT_DISPATCH;
        c.result->pdispVal = m_pCtnts;
    }
    return S_OK;
}

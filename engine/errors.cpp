// The error record: the run's error state and, at the same time, the
// script's Err object (Number, Source, Description, Clear, Raise).
#include <cwchar>
#include "error.h"

namespace {

// pvReserved of every Error points here: a callee given an exception
// record can tell the caller's Error from a bare record.
char k_record_tag;

}  // namespace

Error::Error() : m_hr(E_FAIL), m_an(0) {
    wCode = 0;
    wReserved = 0;
    bstrSource = nullptr;
    bstrDescription = nullptr;
    bstrHelpFile = nullptr;
    dwHelpContext = 0;
    pvReserved = &k_record_tag;
    pfnDeferredFillIn = nullptr;
    scode = 0;
}

Error::~Error() {
    SysFreeString(bstrSource);
    SysFreeString(bstrDescription);
    SysFreeString(bstrHelpFile);
}

void Error::Clear() {
    wCode = 0;
    wReserved = 0;
    SysFreeString(bstrSource);
    SysFreeString(bstrDescription);
    SysFreeString(bstrHelpFile);
    bstrSource = bstrDescription = bstrHelpFile = nullptr;
    dwHelpContext = 0;
    pvReserved = &k_record_tag;
    pfnDeferredFillIn = nullptr;
    scode = 0;
    m_number = 0;
    m_line = 0;
}

Error* Error::of(EXCEPINFO* e) { return e && e->pvReserved == &k_record_tag ? static_cast<Error*>(e) : nullptr; }

Error::Kept Error::set_aside() {
    Kept kept = {wCode, m_number, m_line, bstrSource, bstrDescription};
    set_number(0);
    m_line = 0;
    bstrSource = bstrDescription = nullptr;
    return kept;
}

void Error::give_back(Kept& kept, bool succeeded) {
    if (!succeeded) {
        SysFreeString(kept.source);
        SysFreeString(kept.description);
        return;
    }
    SysFreeString(bstrSource);
    SysFreeString(bstrDescription);
    wCode = kept.code;
    m_number = kept.number;
    m_line = kept.line;
    bstrSource = kept.source;
    bstrDescription = kept.description;
}

HRESULT Error::result_code() const {
    const long long n = number();
    if (n < 0 || n > 0x7FFFFFFFLL) return static_cast<HRESULT>(static_cast<uint32_t>(n));
    return E_FAIL;
}

namespace {

enum { ID_NUMBER = 1, ID_SOURCE = 2, ID_DESCRIPTION = 3, ID_CLEAR = 10, ID_RAISE = 11 };

VARIANT* follow(VARIANT* v) { return v->vt == (VT_BYREF | VT_VARIANT) ? v->pvarVal : v; }

// An error number is the value's whole-number form, which must fit in 32
// bits (signed or unsigned); the result is the failure of a value that has
// no such form.
HRESULT read_number(VARIANT* v, long long& out) {
    _variant_t n;
    HRESULT hr = VariantChangeType(&n, follow(v), 0, VT_I8);
    if (FAILED(hr)) return hr;
    if (n.llVal < kErrorNumberMin || n.llVal > kErrorNumberMax) return DISP_E_OVERFLOW;
    out = n.llVal;
    return S_OK;
}

// Source and description take the text form of any value that has one.
bool read_text(VARIANT* v, BSTR& field) {
    v = follow(v);
    _variant_t s;
    if (v->vt == VT_BSTR) {
        s = v->bstrVal;
    } else if (VariantChangeType(&s, v, 0, VT_BSTR) < 0) {
        return false;
    }
    SysFreeString(field);
    field = s.Detach().bstrVal;
    return true;
}

// An argument written as nothing (f a, , c) counts as not given.
bool given(const DISPPARAMS* dp, UINT i) {
    return i < dp->cArgs && follow(&dp->rgvarg[dp->cArgs - 1 - i])->vt != VT_ERROR;
}
VARIANT* arg(const DISPPARAMS* dp, UINT i) { return &dp->rgvarg[dp->cArgs - 1 - i]; }

}  // namespace

const dispatch::Table<Error>& Error::members() {
    static const dispatch::Table<Error> table = {
        dispatch::fail(DISP_E_MEMBERNOTFOUND), DISP_E_MEMBERNOTFOUND, L"",
        {{L"Number", ID_NUMBER, &Error::number, {}},
         {L"Source", ID_SOURCE, &Error::source, {}},
         {L"Description", ID_DESCRIPTION, &Error::description, {}},
         {L"Clear", ID_CLEAR, &Error::clear, {}},
         {L"Raise", ID_RAISE, &Error::raise, {}}}};
    return table;
}

namespace {

// A put's value is the last argument, the first element of rgvarg.
VARIANT* put_value(const dispatch::Call& c) {
    return c.put() && c.count() > 0 ? &c.params->rgvarg[0] : nullptr;
}

}  // namespace

HRESULT Error::number(const dispatch::Call& c) {
    if (c.put()) {
        VARIANT* value = put_value(c);
        long long n;
        if (!value || FAILED(read_number(value, n))) return E_INVALIDARG;
        set_number(n);
        return S_OK;
    }
    if (c.result) {
        c.result->vt = VT_I8;
        c.result->llVal = number();
    }
    return S_OK;
}

HRESULT Error::source(const dispatch::Call& c) { return text_member(c, bstrSource); }
HRESULT Error::description(const dispatch::Call& c) { return text_member(c, bstrDescription); }

HRESULT Error::text_member(const dispatch::Call& c, BSTR& field) {
    if (c.put()) {
        VARIANT* value = put_value(c);
        return value && read_text(value, field) ? S_OK : E_INVALIDARG;
    }
    if (c.result) {
        c.result->vt = VT_BSTR;
        c.result->bstrVal = SysAllocString(BstrText(field));
    }
    return S_OK;
}

HRESULT Error::clear(const dispatch::Call&) {
    Clear();
    return S_OK;
}

// Raise fills the caller's exception record and fails like any failing
// call; the processor passes its own record, which keeps the number whole
// and takes the line of the Raise. Source and description not given keep
// what the record holds. A number that is no whole number of 32 bits fails
// as its conversion did (Type mismatch, Overflow).
HRESULT Error::raise(const dispatch::Call& c) {
    static DISPPARAMS none = {nullptr, nullptr, 0, 0};
    const DISPPARAMS* dp = c.params ? c.params : &none;
    if (!c.error || !given(dp, 0)) return E_FAIL;
    long long n = 0;
    HRESULT hr = read_number(arg(dp, 0), n);
    if (FAILED(hr)) return hr;
    if (n == 0) return E_INVALIDARG;  // no error to raise
    if (Error* record = of(c.error)) {
        record->set_number(n);
        record->m_line = 0;
    } else {
        c.error->wCode = static_cast<WORD>(n & 0xFFFF);
    }
    if (given(dp, 1)) read_text(arg(dp, 1), c.error->bstrSource);
    if (given(dp, 2)) read_text(arg(dp, 2), c.error->bstrDescription);
    return E_FAIL;
}

// Value lifetime: init, clear, copy, and the owning wrapper.
#include "variant.h"

#include <cstring>

#include "bstr.h"
#include "conversion.h"
#include "safearray.h"

void VariantInit(VARIANT* pvarg) { std::memset(static_cast<void*>(pvarg), 0, sizeof(VARIANT)); }

HRESULT VariantClear(VARIANT* pvarg) {
    // The tag is Empty before anything is released: releasing an object may
    // run script code (Class_Terminate) that reads or assigns this very
    // value, and must not find, and release again, what is being released.
    // Regression: "Set a = Nothing" with a Class_Terminate that assigned the
    // same variable freed the object twice.
    const VARTYPE vt = pvarg->vt;
    pvarg->vt = VT_EMPTY;  // the value bytes stay as they were
    if (vt & VT_ARRAY) {
        if (pvarg->parray) SafeArrayDestroy(pvarg->parray);
    } else if (vt == VT_DISPATCH) {
        if (pvarg->pdispVal) pvarg->pdispVal->Release();
    } else if (vt == VT_BSTR) {
        SysFreeString(pvarg->bstrVal);
    }
    return S_OK;
}

HRESULT VariantCopy(VARIANT* pvargDest, const VARIANT* pvargSrc) {
    if (pvargDest == pvargSrc) return S_OK;
    // Copy before clearing: the source may live inside what the destination owns.
    VARIANT copy = *pvargSrc;
    if (copy.vt & VT_ARRAY) {
        if (copy.parray) SafeArrayCopy(pvargSrc->parray, &copy.parray);
    } else if (copy.vt == VT_DISPATCH) {
        if (copy.pdispVal) copy.pdispVal->AddRef();
    } else if (copy.vt == VT_BSTR) {
        copy.bstrVal = SysAllocString(pvargSrc->bstrVal);
    }
    VariantClear(pvargDest);
    *pvargDest = copy;
    return S_OK;
}

_variant_t::_variant_t(const wchar_t* s) : _variant_t() {
    vt = VT_BSTR;
    bstrVal = SysAllocString(s);
}

_variant_t::_variant_t(IDispatch* p) : _variant_t() {
    vt = VT_DISPATCH;
    pdispVal = p;
    if (p) p->AddRef();
}

_variant_t& _variant_t::operator=(long long v) {
    VariantClear(this);
    vt = VT_I8;
    llVal = v;
    return *this;
}

_variant_t& _variant_t::operator=(BSTR s) {
    BSTR copy = SysAllocString(s);  // before clearing: s may be our own string
    VariantClear(this);
    vt = VT_BSTR;
    bstrVal = copy;
    return *this;
}

_variant_t& _variant_t::operator=(const VARIANT& v) {
    VariantCopy(this, &v);
    return *this;
}

_variant_t& _variant_t::operator=(_variant_t&& v) noexcept {
    if (this != &v) Attach(v);
    return *this;
}

VARIANT _variant_t::Detach() {
    VARIANT v = *this;
    vt = VT_EMPTY;
    return v;
}

_variant_t::operator bool() const {
    if (vt == VT_BOOL) return boolVal == VARIANT_TRUE;
    // A condition that is Null (a comparison with Null) does not hold.
    if (vt == VT_NULL) return false;
    _variant_t b;
    _com_util::CheckError(VariantChangeType(&b, this, 0, VT_BOOL));
    return b.boolVal == VARIANT_TRUE;
}

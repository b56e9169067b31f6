// Value functions and the owning value wrapper. Copies are independent:
// strings are copied, objects referenced, arrays copied deeply. VT_UNKNOWN
// and by-reference values are plain bits that own nothing.
#pragma once

#include <cstring>

#include "interfaces.h"

void VariantInit(VARIANT* pvarg);
HRESULT VariantClear(VARIANT* pvarg);
// True when clearing the value has something to release (string, object, array).
inline bool VariantOwns(const VARIANT* pvarg) {
    return (pvarg->vt & VT_ARRAY) || pvarg->vt == VT_DISPATCH || pvarg->vt == VT_BSTR;
}
HRESULT VariantCopy(VARIANT* pvargDest, const VARIANT* pvargSrc);

// The exception that carries a failure code inside the runtime and the engine.
// It never crosses a module boundary.
class _com_error {
public:
    HRESULT m_hr;
    explicit _com_error(HRESULT hr) : m_hr(hr) {}
    HRESULT Error() const { return m_hr; }
};

namespace _com_util {
inline void CheckError(HRESULT hr) {
    if (hr < 0) throw _com_error(hr);
}
}  // namespace _com_util

// A VARIANT that owns what its value refers to and releases it when destroyed.
// It adds no fields, so a _variant_t* can be passed wherever a VARIANT* is expected.
struct _variant_t : VARIANT {
    // VariantInit's zeroing, written here so that it compiles to a few stores.
    _variant_t() { std::memset(static_cast<void*>(static_cast<VARIANT*>(this)), 0, sizeof(VARIANT)); }
    _variant_t(long long v) : _variant_t() { vt = VT_I8, llVal = v; }
    _variant_t(long v) : _variant_t(static_cast<long long>(v)) {}
    _variant_t(int v) : _variant_t(static_cast<long long>(v)) {}
    _variant_t(bool v) : _variant_t() { vt = VT_BOOL, boolVal = v ? VARIANT_TRUE : VARIANT_FALSE; }
    _variant_t(double v) : _variant_t() { vt = VT_R8, dblVal = v; }
    _variant_t(const wchar_t* s);  // VT_BSTR holding a copy (null stays null)
    _variant_t(IDispatch* p);      // VT_DISPATCH, AddRef when not null
    // A value that owns nothing is copied by its bits, as VariantCopy would.
    _variant_t(const VARIANT& v) : VARIANT(v) { own_copy_of(v); }
    _variant_t(const _variant_t& v) : VARIANT(v) { own_copy_of(v); }
    _variant_t(VARIANT&& v) noexcept : VARIANT(v) { v.vt = VT_EMPTY; }
    _variant_t(_variant_t&& v) noexcept : VARIANT(v) { v.vt = VT_EMPTY; }
    // Most values on the engine's stacks own nothing: skip the call for them.
    ~_variant_t() {
        if (VariantOwns(this)) VariantClear(this);
    }

    _variant_t& operator=(long long v);
    _variant_t& operator=(long v) { return *this = static_cast<long long>(v); }
    _variant_t& operator=(int v) { return *this = static_cast<long long>(v); }
    _variant_t& operator=(BSTR s);  // a fresh copy of the text (null stays null)
    _variant_t& operator=(const VARIANT& v);
    _variant_t& operator=(const _variant_t& v) { return *this = static_cast<const VARIANT&>(v); }
    _variant_t& operator=(_variant_t&& v) noexcept;

    // Takes the source's bits; the source becomes Empty.
    void Attach(VARIANT& v) {
        if (&v == this) return;
        if (VariantOwns(this)) VariantClear(this);
        static_cast<VARIANT&>(*this) = v;
        v.vt = VT_EMPTY;
    }
    // Hands out this value's bits and becomes Empty without releasing anything.
    VARIANT Detach();

    // True exactly when the value, converted to VT_BOOL, is -1; Null is
    // false; throws _com_error when the value does not convert.
    operator bool() const;

private:
    // After a bitwise copy: a string, object or array gets its own copy.
    void own_copy_of(const VARIANT& v) {
        if (VariantOwns(&v)) {
            vt = VT_EMPTY;
            VariantCopy(this, &v);
        }
    }
};

// Binary values: arrays of Byte values in the script.
#include "values.h"

_variant_t ByteArray(const unsigned char* bytes, size_t length) {
    SAFEARRAYBOUND bound = {static_cast<ULONG>(length), 0};
    SAFEARRAY* sa = length > MaxArrayElements() ? nullptr : SafeArrayCreate(VT_VARIANT, 1, &bound);
    if (!sa) throw std::bad_alloc();
    VARIANT* e = static_cast<VARIANT*>(sa->pvData);
    for (size_t i = 0; i < length; ++i) {
        e[i].vt = VT_UI1;
        e[i].bVal = bytes[i];
    }
    _variant_t v;
    v.vt = VT_ARRAY | VT_VARIANT;
    v.parray = sa;
    return v;
}

bool BytesOf(const VARIANT* v, std::string* out) {
    if (v->vt == (VT_BYREF | VT_VARIANT)) v = v->pvarVal;
    if (v->vt != (VT_ARRAY | VT_VARIANT) || !v->parray || v->parray->cDims != 1) return false;
    const VARIANT* e = static_cast<const VARIANT*>(v->parray->pvData);
    const ULONG n = SafeArrayElementCount(v->parray);
    out->clear();
    out->reserve(n);
    for (ULONG i = 0; i < n; ++i) {
        long long b;
        switch (e[i].vt) {
        case VT_UI1: b = e[i].bVal; break;
        case VT_I1: b = e[i].cVal; break;
        case VT_I2: b = e[i].iVal; break;
        case VT_UI2: b = e[i].uiVal; break;
        case VT_I4: b = e[i].lVal; break;
        case VT_UI4: b = e[i].ulVal; break;
        case VT_I8: b = e[i].llVal; break;
        default: return false;
        }
        if (b < 0 || b > 255) return false;
        *out += static_cast<char>(b);
    }
    return true;
}

// The dispatch kit's shared rules: arguments, their kinds, script errors.
#include "dispatch.h"

namespace dispatch {

// Arguments are stored last to first. With cArgs 3, argument 1 is rgvarg[2] and argument 3 is
// rgvarg[0]. An n of 0, or one past cArgs, gives null, and a by-reference variant is followed one
// level only.
VARIANT* Call::arg(UINT n) const {
    if (!params || n == 0 || params->cArgs < n || !params->rgvarg) return nullptr;
    VARIANT* v = &params->rgvarg[params->cArgs - n];
    return v->vt == (VT_BYREF | VT_VARIANT) ? v->pvarVal : v;
}

// Detach moves ownership into *result without a copy. With no result wanted, the parameter's
// destructor frees the value.
void Call::give(_variant_t value) const {
    if (result) *result = value.Detach();
}

// An interface as the result: the result takes the reference, or it is let
// go when no result is wanted.
static void give_interface(VARIANT* result, VARTYPE vt, IUnknown* object) {
    if (!result) {
        object->Release();
        return;
    }
    result->vt = vt;
    result->punkVal = object;  // pdispVal shares the field
}

void Call::give_object(IDispatch* object) const { give_interface(result, VT_DISPATCH, object); }

void Call::give_enumerator(IEnumVARIANT* e) const { give_interface(result, VT_UNKNOWN, e); }

// m_i keeps the position between calls. With 2 values left and celt 5, two slots are filled,
// *pCeltFetched is 2, and the answer is S_FALSE.
HRESULT ValueEnumerator::Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) {
    ULONG n = 0;
    for (; n < celt && m_i < m_values.size(); ++n, ++m_i) {
        VariantInit(&rgVar[n]);
        VariantCopy(&rgVar[n], &m_values[m_i]);
    }
    if (pCeltFetched) *pCeltFetched = n;
    return n == celt ? S_OK : S_FALSE;
}

// The enumerator starts with the one reference it hands back.
IEnumVARIANT* TextEnumerator(const std::vector<std::wstring>& texts) {
    std::vector<_variant_t> values;
    values.reserve(texts.size());
    for (const std::wstring& t : texts) values.emplace_back(t.c_str());
    return new ValueEnumerator(std::move(values));
}

// Earlier strings in the record are freed before being replaced. hr comes back unchanged, so a
// handler can return this call directly.
HRESULT refuse(EXCEPINFO* error, const wchar_t* source, HRESULT hr, WORD code,
               const wchar_t* text) {
    if (error) {
        error->wCode = code;
        SysFreeString(error->bstrSource);
        error->bstrSource = SysAllocString(source);
        SysFreeString(error->bstrDescription);
        error->bstrDescription = SysAllocString(text);
    }
    return hr;
}

// A missing argument fails without touching the error record. The tag compared is the one after a
// by-reference variant is followed.
HRESULT check_args(const Args& args, const Call& c, const wchar_t* source) {
    for (UINT n = 1; n <= args.count; ++n) {
        const VARIANT* v = c.arg(n);
        if (!v) return DISP_E_BADPARAMCOUNT;
        if (args.kinds[n - 1] != kAny && v->vt != args.kinds[n - 1])
            return refuse(c.error, source, DISP_E_TYPEMISMATCH, 13, L"Type mismatch");
    }
    return S_OK;
}

}  // namespace dispatch

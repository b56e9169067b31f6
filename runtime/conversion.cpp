// Conversion between value types.
#include "conversion.h"

#include "notice.h"

HRESULT VariantChangeType(VARIANT* pvargDest, const VARIANT* pvarSrc, USHORT, VARTYPE vt) {
    (void)pvargDest;
    IMPLEMENT_HERE("VariantChangeType", pvarSrc->vt, vt);
    return E_INVALIDARG;
}

HRESULT VarDateFromStr(LPCOLESTR, LCID, ULONG, DATE*) { return E_INVALIDARG; }

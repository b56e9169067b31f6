// Arrays of values. A descriptor and its element block are created and freed
// together; the array value holding the descriptor is its only owner.
#pragma once

#include "types.h"

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

constexpr USHORT FADF_VARIANT = 0x800;  // elements are VARIANT records

struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;  // always FADF_VARIANT
    ULONG cbElements;  // size of the whole element block in bytes, not of one element
    ULONG cLocks;      // always 0
    PVOID pvData;      // contiguous VARIANT records
    // cDims bounds, then one terminator bound of zeros; the descriptor is
    // allocated with room for cDims + 1 entries.
    SAFEARRAYBOUND rgsabound[1];
};
typedef SAFEARRAY* LPSAFEARRAY;

// Null when the array is too large for its descriptor, past the block cap
// (blocks.h) or beyond the memory there is.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound);
// A copy that cannot be had (past the calling thread's block cap, or beyond
// memory) throws std::bad_alloc: copies are made where no caller checks.
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);

// The number of elements, from cbElements.
inline ULONG SafeArrayElementCount(const SAFEARRAY* psa) {
    return psa->cbElements / static_cast<ULONG>(sizeof(VARIANT));
}

// Arrays of VARIANT elements: descriptor plus one contiguous element block.
#include "safearray.h"

#include <cstdlib>
#include <limits>
#include <new>

#include "blocks.h"
#include "variant.h"

namespace {

SAFEARRAY* new_descriptor(UINT cDims) {
    size_t size = offsetof(SAFEARRAY, rgsabound) + (static_cast<size_t>(cDims) + 1) * sizeof(SAFEARRAYBOUND);
    return static_cast<SAFEARRAY*>(std::calloc(1, size));
}

// malloc(0) may return null; every array keeps a real block, even an empty one.
VARIANT* new_block(size_t count) {
    return static_cast<VARIANT*>(std::malloc(count ? count * sizeof(VARIANT) : 1));
}

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound) {
    if (vt != VT_VARIANT) return nullptr;
    // cbElements holds the size of the whole block in 32 bits; refuse arrays
    // it cannot describe rather than record a wrong element count.
    const size_t limit = std::numeric_limits<ULONG>::max() / sizeof(VARIANT);
    size_t count = 1;
    for (UINT i = 0; i < cDims; i++) {
        size_t n = rgsabound[i].cElements;
        if (n && count > limit / n) return nullptr;
        count *= n;
    }
    // Past the cap on one block: refused as if memory had run out.
    if (count > MaxArrayElements()) return nullptr;
    VARIANT* block = new_block(count);
    SAFEARRAY* psa = new_descriptor(cDims);
    if (!block || !psa) {  // out of memory: no array, as for a size it cannot describe
        std::free(block);
        std::free(psa);
        return nullptr;
    }
    for (size_t i = 0; i < count; i++) VariantInit(&block[i]);
    psa->cDims = static_cast<USHORT>(cDims);
    psa->fFeatures = FADF_VARIANT;
    psa->cbElements = static_cast<ULONG>(count * sizeof(VARIANT));
    psa->cLocks = 0;
    psa->pvData = block;
    for (UINT i = 0; i < cDims; i++) psa->rgsabound[i] = rgsabound[i];
    // new_descriptor zeroed the terminator bound
    return psa;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
    if (!(psa->fFeatures & FADF_VARIANT)) return E_NOTIMPL;
    ULONG count = SafeArrayElementCount(psa);
    const VARIANT* from = static_cast<const VARIANT*>(psa->pvData);
    // The original may have been made under a higher cap than this thread's.
    if (count > MaxArrayElements()) throw std::bad_alloc();
    VARIANT* block = new_block(count);
    SAFEARRAY* copy = new_descriptor(psa->cDims);
    if (!block || !copy) {
        // Copies are made where no caller checks (VariantCopy, assignment):
        // like a string that cannot be had, this ends the script run.
        std::free(block);
        std::free(copy);
        throw std::bad_alloc();
    }
    for (ULONG i = 0; i < count; i++) {
        VariantInit(&block[i]);
        VariantCopy(&block[i], &from[i]);
    }
    copy->cDims = psa->cDims;
    copy->fFeatures = psa->fFeatures;
    copy->cbElements = psa->cbElements;
    copy->cLocks = 0;
    copy->pvData = block;
    for (UINT i = 0; i < psa->cDims; i++) copy->rgsabound[i] = psa->rgsabound[i];
    *ppsaOut = copy;
    return S_OK;
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
    if (!(psa->fFeatures & FADF_VARIANT)) return E_NOTIMPL;
    ULONG count = SafeArrayElementCount(psa);
    VARIANT* block = static_cast<VARIANT*>(psa->pvData);
    for (ULONG i = 0; i < count; i++) VariantClear(&block[i]);
    std::free(block);
    std::free(psa);
    return S_OK;
}

// nDim counts from 1 and is not checked: callers pass 1 to cDims.
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
    *plLbound = psa->rgsabound[nDim - 1].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
    const SAFEARRAYBOUND& b = psa->rgsabound[nDim - 1];
    *plUbound = b.lLbound + static_cast<LONG>(b.cElements) - 1;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
    *ppvData = psa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY*) { return S_OK; }

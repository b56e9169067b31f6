// Array elements, ReDim and ReDim Preserve.
//
// Layout: elements are stored row-major over the declared bounds, in the
// order the bounds were written (the array runtime keeps them in that order
// too): the last index varies fastest. An index list must give one index
// per dimension, each at least 0 and below that dimension's count.
//
// Indexes and bounds are integers; any other value is converted as CLngLng
// converts it (doubles truncated, numeric text read), and a value that does
// not convert is an invalid index.
#include <new>
#include <limits>
#include <algorithm>

#include "processor.h"

namespace {

// Limit of dimensions per ReDim.
const size_t kMaxDims = 64;

bool read_integer(VARIANT* entry, long long* out) {
    VARIANT* v = CProcessor::follow(entry);
    switch (v->vt) {
    case VT_I8: case VT_I4:
        *out = v->llVal;
        return true;
    case VT_I2:
        *out = v->iVal;
        return true;
    case VT_UI1:
        *out = v->bVal;
        return true;
    default:
        break;
    }
    _variant_t converted;
    if (FAILED(VariantChangeType(&converted, v, 0, VT_I8))) return false;
    *out = converted.llVal;
    return true;
}

VARIANT* elements(SAFEARRAY* sa) { return static_cast<VARIANT*>(sa->pvData); }

}  // namespace

// The element that the indexes from p + 1 up to (not including) end select
// in the array at p - 1, or null when there is none.
bool CProcessor::element(VARIANT* p, VARIANT* end, VARIANT** out) {
    VARIANT* array = follow(p - 1);
    if (array->vt != (VT_ARRAY | VT_VARIANT) || !array->parray) return false;
    SAFEARRAY* sa = array->parray;
    size_t k = static_cast<size_t>(end - (p + 1));
    if (k == 0 || k != sa->cDims) return false;
    size_t pos = 0;
    for (size_t j = 0; j < k; j++) {
        long long index;
        ULONG count = sa->rgsabound[j].cElements;
        if (!read_integer(p + 1 + j, &index) || index < 0 || static_cast<unsigned long long>(index) >= count)
            return false;
        pos = pos * count + static_cast<size_t>(index);
    }
    *out = &elements(sa)[pos];
    return true;
}

bool CProcessor::op_array(VARIANT* p) {
    VARIANT* at;
    if (!element(p, top() + 1, &at)) return raise(&CProcessor::clock_throw_invalidindex);
    _variant_t value(*at);
    drop_from(p - 1);
    push_value(value);
    return true;
}

bool CProcessor::op_array_put(VARIANT* p) {
    VARIANT* value = top();
    VARIANT* at;
    if (value == p || !element(p, value, &at)) return raise(&CProcessor::clock_throw_invalidindex);
    VariantCopy(at, follow(value));
    at->wReserved1 = VTX_NONE;
    drop_from(p - 1);
    m_s.emplace_back();
    return true;
}

bool CProcessor::word_redim(word_t&) {
    push_inst(INST_stmt_redim);
    return true;
}

bool CProcessor::word_redimpreserve(word_t&) {
    push_inst(INST_stmt_redimpreserve);
    return true;
}

namespace {

// Copies every element whose indexes exist in both arrays to the same
// indexes in the new one. Arrays of different rank share no index list;
// their elements are copied in storage order instead.
void preserve(SAFEARRAY* from, SAFEARRAY* to) {
    if (from->cDims != to->cDims) {
        size_t n = std::min(SafeArrayElementCount(from), SafeArrayElementCount(to));
        for (size_t i = 0; i < n; i++) VariantCopy(&elements(to)[i], &elements(from)[i]);
        return;
    }
    size_t dims = from->cDims;
    size_t common[kMaxDims], index[kMaxDims] = {};
    for (size_t j = 0; j < dims; j++) {
        common[j] = std::min(from->rgsabound[j].cElements, to->rgsabound[j].cElements);
        if (common[j] == 0) return;
    }
    for (;;) {
        size_t src = 0, dst = 0;
        for (size_t j = 0; j < dims; j++) {
            src = src * from->rgsabound[j].cElements + index[j];
            dst = dst * to->rgsabound[j].cElements + index[j];
        }
        VariantCopy(&elements(to)[dst], &elements(from)[src]);
        size_t j = dims;
        while (j > 0 && ++index[j - 1] == common[j - 1]) index[--j] = 0;
        if (j == 0) return;
    }
}

}  // namespace

// The variable at p + 1, the upper bounds above it. Without Preserve, or
// when the variable holds no array, the new array's elements are Empty.
bool CProcessor::redim(VARIANT* p, bool preserve_elements) {
    if (p == top()) return raise(&CProcessor::clock_throw_invalidindex);
    VARIANT* var = follow(p + 1);
    size_t k = static_cast<size_t>(top() - (p + 1));
    if (k > kMaxDims) return raise(&CProcessor::clock_throw_toomanyarg);
    if (k == 0) return raise(&CProcessor::clock_throw_invalidindex);
    SAFEARRAYBOUND bounds[kMaxDims];
    for (size_t j = 0; j < k; j++) {
        long long upper;
        if (!read_integer(p + 2 + j, &upper) || upper < -1 || upper >= 0xFFFFFFFFLL)
            return raise(&CProcessor::clock_throw_invalidindex);
        bounds[j].cElements = static_cast<ULONG>(upper + 1);
        bounds[j].lLbound = 0;
    }
    // An array whose size the descriptor cannot hold is a bad bound; one
    // that it can hold but memory cannot is "Out of memory".
    const size_t limit = std::numeric_limits<ULONG>::max() / sizeof(VARIANT);
    size_t count = 1;
    for (size_t j = 0; j < k; j++) {
        size_t n = bounds[j].cElements;
        if (n && count > limit / n) return raise(&CProcessor::clock_throw_invalidindex);
        count *= n;
    }
    SAFEARRAY* sa = SafeArrayCreate(VT_VARIANT, static_cast<UINT>(k), bounds);
    if (!sa) throw std::bad_alloc();
    if (preserve_elements && var->vt == (VT_ARRAY | VT_VARIANT) && var->parray) preserve(var->parray, sa);
    VariantClear(var);
    var->vt = VT_ARRAY | VT_VARIANT;
    var->parray = sa;
    drop_from(p);
    // ReDim a(n), b(m): the next variable of the list gets a marker of its own.
    if (is_word(next_word(), &CProcessor::word_comma))
        push_inst(preserve_elements ? INST_stmt_redimpreserve : INST_stmt_redim);
    else
        m_s.emplace_back();
    return false;
}

bool CProcessor::stmt_redim(VARIANT* p) { return redim(p, false); }
bool CProcessor::stmt_redimpreserve(VARIANT* p) { return redim(p, true); }

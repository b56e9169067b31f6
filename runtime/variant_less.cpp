// The ordering of values used as keys of ordered containers.
#include "conversion.h"
#include "variant_ops.h"

bool operator<(const _variant_t& l, const _variant_t& r) {
    // VarCmp leaves its operands unchanged; it only lacks const in its signature.
    return VarCmp(const_cast<_variant_t*>(&l), const_cast<_variant_t*>(&r), 0, 0) == VARCMP_LT;
}

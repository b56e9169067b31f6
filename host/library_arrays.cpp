// Array functions: bounds, Array, and the string-array functions Join,
// Split and Filter. Join and Filter store what they made so far when an
// element stops them, and still fail.
#include <cwchar>
#include <string>
#include <vector>

#include "library.h"

using namespace vbs;

namespace {

// An argument that is an array of values with one dimension.
bool is_vector(const VARIANT* v) {
    return v->vt == (VT_ARRAY | VT_VARIANT) && v->parray && v->parray->cDims == 1;
}

// A new array of strings as the result.
void put_strings(VARIANT* result, const std::vector<std::wstring>& items) {
    SAFEARRAY* psa = new_array(items.size());
    VARIANT* e = elements(psa);
    for (size_t i = 0; i < items.size(); i++) put_bstr(&e[i], items[i].data(), items[i].size());
    result->vt = VT_ARRAY | VT_VARIANT;
    result->parray = psa;
}

// LBound / UBound: the dimension must lie between 1 and the array's number
// of dimensions; anything else is refused before the descriptor is read.
HRESULT bound(const DISPPARAMS* dp, VARIANT* result, bool upper) {
    const VARIANT* a = arg(dp, 1);
    long long d;
    if (!(a->vt & VT_ARRAY) || !a->parray || !opt_i8(arg(dp, 2), 1, &d)) return E_INVALIDARG;
    if (d < 1 || d > a->parray->cDims) return E_INVALIDARG;
    LONG b = 0;
    HRESULT hr = upper ? SafeArrayGetUBound(a->parray, static_cast<UINT>(d), &b)
                       : SafeArrayGetLBound(a->parray, static_cast<UINT>(d), &b);
    if (hr < 0) return hr;
    put_i8(result, b);
    return S_OK;
}

}  // namespace

VBS_HANDLER(LBound) { return bound(dp, result, false); }
VBS_HANDLER(UBound) { return bound(dp, result, true); }

// The array holds copies of the values, never references to variables.
VBS_HANDLER(Array) {
    UINT n = argc(dp);
    SAFEARRAY* psa = new_array(n);
    VARIANT* e = elements(psa);
    for (UINT k = 0; k < n; k++) VariantCopy(&e[k], arg(dp, k + 1));
    result->vt = VT_ARRAY | VT_VARIANT;
    result->parray = psa;
    return S_OK;
}

// The length of the result is added up before it is made, so a result past
// the block cap runs out of memory at once. Elements that are not strings
// are converted once, before; a string element counts as a copy of it
// reads, up to its first zero.
VBS_HANDLER(Join) {
    VBS_ARGS("xs");
    const VARIANT *a = arg(dp, 1), *d = arg(dp, 2);
    if (!is_vector(a) || !(missing(d) || d->vt == VT_BSTR)) return E_INVALIDARG;
    const wchar_t* delim = missing(d) ? L" " : text(d);
    size_t dlen = missing(d) ? 1 : len(d);
    const VARIANT* e = elements(a->parray);
    ULONG n = a->parray->rgsabound[0].cElements;
    std::vector<_variant_t> converted;  // the texts of the elements that are not strings
    HRESULT hr = S_OK;
    ULONG joined = 0;
    for (; joined < n; joined++) {
        if (e[joined].vt == VT_BSTR) continue;
        converted.emplace_back();
        hr = VariantChangeType(&converted.back(), &e[joined], 0, VT_BSTR);
        if (hr < 0) break;
    }
    // Calls `part(text, length)` for each delimiter and element, in order.
    auto walk = [&](auto part) {
        for (ULONG i = 0, k = 0; i < joined; i++) {
            if (i > 0) part(delim, dlen);
            if (e[i].vt == VT_BSTR) {
                part(text(&e[i]), wcslen(text(&e[i])));
            } else {
                part(text(&converted[k]), len(&converted[k]));
                k++;
            }
        }
    };
    size_t size = 0;
    walk([&](const wchar_t*, size_t k) { size += k; });
    BSTR out = new_string(size);
    size_t at = 0;
    walk([&](const wchar_t* from, size_t k) {
        wmemcpy(out + at, from, k);
        at += k;
    });
    result->vt = VT_BSTR;
    result->bstrVal = out;
    return hr < 0 ? hr : S_OK;
}

// The pieces are counted before the array is made, so an array past the
// block cap runs out of memory at once; each piece is then made in place.
VBS_HANDLER(Split) {
    VBS_ARGS("ssnn");
    const VARIANT *s = arg(dp, 1), *d = arg(dp, 2);
    long long count, compare;
    if (s->vt != VT_BSTR || !(missing(d) || d->vt == VT_BSTR) || !opt_i8(arg(dp, 3), -1, &count) ||
        !opt_i8(arg(dp, 4), 0, &compare))
        return E_INVALIDARG;
    const wchar_t* t = text(s);
    const wchar_t* delim = missing(d) ? L" " : text(d);
    const long long n = static_cast<long long>(len(s));
    const long long l = missing(d) ? 1 : static_cast<long long>(len(d));
    // Calls `piece(from, length)` for each piece, in order.
    auto walk = [&](auto piece) {
        if (count == 0) return;
        long long cuts = count > 0 ? count - 1 : -1;  // -1: no limit
        long long from = 0;
        for (long long i = 0; l > 0 && i <= n - l;) {
            if (cuts != 0 && equal_n(t + i, delim, static_cast<size_t>(l), compare)) {
                piece(from, i - from);
                i += l;
                from = i;
                if (cuts > 0) cuts--;
            } else {
                i++;
            }
        }
        piece(from, n - from);
    };
    size_t pieces = 0;
    walk([&](long long, long long) { pieces++; });
    SAFEARRAY* psa = new_array(pieces);
    // Owned by the result from here on, so a piece that cannot be had
    // leaves nothing behind.
    result->vt = VT_ARRAY | VT_VARIANT;
    result->parray = psa;
    VARIANT* item = elements(psa);
    walk([&](long long from, long long length) {
        put_bstr(item++, t + from, static_cast<size_t>(length));
    });
    return S_OK;
}

VBS_HANDLER(Filter) {
    VBS_ARGS("xsxn");
    const VARIANT *a = arg(dp, 1), *m = arg(dp, 2), *inc = arg(dp, 3);
    long long compare;
    if (!is_vector(a) || m->vt != VT_BSTR || !(missing(inc) || inc->vt == VT_BOOL) ||
        !opt_i8(arg(dp, 4), 0, &compare))
        return E_INVALIDARG;
    bool include = missing(inc) || inc->boolVal == VARIANT_TRUE;
    const VARIANT* e = elements(a->parray);
    ULONG n = a->parray->rgsabound[0].cElements;
    long long ml = static_cast<long long>(len(m));
    std::vector<std::wstring> kept;
    HRESULT hr = S_OK;
    for (ULONG i = 0; i < n; i++) {
        if (e[i].vt != VT_BSTR) {
            hr = E_INVALIDARG;
            break;
        }
        long long el = static_cast<long long>(len(&e[i]));
        bool contains = false;
        for (long long j = 0; !contains && j <= el - ml; j++)
            contains = equal_n(text(&e[i]) + j, text(m), static_cast<size_t>(ml), compare);
        if (contains == include) kept.emplace_back(text(&e[i]), static_cast<size_t>(el));
    }
    put_strings(result, kept);
    return hr;
}

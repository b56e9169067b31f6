/*
 * Builds the VARIANTs the tests pass in, reads results back as text, and drives the library object
 * the way the engine does. Lib::call resolves the name with GetIDsOfNames, reverses the arguments
 * so the last comes first, and calls Invoke. All of this runs inside CaptureStdout, so any notice
 * the library prints lands in Call::out.
 */
#include "library_harness.h"

#include <clocale>
#include <cstdio>
#include <unistd.h>

_variant_t Date(double d) {
    _variant_t v;
    v.vt = VT_DATE;
    v.date = d;
    return v;
}

_variant_t Null() {
    _variant_t v;
    v.vt = VT_NULL;
    return v;
}

// Stores the bare pointer: the target is not copied and must outlive the call that reads it.
_variant_t ByRef(VARIANT* target) {
    _variant_t v;
    v.vt = VT_BYREF | VT_VARIANT;
    v.pvarVal = target;
    return v;
}

// Elements are copied in with VariantCopy under the bounds 0 to size minus 1. An empty list gives
// a zero-element array, whose UBound the tests expect to be -1.
_variant_t Values(std::vector<_variant_t> items) {
    SAFEARRAYBOUND b{static_cast<ULONG>(items.size()), 0};
    SAFEARRAY* psa = SafeArrayCreate(VT_VARIANT, 1, &b);
    for (size_t i = 0; i < items.size(); i++) VariantCopy(&vbs::elements(psa)[i], &items[i]);
    _variant_t v;
    v.vt = VT_ARRAY | VT_VARIANT;
    v.parray = psa;
    return v;
}

_variant_t Strings(const std::vector<std::wstring>& items) {
    std::vector<_variant_t> v;
    for (auto& s : items) v.emplace_back(s.c_str());
    return Values(std::move(v));
}

// The length comes from SysStringLen, so embedded null characters stay in the text.
std::wstring Text(const VARIANT& v) {
    if (v.vt != VT_BSTR) return L"<not a string>";
    return std::wstring(BstrText(v.bstrVal), SysStringLen(v.bstrVal));
}

std::vector<std::wstring> Items(const VARIANT& v) {
    std::vector<std::wstring> r;
    // A non-array yields a one-item marker list, so a comparison against expected items fails
    // visibly.
    if (v.vt != (VT_ARRAY | VT_VARIANT)) return {L"<not an array>"};
    for (ULONG i = 0; i < SafeArrayElementCount(v.parray); i++)
        r.push_back(Text(vbs::elements(v.parray)[i]));
    return r;
}

// Flushing first keeps earlier buffered output out of the capture. Only the stdio stream object is
// swapped, so anything written straight to descriptor 1 is not captured.
std::string CaptureStdout(void (*f)(void*), void* ctx) {
    fflush(stdout);
    FILE* saved = stdout;
    FILE* tmp = tmpfile();
    stdout = tmp;  // the notice prints with the wide print to stdout
    f(ctx);
    // Flushed before stdout is restored and the file is read back through its descriptor; without
    // this, buffered text would be missing.
    fflush(tmp);
    stdout = saved;
    std::string s;
    char buf[512];
    ssize_t n;
    lseek(fileno(tmp), 0, SEEK_SET);
    while ((n = read(fileno(tmp), buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
    fclose(tmp);
    return s;
}

DISPID Lib::id(const wchar_t* name, HRESULT expect) {
    DISPID d = -99;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    EXPECT_EQ(lib->GetIDsOfNames(IID_NULL, names, 1, 0, &d), expect) << "name " << d;
    return d;
}

Call Lib::call(const wchar_t* name, std::vector<_variant_t> args) {
    Call c;
    struct Ctx {
        VBScript* lib;
        const wchar_t* name;
        std::vector<_variant_t>* args;
        Call* c;
    } ctx{lib, name, &args, &c};
    // The lambda captures nothing, so it converts to the plain function pointer; its state travels
    // in ctx.
    c.out = CaptureStdout(
        [](void* p) {
            auto& x = *static_cast<Ctx*>(p);
            DISPID d = -99;
            LPOLESTR names[] = {const_cast<LPOLESTR>(x.name)};
            x.c->lookup = x.lib->GetIDsOfNames(IID_NULL, names, 1, 0, &d);
            // When the lookup fails, Invoke is skipped and hr stays E_FAIL.
            if (x.c->lookup < 0) return;
            // Plain VARIANT copies share the strings and arrays still owned by args, which lives
            // until call returns.
            std::vector<VARIANT> rev(x.args->rbegin(), x.args->rend());  // last first
            DISPPARAMS dp{rev.data(), nullptr, static_cast<UINT>(rev.size()), 0};
            x.c->hr = x.lib->Invoke(d, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &dp,
                                    &x.c->v, nullptr, nullptr);
        },
        &ctx);
    EXPECT_EQ(c.lookup, S_OK) << "function lookup";
    return c;
}

int main(int argc, char** argv) {
    setlocale(LC_ALL, "C.UTF-8");  // case folding beyond ASCII, as the host sets it
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Test doubles and helpers shared by the runtime tests.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "plinth.h"

// Runs f in a child process whose standard output starts afresh, and returns
// what it printed. The notice is printed with the wide-character print, which
// a stream already used for narrow output (as the test runner's is) drops.
template <class F>
std::string StdoutOf(F f) {
    char path[] = "/tmp/plinth_test_XXXXXX";
    int fd = mkstemp(path);
    close(fd);
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(path, "w", stdout)) _exit(1);
        f();
        fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    unlink(path);
    return text.str();
}

// An object that counts its references and answers its default member with
// a fixed value or failure. It never frees itself: tests own it on the stack.
struct FakeObject : IDispatch {
    ULONG m_refc = 1;
    int m_invokes = 0;
    HRESULT m_hr = S_OK;
    _variant_t m_value;  // result of the default member
    IDispatch* m_self_value = nullptr;  // when set, the default member returns this object

    HRESULT QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
    ULONG AddRef() override { return ++m_refc; }
    ULONG Release() override { return --m_refc; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT*) override {
        m_invokes++;
        if (id != DISPID_VALUE || flags != DISPATCH_METHOD || params->cArgs != 0) return DISP_E_MEMBERNOTFOUND;
        if (m_hr < 0) return m_hr;
        if (m_self_value) {
            m_self_value->AddRef();
            result->vt = VT_DISPATCH;
            result->pdispVal = m_self_value;
            return S_OK;
        }
        return VariantCopy(result, &m_value);
    }
    virtual ~FakeObject() = default;
};

// An enumerator: the only kind of object that answers QueryInterface.
struct FakeEnum : IEnumVARIANT {
    ULONG m_refc = 1;

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (riid != IID_IEnumVARIANT) return E_NOINTERFACE;
        AddRef();
        *ppv = static_cast<IEnumVARIANT*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refc; }
    ULONG Release() override { return --m_refc; }
    HRESULT Next(ULONG, VARIANT*, ULONG* fetched) override {
        if (fetched) *fetched = 0;
        return S_FALSE;
    }
    HRESULT Skip(ULONG) override { return S_OK; }
    HRESULT Reset() override { return S_OK; }
    HRESULT Clone(IEnumVARIANT**) override { return E_NOTIMPL; }
    virtual ~FakeEnum() = default;
};

// Plain values of each tag (their bits only; nothing is owned except strings).
inline _variant_t Tagged(VARTYPE vt, LONGLONG bits = 0) {
    _variant_t v;
    v.vt = vt;
    v.llVal = bits;
    return v;
}
inline _variant_t Real(double d) { return _variant_t(d); }
inline _variant_t Date(double d) {
    _variant_t v(d);
    v.vt = VT_DATE;
    return v;
}
inline _variant_t Text(const wchar_t* s) { return _variant_t(s); }

inline std::wstring TextOf(const VARIANT& v) { return BstrText(v.bstrVal); }

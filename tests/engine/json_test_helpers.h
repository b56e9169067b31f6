// Helpers shared by the JSON value tests: owning holders and late-bound
// calls made the way the engine makes them.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "json.h"

// Holds the constructor's reference to a JSON value for the length of a test.
template <class T>
class Held {
public:
    explicit Held(const wchar_t* text) : m_p(new T(text)) {}
    ~Held() { m_p->Release(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }

private:
    T* m_p;
};
typedef Held<JSONObject> Obj;
typedef Held<JSONArray> Arr;

constexpr WORD kGet = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
constexpr WORD kPut = DISPATCH_PROPERTYPUT;

// Invoke with the arguments in the order a script writes them; a put names
// its last argument DISPID_PROPERTYPUT, as the engine does.
inline HRESULT Call(IDispatch* d, DISPID id, WORD flags, const std::vector<VARIANT>& args,
                    VARIANT* result) {
    std::vector<VARIANT> rgvarg(args.rbegin(), args.rend());
    DISPID named = DISPID_PROPERTYPUT;
    bool put = flags & DISPATCH_PROPERTYPUT;
    DISPPARAMS dp = {rgvarg.data(), put ? &named : nullptr, static_cast<UINT>(rgvarg.size()),
                     put ? 1u : 0u};
    return d->Invoke(id, IID_NULL, 0, flags, &dp, result, nullptr, nullptr);
}

inline DISPID IdOf(IDispatch* d, const wchar_t* name, HRESULT* hr = nullptr) {
    DISPID id = 12345;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT r = d->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (hr) *hr = r;
    return id;
}

// The text of `levels` arrays, each inside the one before.
inline std::wstring Nested(size_t levels) {
    return std::wstring(levels, L'[') + std::wstring(levels, L']');
}

// A reference to a caller's variable, as the engine passes one.
inline VARIANT Ref(VARIANT* target) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_VARIANT;
    v.pvarVal = target;
    return v;
}

// The whole text of a string value, embedded zeros included.
inline std::wstring Text(const VARIANT& v) {
    return v.vt == VT_BSTR ? std::wstring(BstrText(v.bstrVal), SysStringLen(v.bstrVal)) : L"<not a string>";
}

// Runs f in a child whose standard output starts afresh and returns what it
// printed: the notice is printed with the wide-character print, which a
// stream the test runner already used for narrow output drops.
template <class F>
std::string StdoutOf(F f) {
    char path[] = "/tmp/json_test_XXXXXX";
    close(mkstemp(path));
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

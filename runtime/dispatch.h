// The dispatch kit: what every script-visible object shares, so that a class
// writes only its members.
//
//   Counted<I, Count>  reference counting for an interface I; no other
//                      interfaces to ask for. Count is ULONG for an object
//                      one thread owns, std::atomic<ULONG> for one that
//                      threads share.
//   Enumerator<Count>  an enumerator that walks forward only (Next).
//   Factory            a module's static class factory.
//   Object<Count>      a late-bound object without type information; the
//                      class writes GetIDsOfNames and Invoke itself.
//   Callable<Count>    an object with no names: every call, by any member
//                      identifier, runs call().
//   Members<T, Count>  an object whose GetIDsOfNames and Invoke come from a
//                      member table, T::members():
//
//     const dispatch::Table<Response>& Response::members() {
//         static const dispatch::Table<Response> table = {
//             dispatch::notice("ARBOR", __LINE__), E_FAIL, L"Arbor",
//             {{L"WriteBlock", DISPID_WRITEBLOCK, &Response::write_block, dispatch::takes(VT_I8)},
//              {L"Write", DISPID_WRITE, &Response::write, dispatch::takes(dispatch::kAny)}}};
//         return table;
//     }
//
// The rules a table applies, the same for every object:
//   - names match without regard to case; a member without a name (the
//     default member, the enumerator) is reached by its identifier only;
//   - an unknown name gets the table's answer: the member-name notice and
//     DISP_E_MEMBERNOTFOUND, or a plain failure code without a notice;
//   - an identifier not in the table fails with the table's code;
//   - a call with fewer arguments than the member takes fails with
//     DISP_E_BADPARAMCOUNT before the handler runs; more are left unread;
//   - an argument of another kind than the member takes fails with the
//     script error "Type mismatch" (13), its source the table's.
//
// A table is built on its first use (a function's static, so objects in
// static storage of other files may use it while the program starts) and
// only read after that, by any thread.
#pragma once

#include <atomic>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "bstr.h"
#include "interfaces.h"
#include "notice.h"
#include "types.h"
#include "variant.h"
#include "variant.h"

namespace dispatch {

template <class I, class Count = ULONG>
class Counted : public I {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
    ULONG AddRef() override { return ++m_refc; }
    ULONG Release() override {
        ULONG n = --m_refc;
        if (n == 0) delete this;
        return n;
    }
    virtual ~Counted() = default;

    Count m_refc{1};
};

template <class Count = ULONG>
class Object : public Counted<IDispatch, Count> {
public:
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
};

// An enumerator: answers for its own interface, and only walks forward.
template <class Count = ULONG>
class Enumerator : public Counted<IEnumVARIANT, Count> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override {
        if (riid != IID_IEnumVARIANT) return E_NOINTERFACE;
        this->AddRef();
        *ppvObject = static_cast<IEnumVARIANT*>(this);
        return S_OK;
    }
    HRESULT Skip(ULONG) override { return E_NOTIMPL; }
    HRESULT Reset() override { return E_NOTIMPL; }
    HRESULT Clone(IEnumVARIANT**) override { return E_NOTIMPL; }
};

// An enumerator over a list of values taken when For Each began: hands out
// a copy of each, in order.
class ValueEnumerator : public Enumerator<> {
public:
    explicit ValueEnumerator(std::vector<_variant_t> values) : m_values(std::move(values)) {}
    HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override;

private:
    std::vector<_variant_t> m_values;
    size_t m_i = 0;
};

// The same over texts.
IEnumVARIANT* TextEnumerator(const std::vector<std::wstring>& texts);

// A module's class factory: one static object that every thread may reach,
// so its count changes atomically and reaching zero destroys nothing.
class Factory : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
    ULONG AddRef() override { return ++m_refc; }
    ULONG Release() override { return --m_refc; }
    HRESULT LockServer(BOOL lock) override {
        if (lock) ++m_refc;
        else --m_refc;
        return S_OK;
    }
    virtual ~Factory() = default;

    std::atomic<ULONG> m_refc{1};
};

// One call as a handler sees it.
struct Call {
    DISPID id;
    WORD flags;
    DISPPARAMS* params;
    VARIANT* result;  // null when the caller wants no result
    EXCEPINFO* error;

    UINT count() const { return params ? params->cArgs : 0; }
    bool put() const { return flags & DISPATCH_PROPERTYPUT; }
    // Argument n (1 = the first in script order), a by-reference variant
    // followed once; null when the call passed fewer.
    VARIANT* arg(UINT n) const;
    // The call's result: the value moves into it, or is dropped when the
    // caller wants none. give_object takes over the object's reference.
    void give(_variant_t value) const;
    void give_object(IDispatch* object) const;
    // The same for an enumerator (what For Each asks DISPID_NEWENUM for).
    void give_enumerator(IEnumVARIANT* e) const;
};

// Fails a call with a script error of the object's own: code and
// description go to the caller's error record when it passed one.
HRESULT refuse(EXCEPINFO* error, const wchar_t* source, HRESULT hr, WORD code,
               const wchar_t* text);

template <class Count = ULONG>
class Callable : public Object<Count> {
public:
    virtual HRESULT call(const Call& c) = 0;

    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* error, UINT*) override {
        return call(Call{id, flags, params, result, error});
    }
};

// The kind of an argument a member takes: a variant tag, or any value.
constexpr VARTYPE kAny = 0xFFFF;

// The arguments a member reads: at least `count`, argument n of kind kinds[n-1].
struct Args {
    UINT count = 0;
    VARTYPE kinds[3] = {kAny, kAny, kAny};
};

template <class... K>
constexpr Args takes(K... kinds) {
    static_assert(sizeof...(K) <= 3, "a member reads at most three arguments");
    return Args{sizeof...(K), {static_cast<VARTYPE>(kinds)...}};
}

// What an unknown name gets: a failure code, with or without the notice.
struct Unknown {
    HRESULT hr;
    const char* file;  // the source name in the notice; null: no notice
    int line;
};
constexpr Unknown notice(const char* file, int line) { return {DISP_E_MEMBERNOTFOUND, file, line}; }
constexpr Unknown fail(HRESULT hr) { return {hr, nullptr, 0}; }

template <class T>
struct Member {
    const wchar_t* name;  // null: reached by identifier only
    DISPID id;
    HRESULT (T::*handler)(const Call&);
    Args args;
};

template <class T>
struct Table {
    Unknown unknown_name;
    HRESULT unknown_id;     // for an identifier not in the table
    const wchar_t* source;  // the source of "Type mismatch"
    std::vector<Member<T>> members;
};

// Checks a call's arguments against what a member takes.
HRESULT check_args(const Args& args, const Call& c, const wchar_t* source);

template <class T, class Count = ULONG>
class Members : public Object<Count> {
public:
    // Only the first name is resolved, as every object of the system does.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID,
                          DISPID* rgDispId) override {
        const Table<T>& t = T::members();
        const wchar_t* name = cNames && rgszNames && rgszNames[0] ? rgszNames[0] : L"";
        for (const Member<T>& m : t.members)
            if (m.name && wcscasecmp(name, m.name) == 0) return *rgDispId = m.id, S_OK;
        if (t.unknown_name.file)
            ImplementHere("GetIDsOfNames", t.unknown_name.file, t.unknown_name.line, name);
        return t.unknown_name.hr;
    }

    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* error, UINT*) override {
        const Table<T>& t = T::members();
        const Call c{id, flags, params, result, error};
        for (const Member<T>& m : t.members) {
            if (m.id != id) continue;
            HRESULT hr = check_args(m.args, c, t.source);
            return FAILED(hr) ? hr : (static_cast<T*>(this)->*m.handler)(c);
        }
        return t.unknown_id;
    }
};

}  // namespace dispatch

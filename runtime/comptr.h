// The owning interface pointer. It holds one reference on m_p and releases it
// when destroyed. _com_IIID ties an interface type to its identifier.
#pragma once

#include <cstddef>

#include "variant.h"

template <typename I, const IID* piid>
struct _com_IIID {
    typedef I Interface;
    static const IID* sIID() { return piid; }
};

template <typename IIID>
class _com_ptr_t {
public:
    typedef typename IIID::Interface Interface;
    Interface* m_p = nullptr;

    _com_ptr_t() = default;
    _com_ptr_t(std::nullptr_t) {}
    _com_ptr_t(Interface* p, bool addref) : m_p(p) {
        if (addref && m_p) m_p->AddRef();
    }
    _com_ptr_t(const _com_ptr_t& o) : m_p(o.m_p) {
        if (m_p) m_p->AddRef();
    }
    _com_ptr_t(_com_ptr_t&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }

    // Queries the object held by an unknown or dispatch value for this
    // interface; stays null for any other tag, a null object or a failed query.
    explicit _com_ptr_t(const _variant_t& v) {
        IUnknown* unk = nullptr;
        if (v.vt == VT_UNKNOWN)
            unk = v.punkVal;
        else if (v.vt == VT_DISPATCH)
            unk = v.pdispVal;
        if (!unk) return;
        if (v.vt == VT_DISPATCH && *IIID::sIID() == IID_IDispatch) {
            v.pdispVal->AddRef();
            m_p = reinterpret_cast<Interface*>(v.pdispVal);
            return;
        }
        void* p = nullptr;
        if (unk->QueryInterface(*IIID::sIID(), &p) >= 0) m_p = static_cast<Interface*>(p);
    }

    ~_com_ptr_t() {
        if (m_p) m_p->Release();
    }

    _com_ptr_t& operator=(Interface* p) {
        if (p != m_p) {
            if (p) p->AddRef();
            if (m_p) m_p->Release();
            m_p = p;
        }
        return *this;
    }
    _com_ptr_t& operator=(const _com_ptr_t& o) { return *this = o.m_p; }
    _com_ptr_t& operator=(_com_ptr_t&& o) noexcept {
        if (this != &o) {
            if (m_p) m_p->Release();
            m_p = o.m_p;
            o.m_p = nullptr;
        }
        return *this;
    }

    // Takes p without AddRef, releasing the old pointer.
    void Attach(Interface* p) {
        if (m_p) m_p->Release();
        m_p = p;
    }
    // Hands out the pointer and its reference; becomes null.
    Interface* Detach() {
        Interface* p = m_p;
        m_p = nullptr;
        return p;
    }

    operator Interface*() const { return m_p; }
    Interface* operator->() const { return m_p; }
    Interface& operator*() const { return *m_p; }
};

typedef _com_ptr_t<_com_IIID<IDispatch, &IID_IDispatch>> _disp_ptr_t;
typedef _com_ptr_t<_com_IIID<IClassFactory, &IID_IClassFactory>> _cf_ptr_t;
typedef _com_ptr_t<_com_IIID<IEnumVARIANT, &IID_IEnumVARIANT>> _enum_ptr_t;

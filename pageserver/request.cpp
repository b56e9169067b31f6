// Request: what a script page sees of its request. Each of QueryString,
// Form, Cookies and ServerVariables is a collection of names; a name gives
// an object of its values whose default value is the values joined with
// ", " (Empty when the name was not given), with Count and (i) from 1.
// A collection without a name gives the raw text (QueryString, Form,
// Cookies), and For Each walks its names.
#include <cwchar>
#include <vector>

#include "arbor.h"

namespace {

using request_data::Pairs;

enum : DISPID { DISPID_COUNT = 1, DISPID_KEY = 2 };

const HRESULT HR_SUBSCRIPT = static_cast<HRESULT>(0x800A0009u);

// A text holding NULs is still a whole text to the script.
_variant_t text_value(const std::wstring& text) {
    _variant_t v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return v;
}

// Reads argument n as a 1-based position into a list of size n; false (and
// the script error) when it is out of range.
HRESULT position(const dispatch::Call& c, size_t size, size_t* at) {
    _variant_t index;
    HRESULT hr = VariantChangeType(&index, c.arg(1), 0, VT_I8);
    if (FAILED(hr)) return hr;
    if (index.llVal < 1 || static_cast<unsigned long long>(index.llVal) > size)
        return refuse(c.error, HR_SUBSCRIPT, 9, L"Subscript out of range");
    *at = static_cast<size_t>(index.llVal - 1);
    return S_OK;
}

bool is_number(const VARIANT* v) {
    switch (v->vt) {
    case VT_I1: case VT_I2: case VT_I4: case VT_I8:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8:
    case VT_R4: case VT_R8:
        return true;
    default:
        return false;
    }
}

}  // namespace

// The values one name was given. Its own copy of them, so it may outlive
// the request's collections.
class RequestValues : public dispatch::Members<RequestValues> {
public:
    explicit RequestValues(const Pairs::Entry* entry) {
        if (entry) m_values = entry->values;
    }
    static const dispatch::Table<RequestValues>& members() {
        static const dispatch::Table<RequestValues> table = {
            dispatch::notice("ARBOR", __LINE__), DISP_E_MEMBERNOTFOUND, L"Arbor",
            {{L"Item", DISPID_VALUE, &RequestValues::item, {}},
             {L"Count", DISPID_COUNT, &RequestValues::count, {}},
             {nullptr, DISPID_NEWENUM, &RequestValues::enumerate, {}}}};
        return table;
    }
    // No index: the values joined (Empty when there are none); (i): value i.
    HRESULT item(const dispatch::Call& c) {
        if (c.count() == 0) {
            c.give(text(m_values.empty() ? nullptr : &m_values));
            return S_OK;
        }
        size_t at;
        HRESULT hr = position(c, m_values.size(), &at);
        if (FAILED(hr)) return hr;
        c.give(text_value(m_values[at]));
        return S_OK;
    }
    HRESULT count(const dispatch::Call& c) {
        c.give(_variant_t(static_cast<long long>(m_values.size())));
        return S_OK;
    }
    HRESULT enumerate(const dispatch::Call& c) {
        c.give_enumerator(dispatch::TextEnumerator(m_values));
        return S_OK;
    }

    static _variant_t text(const std::vector<std::wstring>* values) {
        return values ? text_value(request_data::joined(*values)) : _variant_t();
    }

    std::vector<std::wstring> m_values;
};

// One collection of the request: Item (the default), Count, Key(i) and the
// names for For Each. It holds a reference to the Request whose data it
// reads.
class RequestCollection : public dispatch::Members<RequestCollection> {
public:
    RequestCollection(Request* owner, const Pairs& pairs, bool has_raw)
        : m_owner(owner), m_pairs(pairs), m_has_raw(has_raw) {
        m_owner->AddRef();
    }
    ~RequestCollection() override { m_owner->Release(); }
    static const dispatch::Table<RequestCollection>& members() {
        static const dispatch::Table<RequestCollection> table = {
            dispatch::notice("ARBOR", __LINE__), DISP_E_MEMBERNOTFOUND, L"Arbor",
            {{L"Item", DISPID_VALUE, &RequestCollection::item, {}},
             {L"Count", DISPID_COUNT, &RequestCollection::count, {}},
             {L"Key", DISPID_KEY, &RequestCollection::key, dispatch::takes(dispatch::kAny)},
             {nullptr, DISPID_NEWENUM, &RequestCollection::enumerate, {}}}};
        return table;
    }
    // No name: the raw text; a name (or a position from 1): its values.
    HRESULT item(const dispatch::Call& c) {
        if (c.count() == 0) {
            c.give(m_has_raw ? text_value(m_pairs.raw) : _variant_t());
            return S_OK;
        }
        const Pairs::Entry* entry = nullptr;
        HRESULT hr = find(c, &entry);
        if (FAILED(hr)) return hr;
        c.give_object(new RequestValues(entry));
        return S_OK;
    }
    HRESULT count(const dispatch::Call& c) {
        c.give(_variant_t(static_cast<long long>(m_pairs.entries().size())));
        return S_OK;
    }
    HRESULT key(const dispatch::Call& c) {
        size_t at;
        HRESULT hr = position(c, m_pairs.entries().size(), &at);
        if (FAILED(hr)) return hr;
        c.give(text_value(m_pairs.entries()[at].name));
        return S_OK;
    }
    HRESULT enumerate(const dispatch::Call& c) {
        std::vector<std::wstring> names;
        for (const Pairs::Entry& e : m_pairs.entries()) names.push_back(e.name);
        c.give_enumerator(dispatch::TextEnumerator(names));
        return S_OK;
    }

    // The entry argument 1 names: by name, or by position when a number.
    HRESULT find(const dispatch::Call& c, const Pairs::Entry** entry) const {
        if (is_number(c.arg(1))) {
            size_t at;
            HRESULT hr = position(c, m_pairs.entries().size(), &at);
            if (FAILED(hr)) return hr;
            *entry = &m_pairs.entries()[at];
            return S_OK;
        }
        _variant_t name;
        HRESULT hr = VariantChangeType(&name, c.arg(1), 0, VT_BSTR);
        if (FAILED(hr)) return hr;
        *entry = m_pairs.find(std::wstring(name.bstrVal ? name.bstrVal : L"",
                                           name.bstrVal ? SysStringLen(name.bstrVal) : 0));
        return S_OK;
    }

private:
    Request* m_owner;
    const Pairs& m_pairs;
    bool m_has_raw;
};

bool request_value_text(const VARIANT& v, _variant_t& text) {
    const VARIANT* p = v.vt == (VT_BYREF | VT_VARIANT) ? v.pvarVal : &v;
    if (!p || p->vt != VT_DISPATCH || !p->pdispVal) return false;
    auto* values = dynamic_cast<RequestValues*>(p->pdispVal);
    if (!values) return false;
    text = RequestValues::text(values->m_values.empty() ? nullptr : &values->m_values);
    return true;
}

// ---- Request -----------------------------------------------------------------

const dispatch::Table<Request>& Request::members() {
    static const dispatch::Table<Request> table = {
        dispatch::notice("ARBOR", __LINE__), DISP_E_MEMBERNOTFOUND, L"Arbor",
        {{L"QueryString", DISPID_QUERYSTRING, &Request::query_string, {}},
         {L"Form", DISPID_FORM, &Request::form, {}},
         {L"Cookies", DISPID_COOKIES, &Request::cookies, {}},
         {L"ServerVariables", DISPID_SERVERVARIABLES, &Request::server_variables, {}},
         {L"TotalBytes", DISPID_TOTALBYTES, &Request::total_bytes, {}},
         {L"Item", DISPID_VALUE, &Request::value, dispatch::takes(dispatch::kAny)}}};
    return table;
}

namespace {

// A collection without arguments; with them, its item at once.
HRESULT give_collection(Request* owner, const dispatch::Call& c, const Pairs& pairs, bool has_raw) {
    RequestCollection* collection = new RequestCollection(owner, pairs, has_raw);
    if (c.count() == 0) {
        c.give_object(collection);
        return S_OK;
    }
    HRESULT hr = collection->item(c);
    collection->Release();
    return hr;
}

}  // namespace

HRESULT Request::query_string(const dispatch::Call& c) {
    return give_collection(this, c, m_data.query, true);
}

HRESULT Request::form(const dispatch::Call& c) { return give_collection(this, c, m_data.form, true); }

HRESULT Request::cookies(const dispatch::Call& c) {
    return give_collection(this, c, m_data.cookies, true);
}

HRESULT Request::server_variables(const dispatch::Call& c) {
    return give_collection(this, c, m_data.variables, false);
}

HRESULT Request::total_bytes(const dispatch::Call& c) {
    c.give(_variant_t(static_cast<long long>(m_data.total_bytes)));
    return S_OK;
}

HRESULT Request::value(const dispatch::Call& c) {
    _variant_t name;
    HRESULT hr = VariantChangeType(&name, c.arg(1), 0, VT_BSTR);
    if (FAILED(hr)) return hr;
    std::wstring text(name.bstrVal ? name.bstrVal : L"", name.bstrVal ? SysStringLen(name.bstrVal) : 0);
    const Pairs::Entry* entry = nullptr;
    for (const Pairs* pairs : {&m_data.query, &m_data.form, &m_data.cookies, &m_data.variables})
        if ((entry = pairs->find(text))) break;
    c.give_object(new RequestValues(entry));
    return S_OK;
}

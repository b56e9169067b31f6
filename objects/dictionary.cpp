// Wisp.Dictionary: items reached by key, found by hashing, walked in the
// order their keys were added.
//
// What makes two keys the same:
//   - numbers of any kind are equal by value (1, 1.0 and CByte(1) are one
//     key); a Boolean, a date, a text, Empty and Null are each their own
//     kind, so 1 and "1" are two keys, and so are True and -1;
//   - texts compare exactly (CompareMode 0) or without regard to letter
//     case (CompareMode 1, or any larger number);
//   - an object is its own key: the same object, never an equal one;
//   - an array cannot be a key (Type mismatch).
#include <cwctype>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>

#include "wispobjects.h"

namespace {

enum : DISPID {
    DISPID_ADD = 1,
    DISPID_EXISTS,
    DISPID_KEY,
    DISPID_ITEMS,
    DISPID_KEYS,
    DISPID_REMOVE,
    DISPID_REMOVEALL,
    DISPID_COUNT,
    DISPID_COMPAREMODE,
};

const wchar_t kSource[] = L"Dictionary";

// A key as it is compared: its kind and the one part of it that counts.
struct Hashed {
    enum Kind { EMPTY, NUL, NUMBER, BOOLEAN, DATE, TEXT, OBJECT } kind = EMPTY;
    double number = 0;
    std::wstring text;  // folded when texts compare without regard to case
    const void* object = nullptr;

    bool operator==(const Hashed& o) const {
        if (kind != o.kind) return false;
        switch (kind) {
            case NUMBER: case BOOLEAN: case DATE: return number == o.number;
            case TEXT: return text == o.text;
            case OBJECT: return object == o.object;
            default: return true;
        }
    }
};

struct HashOf {
    size_t operator()(const Hashed& h) const {
        size_t seed = static_cast<size_t>(h.kind) * 0x9E3779B97F4A7C15ull;
        switch (h.kind) {
            // 0.0 and -0.0 are equal and must hash alike.
            case Hashed::NUMBER: case Hashed::BOOLEAN: case Hashed::DATE:
                return seed ^ std::hash<double>()(h.number == 0 ? 0.0 : h.number);
            case Hashed::TEXT: return seed ^ std::hash<std::wstring>()(h.text);
            case Hashed::OBJECT: return seed ^ std::hash<const void*>()(h.object);
            default: return seed;
        }
    }
};

struct Entry {
    _variant_t key, item;
};

class Dictionary : public Guarded<Dictionary> {
public:
    static const dispatch::Table<Dictionary>& members();

private:
    using Order = std::list<Entry>;

    // The comparable form of a key; false (with the error given) for a
    // value that cannot be a key.
    bool hashed(const dispatch::Call& c, const VARIANT* key, Hashed* out, HRESULT* hr) const;
    // Where a key's entry is, or m_order.end().
    Order::iterator find(const Hashed& h);
    Order::iterator insert(const Hashed& h, const VARIANT* key, const VARIANT* item);

    HRESULT item(const dispatch::Call& c);
    HRESULT add(const dispatch::Call& c);
    HRESULT exists(const dispatch::Call& c);
    HRESULT key(const dispatch::Call& c);
    HRESULT items(const dispatch::Call& c);
    HRESULT keys(const dispatch::Call& c);
    HRESULT remove(const dispatch::Call& c);
    HRESULT remove_all(const dispatch::Call& c);
    HRESULT count(const dispatch::Call& c);
    HRESULT compare_mode(const dispatch::Call& c);
    HRESULT enumerate(const dispatch::Call& c);
    HRESULT array_of(const dispatch::Call& c, bool keys);

    Order m_order;
    std::unordered_map<Hashed, Order::iterator, HashOf> m_index;
    long long m_mode = 0;  // 0 binary, otherwise text
};

HRESULT not_found(const dispatch::Call& c) { return ScriptError(c, kSource, 32811, L"Element not found"); }

HRESULT taken(const dispatch::Call& c) {
    return ScriptError(c, kSource, 457, L"This key is already associated with an element of this collection");
}

}  // namespace

const dispatch::Table<Dictionary>& Dictionary::members() {
    using dispatch::kAny;
    using dispatch::takes;
    static const dispatch::Table<Dictionary> table = {
        dispatch::notice(SourceBaseName(__FILE__), __LINE__), DISP_E_MEMBERNOTFOUND, kSource,
        {{L"Item", DISPID_VALUE, &Dictionary::item, takes(kAny)},
         {L"Add", DISPID_ADD, &Dictionary::add, takes(kAny, kAny)},
         {L"Exists", DISPID_EXISTS, &Dictionary::exists, takes(kAny)},
         {L"Key", DISPID_KEY, &Dictionary::key, takes(kAny)},
         {L"Items", DISPID_ITEMS, &Dictionary::items, {}},
         {L"Keys", DISPID_KEYS, &Dictionary::keys, {}},
         {L"Remove", DISPID_REMOVE, &Dictionary::remove, takes(kAny)},
         {L"RemoveAll", DISPID_REMOVEALL, &Dictionary::remove_all, {}},
         {L"Count", DISPID_COUNT, &Dictionary::count, {}},
         {L"CompareMode", DISPID_COMPAREMODE, &Dictionary::compare_mode, {}},
         {nullptr, DISPID_NEWENUM, &Dictionary::enumerate, {}}}};
    return table;
}

IDispatch* NewDictionary() { return new Dictionary(); }

bool Dictionary::hashed(const dispatch::Call& c, const VARIANT* key, Hashed* out, HRESULT* hr) const {
    switch (key->vt) {
        case VT_EMPTY: out->kind = Hashed::EMPTY; return true;
        case VT_NULL: out->kind = Hashed::NUL; return true;
        case VT_BOOL:
            out->kind = Hashed::BOOLEAN;
            out->number = key->boolVal ? 1 : 0;
            return true;
        case VT_DATE:
            out->kind = Hashed::DATE;
            out->number = key->date;
            return true;
        case VT_BSTR: {
            out->kind = Hashed::TEXT;
            out->text.assign(key->bstrVal ? key->bstrVal : L"", key->bstrVal ? SysStringLen(key->bstrVal) : 0);
            if (m_mode != 0)
                for (wchar_t& ch : out->text) ch = static_cast<wchar_t>(towlower(static_cast<wint_t>(ch)));
            return true;
        }
        case VT_DISPATCH: case VT_UNKNOWN:
            out->kind = Hashed::OBJECT;
            out->object = key->punkVal;
            return true;
        default: break;
    }
    _variant_t number;
    if (!(key->vt & VT_ARRAY) && SUCCEEDED(VariantChangeType(&number, key, 0, VT_R8))) {
        out->kind = Hashed::NUMBER;
        out->number = number.dblVal;
        return true;
    }
    *hr = dispatch::refuse(c.error, kSource, DISP_E_TYPEMISMATCH, 13, L"Type mismatch");
    return false;
}

Dictionary::Order::iterator Dictionary::find(const Hashed& h) {
    auto at = m_index.find(h);
    return at == m_index.end() ? m_order.end() : at->second;
}

Dictionary::Order::iterator Dictionary::insert(const Hashed& h, const VARIANT* key, const VARIANT* item) {
    Entry e;
    e.key = *key;
    if (item) e.item = *item;
    auto at = m_order.insert(m_order.end(), std::move(e));
    m_index.emplace(h, at);
    return at;
}

// Item(key) reads (a key not there is added with Empty); Item(key) = value
// writes (a key not there is added with the value).
HRESULT Dictionary::item(const dispatch::Call& c) {
    Hashed h;
    HRESULT hr = S_OK;
    if (!hashed(c, c.arg(1), &h, &hr)) return hr;
    auto at = find(h);
    if (c.put()) {
        const VARIANT* value = c.arg(2);
        if (!value) return DISP_E_BADPARAMCOUNT;
        if (at == m_order.end()) insert(h, c.arg(1), value);
        else at->item = *value;
        return S_OK;
    }
    if (at == m_order.end()) at = insert(h, c.arg(1), nullptr);
    c.give(at->item);
    return S_OK;
}

HRESULT Dictionary::add(const dispatch::Call& c) {
    Hashed h;
    HRESULT hr = S_OK;
    if (!hashed(c, c.arg(1), &h, &hr)) return hr;
    if (find(h) != m_order.end()) return taken(c);
    insert(h, c.arg(1), c.arg(2));
    return S_OK;
}

HRESULT Dictionary::exists(const dispatch::Call& c) {
    Hashed h;
    HRESULT hr = S_OK;
    if (!hashed(c, c.arg(1), &h, &hr)) return hr;
    c.give(_variant_t(find(h) != m_order.end()));
    return S_OK;
}

// Key(old) = new: the entry keeps its place and its item. Only written.
HRESULT Dictionary::key(const dispatch::Call& c) {
    if (!c.put())
        return ScriptError(c, kSource, 5, L"Invalid procedure call or argument");
    const VARIANT* now = c.arg(2);
    if (!now) return DISP_E_BADPARAMCOUNT;
    Hashed old_h, new_h;
    HRESULT hr = S_OK;
    if (!hashed(c, c.arg(1), &old_h, &hr) || !hashed(c, now, &new_h, &hr)) return hr;
    auto at = find(old_h);
    if (at == m_order.end()) return not_found(c);
    if (old_h == new_h) {
        at->key = *now;
        return S_OK;
    }
    if (find(new_h) != m_order.end()) return taken(c);
    m_index.erase(old_h);
    at->key = *now;
    m_index.emplace(new_h, at);
    return S_OK;
}

HRESULT Dictionary::array_of(const dispatch::Call& c, bool keys) {
    SAFEARRAYBOUND bound = {static_cast<ULONG>(m_order.size()), 0};
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
    if (!array) return E_OUTOFMEMORY;
    VARIANT* data = nullptr;
    SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
    for (const Entry& e : m_order) VariantCopy(data++, keys ? &e.key : &e.item);
    SafeArrayUnaccessData(array);
    if (!c.result) {
        SafeArrayDestroy(array);
        return S_OK;
    }
    c.result->vt = VT_ARRAY | VT_VARIANT;
    c.result->parray = array;
    return S_OK;
}

HRESULT Dictionary::items(const dispatch::Call& c) { return array_of(c, false); }
HRESULT Dictionary::keys(const dispatch::Call& c) { return array_of(c, true); }

HRESULT Dictionary::remove(const dispatch::Call& c) {
    Hashed h;
    HRESULT hr = S_OK;
    if (!hashed(c, c.arg(1), &h, &hr)) return hr;
    auto at = m_index.find(h);
    if (at == m_index.end()) return not_found(c);
    m_order.erase(at->second);
    m_index.erase(at);
    return S_OK;
}

HRESULT Dictionary::remove_all(const dispatch::Call&) {
    m_index.clear();
    m_order.clear();
    return S_OK;
}

HRESULT Dictionary::count(const dispatch::Call& c) {
    c.give(_variant_t(static_cast<long long>(m_order.size())));
    return S_OK;
}

// Read at any time; written only while the dictionary is empty, since the
// keys already there were hashed the other way.
HRESULT Dictionary::compare_mode(const dispatch::Call& c) {
    if (!c.put()) {
        c.give(_variant_t(m_mode));
        return S_OK;
    }
    _variant_t mode;
    const VARIANT* value = c.arg(1);
    if (!value) return DISP_E_BADPARAMCOUNT;
    HRESULT hr = VariantChangeType(&mode, value, 0, VT_I8);
    if (FAILED(hr)) return dispatch::refuse(c.error, kSource, DISP_E_TYPEMISMATCH, 13, L"Type mismatch");
    if (mode.llVal < 0 || !m_order.empty())
        return ScriptError(c, kSource, 5, L"Invalid procedure call or argument");
    m_mode = mode.llVal;
    return S_OK;
}

HRESULT Dictionary::enumerate(const dispatch::Call& c) {
    std::vector<_variant_t> keys;
    keys.reserve(m_order.size());
    for (const Entry& e : m_order) keys.push_back(e.key);
    c.give_enumerator(new dispatch::ValueEnumerator(std::move(keys)));
    return S_OK;
}

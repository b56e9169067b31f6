// What Execute hands out: a Matches collection of Match objects, each with
// its SubMatches collection. All three are read-only snapshots: they hold
// copies of the texts, so they outlive the RegExp and the text searched.
//
//   Matches     Count, Item(i) (the default member), For Each
//   Match       Value (the default member), FirstIndex (0-based, in
//               characters), Length, SubMatches
//   SubMatches  Count, Item(i) (the default member), For Each; a group that
//               took no part in the match is Empty
// Items are counted from 0; an index outside the collection fails with
// "Invalid procedure call or argument" (5).
#include "regexp.h"

namespace regexp {

namespace {

enum : DISPID {
    DISPID_COUNT = 1,
    DISPID_FIRSTINDEX,
    DISPID_LENGTH,
    DISPID_SUBMATCHES,
};

// What Matches and SubMatches share: a fixed list of values.
template <class T>
class List : public dispatch::Members<T> {
public:
    explicit List(std::vector<_variant_t> items) : m_items(std::move(items)) {}

    static const dispatch::Table<T>& members() {
        using dispatch::kAny;
        using dispatch::takes;
        static const dispatch::Table<T> table = {
            dispatch::notice(SourceBaseName(__FILE__), __LINE__), DISP_E_MEMBERNOTFOUND, T::kName,
            {{L"Item", DISPID_VALUE, &T::item, takes(kAny)},
             {L"Count", DISPID_COUNT, &T::count, {}},
             {nullptr, DISPID_NEWENUM, &T::enumerate, {}}}};
        return table;
    }

    HRESULT item(const dispatch::Call& c) {
        if (c.put()) return DISP_E_MEMBERNOTFOUND;
        _variant_t index;
        const VARIANT* v = c.arg(1);
        if (v->vt == VT_NULL || (v->vt & VT_ARRAY) || FAILED(VariantChangeType(&index, v, 0, VT_I8)))
            return dispatch::refuse(c.error, T::kName, DISP_E_TYPEMISMATCH, 13, L"Type mismatch");
        if (index.llVal < 0 || static_cast<unsigned long long>(index.llVal) >= m_items.size())
            return ScriptError(c, T::kName, 5, L"Invalid procedure call or argument");
        c.give(m_items[static_cast<size_t>(index.llVal)]);
        return S_OK;
    }

    HRESULT count(const dispatch::Call& c) {
        if (c.put()) return DISP_E_MEMBERNOTFOUND;
        c.give(_variant_t(static_cast<long long>(m_items.size())));
        return S_OK;
    }

    HRESULT enumerate(const dispatch::Call& c) {
        c.give_enumerator(new dispatch::ValueEnumerator(m_items));
        return S_OK;
    }

private:
    std::vector<_variant_t> m_items;
};

class SubMatches : public List<SubMatches> {
public:
    using List::List;
    static constexpr const wchar_t* kName = L"SubMatches";
};

class Matches : public List<Matches> {
public:
    using List::List;
    static constexpr const wchar_t* kName = L"Matches";
};

class Match : public dispatch::Members<Match> {
public:
    Match(const std::wstring& subject, const Found& f)
        : m_value(subject.substr(f.begin, f.end - f.begin)), m_first(f.begin) {
        for (const auto& g : f.groups) {
            if (g.first == Found::kUnset) m_groups.emplace_back();
            else m_groups.push_back(Text(subject.substr(g.first, g.second - g.first)));
        }
    }

    static const dispatch::Table<Match>& members() {
        static const dispatch::Table<Match> table = {
            dispatch::notice(SourceBaseName(__FILE__), __LINE__), DISP_E_MEMBERNOTFOUND, L"Match",
            {{L"Value", DISPID_VALUE, &Match::value, {}},
             {L"FirstIndex", DISPID_FIRSTINDEX, &Match::first_index, {}},
             {L"Length", DISPID_LENGTH, &Match::length, {}},
             {L"SubMatches", DISPID_SUBMATCHES, &Match::sub_matches, {}}}};
        return table;
    }

private:
    HRESULT value(const dispatch::Call& c) {
        if (c.put()) return DISP_E_MEMBERNOTFOUND;
        c.give(Text(m_value));
        return S_OK;
    }
    HRESULT first_index(const dispatch::Call& c) {
        if (c.put()) return DISP_E_MEMBERNOTFOUND;
        c.give(_variant_t(static_cast<long long>(m_first)));
        return S_OK;
    }
    HRESULT length(const dispatch::Call& c) {
        if (c.put()) return DISP_E_MEMBERNOTFOUND;
        c.give(_variant_t(static_cast<long long>(m_value.size())));
        return S_OK;
    }
    // SubMatches(i) reads one group at once.
    HRESULT sub_matches(const dispatch::Call& c) {
        if (c.put()) return DISP_E_MEMBERNOTFOUND;
        SubMatches* groups = new SubMatches(m_groups);
        if (c.count() == 0) {
            c.give_object(groups);
            return S_OK;
        }
        HRESULT hr = groups->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, c.params,
                                    c.result, c.error, nullptr);
        groups->Release();
        return hr;
    }

    std::wstring m_value;
    size_t m_first;
    std::vector<_variant_t> m_groups;
};

}  // namespace

IDispatch* NewMatches(const std::wstring& subject, const std::vector<Found>& found) {
    std::vector<_variant_t> items;
    items.reserve(found.size());
    for (const Found& f : found) {
        _variant_t m;
        m.vt = VT_DISPATCH;
        m.pdispVal = new Match(subject, f);  // the reference made with it moves in
        items.push_back(std::move(m));
    }
    return new Matches(std::move(items));
}

}  // namespace regexp

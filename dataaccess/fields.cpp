// A record set's Fields collection and its Field objects. Both hold a
// reference to the record set: a field read later gives the value of the
// record set's row at that time.
#include "ledger.h"

namespace {

// For Each over Fields: a Field object for each column, in order.
class FieldEnum : public dispatch::Enumerator<> {
public:
    explicit FieldEnum(Recordset* rs) : m_rs(rs) { m_rs->AddRef(); }
    ~FieldEnum() override { m_rs->Release(); }
    HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override {
        ULONG n = 0;
        for (; n < celt && m_i < m_rs->column_count(); ++n, ++m_i) {
            rgVar[n].vt = VT_DISPATCH;
            rgVar[n].pdispVal = new Field(m_rs, m_i);
        }
        if (pCeltFetched) *pCeltFetched = n;
        return n == celt ? S_OK : S_FALSE;
    }

private:
    Recordset* m_rs;
    size_t m_i = 0;
};

}  // namespace

// ---- Fields ----

const dispatch::Table<Fields>& Fields::members() {
    using dispatch::kAny;
    using dispatch::takes;
    static const dispatch::Table<Fields> table = {
        dispatch::notice("ledger", __LINE__), DISP_E_MEMBERNOTFOUND, L"ledger",
        {{L"Item", DISPID_VALUE, &Fields::item, takes(kAny)},
         {L"Count", DISPID_COUNT, &Fields::count, {}},
         {nullptr, DISPID_NEWENUM, &Fields::enumerate, {}}}};
    return table;
}

Fields::Fields(Recordset* rs) : m_rs(rs) { m_rs->AddRef(); }
Fields::~Fields() { m_rs->Release(); }

HRESULT Fields::count(const dispatch::Call& c) {
    HRESULT hr = m_rs->check_open(c);
    if (SUCCEEDED(hr)) c.give(_variant_t(static_cast<long long>(m_rs->column_count())));
    return hr;
}

HRESULT Fields::item(const dispatch::Call& c) {
    HRESULT hr = m_rs->check_open(c);
    size_t column = 0;
    if (SUCCEEDED(hr)) hr = m_rs->find_column(c, c.arg(1), &column);
    if (SUCCEEDED(hr)) c.give_object(new Field(m_rs, column));
    return hr;
}

HRESULT Fields::enumerate(const dispatch::Call& c) {
    HRESULT hr = m_rs->check_open(c);
    if (FAILED(hr)) return hr;
    IEnumVARIANT* e = new FieldEnum(m_rs);
    if (!c.result) {
        e->Release();
        return S_OK;
    }
    c.result->vt = VT_UNKNOWN;
    c.result->punkVal = e;
    return S_OK;
}

// ---- Field ----

const dispatch::Table<Field>& Field::members() {
    static const dispatch::Table<Field> table = {
        dispatch::notice("ledger", __LINE__), DISP_E_MEMBERNOTFOUND, L"ledger",
        {{L"Value", DISPID_VALUE, &Field::value, {}},
         {L"Name", DISPID_NAME, &Field::name, {}}}};
    return table;
}

Field::Field(Recordset* rs, size_t column) : m_rs(rs), m_column(column) { m_rs->AddRef(); }
Field::~Field() { m_rs->Release(); }

HRESULT Field::name(const dispatch::Call& c) {
    HRESULT hr = m_rs->check_open(c);
    if (SUCCEEDED(hr)) c.give(_variant_t(m_rs->column_name(m_column).c_str()));
    return hr;
}

HRESULT Field::value(const dispatch::Call& c) { return m_rs->give_value(c, m_column); }

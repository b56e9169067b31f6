// Recordset: the rows of one statement, walked with a current row.
#include <cwchar>
#include <new>

#include "ledger.h"

const dispatch::Table<Recordset>& Recordset::members() {
    using dispatch::kAny;
    using dispatch::takes;
    // The unnamed entry at DISPID_VALUE takes any argument, so rs("name") and rs(0) reach value.
    static const dispatch::Table<Recordset> table = {
        dispatch::notice("ledger", __LINE__), DISP_E_MEMBERNOTFOUND, L"ledger",
        {{L"EOF", DISPID_EOF, &Recordset::eof, {}},
         {L"BOF", DISPID_BOF, &Recordset::bof, {}},
         {L"MoveNext", DISPID_MOVENEXT, &Recordset::move_next, {}},
         {L"MoveFirst", DISPID_MOVEFIRST, &Recordset::move_first, {}},
         {L"Fields", DISPID_FIELDS, &Recordset::fields, {}},
         {L"GetRows", DISPID_GETROWS, &Recordset::get_rows, {}},
         {L"Close", DISPID_CLOSE, &Recordset::close, {}},
         {L"RecordCount", DISPID_RECORDCOUNT, &Recordset::record_count, {}},
         {L"RecordsAffected", DISPID_RECORDSAFFECTED, &Recordset::records_affected, {}},
         {nullptr, DISPID_VALUE, &Recordset::value, takes(kAny)}}};
    return table;
}

HRESULT Recordset::check_open(const dispatch::Call& c) {
    // Members that read rows call this first; after Close m_rows is null, so this check also
    // guards every use of it.
    return m_closed ? LedgerFail(c, kObjectClosed, L"The record set is closed") : S_OK;
}

HRESULT Recordset::find_column(const dispatch::Call& c, const VARIANT* which, size_t* column) {
    if (which->vt == (VT_BYREF | VT_VARIANT)) which = which->pvarVal;
    if (which->vt == VT_BSTR) {
        // By name, without regard to case.
        const wchar_t* name = BstrText(which->bstrVal);
        for (size_t i = 0; i < column_count(); ++i)
            if (wcscasecmp(m_rows->names[i].c_str(), name) == 0) return *column = i, S_OK;
        return LedgerFail(c, kNoSuchField, L"No field named '" + std::wstring(name) + L"'");
    }
    _variant_t n;
    // Anything but a string is read as a position: rs(1.0) gives column 1; a failed conversion
    // returns its HRESULT unchanged.
    HRESULT hr = VariantChangeType(&n, which, 0, VT_I8);
    if (FAILED(hr)) return hr;
    // The negative test comes first, so the unsigned cast cannot bring a negative position into
    // range; with 3 columns both -1 and 3 are refused.
    if (n.llVal < 0 || static_cast<unsigned long long>(n.llVal) >= column_count())
        return LedgerFail(c, kNoSuchField, L"No field at position " + std::to_wstring(n.llVal));
    *column = static_cast<size_t>(n.llVal);
    return S_OK;
}

HRESULT Recordset::give_value(const dispatch::Call& c, size_t column) {
    HRESULT hr = check_open(c);
    if (FAILED(hr)) return hr;
    if (c.put()) return LedgerFail(c, kReadOnly, L"A record set is read-only: change rows with an UPDATE statement");
    // m_at equals row_count once the rows run out: with 2 rows, two MoveNext calls leave m_at at 2
    // and reading a field fails.
    if (m_at >= row_count()) return LedgerFail(c, kNoCurrentRow, L"There is no current row: EOF is True");
    c.give(m_rows->values[m_at][column]);
    return S_OK;
}

// rs("name") and rs(0): the value of that field in the current row.
HRESULT Recordset::value(const dispatch::Call& c) {
    HRESULT hr = check_open(c);
    size_t column = 0;
    if (SUCCEEDED(hr)) hr = find_column(c, c.arg(1), &column);
    return FAILED(hr) ? hr : give_value(c, column);
}

HRESULT Recordset::eof(const dispatch::Call& c) {
    HRESULT hr = check_open(c);
    if (SUCCEEDED(hr)) c.give(_variant_t(m_at >= row_count()));
    return hr;
}

// Before the first row: only a record set without rows is, as the current
// row never moves backwards.
HRESULT Recordset::bof(const dispatch::Call& c) {
    HRESULT hr = check_open(c);
    if (SUCCEEDED(hr)) c.give(_variant_t(row_count() == 0));
    return hr;
}

HRESULT Recordset::move_next(const dispatch::Call& c) {
    HRESULT hr = check_open(c);
    if (FAILED(hr)) return hr;
    // Moving on from EOF is an error rather than doing nothing.
    if (m_at >= row_count()) return LedgerFail(c, kNoCurrentRow, L"MoveNext past the last row: EOF is True");
    ++m_at;
    return S_OK;
}

HRESULT Recordset::move_first(const dispatch::Call& c) {
    HRESULT hr = check_open(c);
    // Going back to the first row always succeeds on an open set, even one with no rows.
    if (SUCCEEDED(hr)) m_at = 0;
    return hr;
}

HRESULT Recordset::fields(const dispatch::Call& c) {
    HRESULT hr = check_open(c);
    if (FAILED(hr)) return hr;
    // With no arguments the new Fields object is handed to the caller; with arguments it is used
    // once and released.
    IDispatch* f = new Fields(this);
    if (c.count() == 0) {
        c.give_object(f);
        return S_OK;
    }
    // rs.Fields(x) is rs.Fields.Item(x).
    hr = f->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, c.params, c.result, c.error, nullptr);
    f->Release();
    return hr;
}

// GetRows([count]): the rows from the current one on (count of them, or all
// when it is missing or negative) as an array a(field, row); the current
// row moves past them.
HRESULT Recordset::get_rows(const dispatch::Call& c) {
    HRESULT hr = check_open(c);
    if (FAILED(hr)) return hr;
    // m_at is only raised while below row_count and never by more than the rows left, so this
    // cannot wrap: 10 rows with m_at at 4 leave 6.
    size_t count = row_count() - m_at;
    if (const VARIANT* a = c.arg(1)) {
        _variant_t n;
        hr = VariantChangeType(&n, a, 0, VT_I8);
        if (FAILED(hr)) return hr;
        // A negative count, or one beyond the rows left, keeps them all: with 6 left, GetRows(2)
        // gives 2 and GetRows(-1) gives 6.
        if (n.llVal >= 0 && static_cast<unsigned long long>(n.llVal) < count) count = static_cast<size_t>(n.llVal);
    }
    const size_t columns = column_count();
    // Dimension 0 runs over the fields and dimension 1 over the rows, both from index 0.
    SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(columns), 0}, {static_cast<ULONG>(count), 0}};
    SAFEARRAY* sa = SafeArrayCreate(VT_VARIANT, 2, bounds);
    if (!sa) return E_OUTOFMEMORY;
    VARIANT* e = static_cast<VARIANT*>(sa->pvData);
    try {
        // The last index varies fastest: a(f, r) lies at f * count + r.
        for (size_t f = 0; f < columns; ++f)
            for (size_t r = 0; r < count; ++r) VariantCopy(&e[f * count + r], &m_rows->values[m_at + r][f]);
    } catch (const std::bad_alloc&) {
        // Destroying the array also clears the elements already copied.
        SafeArrayDestroy(sa);
        return E_OUTOFMEMORY;
    }
    // The current row moves only after every value has been copied, so a failure leaves it where
    // it was.
    m_at += count;
    _variant_t v;
    v.vt = VT_ARRAY | VT_VARIANT;
    v.parray = sa;
    c.give(std::move(v));
    return S_OK;
}

HRESULT Recordset::close(const dispatch::Call&) {
    m_closed = true;
    // Close itself is not checked, so closing twice succeeds; every other member then fails with
    // kObjectClosed.
    m_rows.reset();
    m_at = 0;
    return S_OK;
}

HRESULT Recordset::record_count(const dispatch::Call& c) {
    HRESULT hr = check_open(c);
    if (SUCCEEDED(hr)) c.give(_variant_t(static_cast<long long>(row_count())));
    return hr;
}

HRESULT Recordset::records_affected(const dispatch::Call& c) {
    HRESULT hr = check_open(c);
    // The count the driver reported for the statement; 0 when there are no rows held.
    if (SUCCEEDED(hr)) c.give(_variant_t(m_rows ? m_rows->affected : 0LL));
    return hr;
}

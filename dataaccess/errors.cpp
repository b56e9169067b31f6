// The module's script errors.
#include "errors.h"

HRESULT LedgerFail(const dispatch::Call& c, LedgerError code, const std::wstring& text) {
    return dispatch::refuse(c.error, L"Ledger", static_cast<HRESULT>(0x800A0000u | code), code, text.c_str());
}

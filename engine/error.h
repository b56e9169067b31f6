// The error record: the run's error state read by the host after a failed
// run, and at the same time the script's Err object.
#pragma once
#include "plinth.h"

class Error : public dispatch::Members<Error>, public EXCEPINFO {
public:
    HRESULT m_hr;   // result of the latest late-bound lookup, call or division
    UINT m_an;      // argument-error index passed as puArgErr

    Error();
    ~Error() override;
    void Clear();

    // The Err object's members: Number, Source, Description, Clear, Raise.
    static const dispatch::Table<Error>& members();
    HRESULT number(const dispatch::Call& c);
    HRESULT source(const dispatch::Call& c);
    HRESULT description(const dispatch::Call& c);
    HRESULT clear(const dispatch::Call& c);
    HRESULT raise(const dispatch::Call& c);

private:
    HRESULT text_member(const dispatch::Call& c, BSTR& field);
};

typedef _com_ptr_t<_com_IIID<Error, &IID_NULL>> _err_ptr_t;

// A host object's answer that ends the whole run where it is (the command-line
// host's WScript.Quit): no error handler of the script sees it, the record
// stays as it was, and the run returns this code to the host, which asked for
// the stop and knows the exit status.
constexpr HRESULT E_QUIT = static_cast<HRESULT>(0x8004D001u);

// Writes the script error that the record's failure code m_hr names, when it
// names one: a zero divisor (11 "Div by 0"), a value of the wrong kind
// (13 "Type mismatch"), a number out of range (6 "Overflow"), Null where a
// value is needed (94 "Invalid use of Null"). False, and the record
// untouched, for any other code.
bool NameValueError(Error& e);

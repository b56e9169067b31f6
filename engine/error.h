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

    // The error's number. An exception record holds only 16 bits in wCode,
    // which is what host objects and library functions write; a script's
    // Err.Raise and an error coming back from another script object keep
    // the whole number as given (vbObjectError + 1 stays itself) in
    // m_number, which wins when it is set.
    long long m_number = 0;
    long long number() const { return m_number ? m_number : wCode; }
    void set_number(long long n) {
        m_number = n;
        wCode = 0;
    }
    // The line the error happened on, from 1, when it happened in another
    // script object's code (a method, a property, Class_Initialize, a
    // closure); 0 when it is the line of the word that failed here.
    DWORD m_line = 0;
    // The record e is, when e is an Error's; null for any other record.
    static Error* of(EXCEPINFO* e);
    // A call into another object or script code reports its failure into
    // this record. An error handled earlier must not pass for the callee's
    // own, so the record is emptied for the call (set_aside) and, when the
    // call succeeds, given back as it was (give_back); a failed call keeps
    // what the callee wrote.
    struct Kept {
        WORD code;
        long long number;
        DWORD line;
        BSTR source, description;
    };
    Kept set_aside();
    void give_back(Kept& kept, bool succeeded);
    // The run's result code an unhandled error with this number ends with:
    // the number itself when its 32 bits read as a failure code
    // (vbObjectError + n, or a negative number), else E_FAIL.
    HRESULT result_code() const;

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

// The numbers an error may have: the whole numbers that fit in 32 bits,
// written signed (-1) or unsigned (vbObjectError + 1 = 2147745793).
constexpr long long kErrorNumberMin = -2147483648LL;
constexpr long long kErrorNumberMax = 4294967295LL;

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

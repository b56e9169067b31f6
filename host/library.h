// The built-in library: the object that gives scripts the language's
// constants and functions, and reaches plug-in modules by bare name.
//
// The engine holds one VBScript object as its environment. It asks
// GetIDsOfNames for every name the script does not define: S_FALSE marks a
// constant (the engine fetches its value once, at bind time), S_OK a function
// or a module (invoked at every evaluation). Dispatch identifiers 0 to 137
// index the static table; 138 + k names the k-th module factory this object
// found.
//
// Thread-safety: one object serves one engine run on one thread; the static
// table is read-only once built (before main).
#pragma once

#include <map>
#include <random>
#include <string>
#include <vector>

#include "istring.h"
#include "plinth.h"

// The function entries of the dispatch table, in identifier order from 49.
// Each X(name) is implemented by the member vb##name.
#define VBS_FUNCTIONS(X)                                                                         \
    /* 49-69: object creation, type tests, conversions */                                       \
    X(CreateObject) X(GetObject) X(TypeName) X(VarDump) X(VarType) X(IsArray) X(IsObject)       \
    X(IsEmpty) X(IsNull) X(IsDate) X(IsNumeric) X(CBool) X(CByte) X(CCur) X(CDate) X(CDbl)      \
    X(CInt) X(CLng) X(CLnglng) X(CSng) X(CStr)                                                  \
    /* 70-72: arrays */                                                                          \
    X(LBound) X(UBound) X(Array)                                                                 \
    /* 73-86: random and math */                                                                 \
    X(Randomize) X(Rnd) X(Int) X(Fix) X(Round) X(Sgn) X(Abs) X(Sqr) X(Sin) X(Cos) X(Tan) X(Atn) \
    X(Log) X(Exp)                                                                                \
    /* 87-109: strings, Join, Split, Filter */                                                   \
    X(Len) X(Left) X(Right) X(Mid) X(LCase) X(UCase) X(LTrim) X(RTrim) X(Trim) X(InStr)         \
    X(InStrRev) X(StrComp) X(Replace) X(StrReverse) X(String) X(Space) X(ChrW) X(AscW) X(Oct)   \
    X(Hex) X(Join) X(Split) X(Filter)                                                            \
    /* 110-121: clock and dates */                                                               \
    X(Now) X(Date) X(Time) X(Year) X(Month) X(Day) X(Weekday) X(Hour) X(Minute) X(Second)       \
    X(Timer) X(DateAdd)                                                                          \
    /* 122-131: date arithmetic and formatting */                                                \
    X(DateDiff) X(DatePart) X(DateSerial) X(DateValue) X(TimeSerial) X(TimeValue)               \
    X(FormatCurrency) X(FormatDateTime) X(FormatNumber) X(FormatPercent)                        \
    /* 132-137: character codes, escaped text, month and weekday names */                       \
    X(Chr) X(Asc) X(Escape) X(Unescape) X(MonthName) X(WeekdayName)

#define VBS_INVOKE_PARAMS                                                                  \
    DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,     \
        VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr

class VBScript : public dispatch::Object<> {
public:
    // A handler: a member with the Invoke signature.
    typedef HRESULT (VBScript::*invoke_t)(VBS_INVOKE_PARAMS);

    VBScript();  // count 1, generator seeded with 5489

    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                          DISPID* rgDispId) override;
    HRESULT Invoke(VBS_INVOKE_PARAMS) override;

    // The dispatch table: an entry with a tag other than VT_EMPTY is a
    // constant; a VT_EMPTY entry is a function whose handler is s_handlers
    // at the same index.
    static const std::vector<_variant_t> s_disps;
    static const std::map<istring, size_t> s_disps_ids;  // case-insensitive
    static constexpr size_t s_disps_n = 138;
    static const invoke_t s_handlers[s_disps_n];

    std::mt19937_64 m_rnd;
    double m_rnd_last;           // the last value Rnd handed out
    std::vector<_cf_ptr_t> m_cfs;  // module factories found by name, in order found; released with the object
    // The identifier of the latest CreateObject that failed and the code it
    // failed with, for a host that tells where it looked ("": the latest
    // succeeded, or none was asked for).
    std::wstring m_failed_id;
    HRESULT m_failed_hr = S_OK;

    // Identifier 0, the empty name: the library has no default member.
    HRESULT _(VBS_INVOKE_PARAMS);
#define VBS_DECLARE(name) HRESULT vb##name(VBS_INVOKE_PARAMS);
    VBS_FUNCTIONS(VBS_DECLARE)
#undef VBS_DECLARE

    // One draw of the generator scaled to [0, 1], kept in m_rnd_last.
    void draw();
};

// Defines a handler. Handlers read only their arguments and their result.
#define VBS_HANDLER(name)                                                                      \
    HRESULT VBScript::vb##name(DISPID, REFIID, LCID, WORD, [[maybe_unused]] DISPPARAMS* dp,     \
                               [[maybe_unused]] VARIANT* result, EXCEPINFO*, UINT*)

// Helpers shared by the handlers (library_args.cpp).
namespace vbs {
// The n-th argument in source order (from 1), followed through one
// VT_BYREF|VT_VARIANT reference; a missing one reads as VT_ERROR 0.
const VARIANT* arg(const DISPPARAMS* dp, UINT n);
UINT argc(const DISPPARAMS* dp);
inline bool missing(const VARIANT* v) { return v->vt == VT_ERROR; }
// An optional VT_I8 argument: its value, or dflt when missing. False when it
// is present with another tag.
bool opt_i8(const VARIANT* v, long long dflt, long long* out);
// The argument of a function of fixed arity one, or null when cArgs is not 1.
const VARIANT* only_arg(const DISPPARAMS* dp);
// Results written to pVarResult (not cleared first).
void put_i8(VARIANT* r, long long v);
void put_bool(VARIANT* r, bool v);
void put_r8(VARIANT* r, double v);
void put_date(VARIANT* r, double v);
void put_bstr(VARIANT* r, const wchar_t* s, size_t n);  // a fresh string of n characters
// A new string of n characters for the caller to fill. A result past the
// block cap (blocks.h) throws std::bad_alloc before anything is built, as
// every helper here that makes a string or an array does.
BSTR new_string(size_t n);
inline const wchar_t* text(const VARIANT* v) { return BstrText(v->bstrVal); }
inline size_t len(const VARIANT* v) { return SysStringLen(v->bstrVal); }
// Compare modes: 0 binary, anything else case-insensitive.
bool equal_n(const wchar_t* a, const wchar_t* b, size_t n, long long compare);
// A one-dimensional array of values with n Empty elements, lower bound 0.
SAFEARRAY* new_array(size_t n);
inline VARIANT* elements(SAFEARRAY* psa) { return static_cast<VARIANT*>(psa->pvData); }
}  // namespace vbs

// The arguments of a call read by a table of kinds, one letter per argument
// in source order:
//   s  text: numbers, Booleans, dates and Empty become their text; Null
//      makes the whole call give Null
//   n  a number: Booleans, doubles, numeric text, dates and Empty become a
//      64-bit integer (doubles rounded, halves to even); Null is refused
//   d  a date: text read as a date, numbers as a day count; Null makes
//      the whole call give Null
//   x  as it is
// Missing arguments and kinds outside the table (objects, arrays) stay as
// they are, for the handler to refuse. The converted arguments live as long
// as the Args; the others are the caller's own (nothing is copied).
class VbsArgs {
public:
    VbsArgs(DISPPARAMS* dp, const char* kinds);
    HRESULT m_hr = S_OK;   // a conversion that failed
    bool m_null = false;   // Null in a text argument
    DISPPARAMS* m_params;  // the call's own block, or the converted one

private:
    DISPPARAMS m_own{};
    std::vector<VARIANT> m_view;
    std::vector<_variant_t> m_made;
};

// Opens a handler whose arguments follow the table of kinds: a Null text
// gives Null, a failed conversion fails the call.
#define VBS_ARGS(kinds)                       \
    VbsArgs args_(dp, kinds);                 \
    if (args_.m_null) {                       \
        result->vt = VT_NULL;                 \
        return S_OK;                          \
    }                                         \
    if (FAILED(args_.m_hr)) return args_.m_hr; \
    dp = args_.m_params

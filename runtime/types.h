// Scalar aliases, identifiers, status codes, value tags and the plain records
// of the object model. Every layout here is shared by separately built
// modules (the host and its plug-ins), so fields and their order must not move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>

// ---- Scalar aliases (64-bit Linux; wchar_t is 32-bit UTF-32) ----
typedef int32_t HRESULT;
typedef int32_t SCODE;
typedef int32_t DISPID;
typedef uint32_t ULONG;
typedef uint32_t UINT;
typedef uint32_t DWORD;
typedef uint32_t LCID;
typedef long LONG;  // the platform long: 64-bit, not 32
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uint16_t WORD;
typedef uint16_t USHORT;
typedef uint16_t VARTYPE;
typedef int16_t SHORT;
typedef uint8_t BYTE;
typedef int16_t VARIANT_BOOL;
typedef int32_t BOOL;
typedef int32_t INT;
typedef float FLOAT;
typedef double DOUBLE;
typedef double DATE;
typedef wchar_t OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef const wchar_t* LPCWSTR;
typedef wchar_t* LPWSTR;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef OLECHAR* BSTR;  // points at the first character of a runtime string
typedef void* HMODULE;
typedef void* PVOID;
typedef void* LPVOID;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

static_assert(sizeof(wchar_t) == 4, "text inside the system is UTF-32");
static_assert(sizeof(LONG) == 8, "LONG is the 64-bit platform long");

// ---- Class and interface identifiers ----
struct GUID {
    unsigned long Data1;  // only the low 32 bits are ever set
    unsigned short Data2;
    unsigned short Data3;
    unsigned char Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFIID;
typedef const GUID& REFCLSID;
typedef CLSID* LPCLSID;

inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; i++)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

inline constexpr GUID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr GUID CLSID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr GUID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IEnumVARIANT = {0x00020404, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// ---- Status codes (negative means failure) ----
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
// A callee that could not have the memory it needed (past the block cap or
// beyond the machine's); the engine ends the run with "Out of memory".
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
constexpr HRESULT DISP_E_DIVBYZERO = static_cast<HRESULT>(0x80020012u);
// A value of a kind the operation cannot use (text that is not a number).
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
// A number outside the range of the kind it is converted to.
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
// Null where a value is required (converting Null to a number or text).
constexpr HRESULT CTL_E_INVALIDUSEOFNULL = static_cast<HRESULT>(0x800A005Eu);

#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

// ---- Late-bound call flags and fixed dispatch identifiers ----
constexpr WORD DISPATCH_METHOD = 1;
constexpr WORD DISPATCH_PROPERTYGET = 2;
constexpr WORD DISPATCH_PROPERTYPUT = 4;
constexpr DISPID DISPID_VALUE = 0;       // default member: turns an object into a plain value
constexpr DISPID DISPID_UNKNOWN = -1;    // from GetIDsOfNames: read the member at once
constexpr DISPID DISPID_PROPERTYPUT = -3;  // the named argument of an assignment
constexpr DISPID DISPID_NEWENUM = -4;    // hands out an enumerator for For Each

// ---- Value tags ----
enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0xFFF,
};

struct IUnknown;
struct IDispatch;
struct SAFEARRAY;
struct tagVARIANT;
typedef tagVARIANT VARIANT;

// Declared for layout only; no operation produces or computes with it.
struct DECIMAL {
    USHORT wReserved;
    union {
        struct {
            BYTE scale;
            BYTE sign;
        };
        USHORT signscale;
    };
    ULONG Hi32;
    union {
        struct {
            ULONG Lo32;
            ULONG Mid32;
        };
        ULONGLONG Lo64;
    };
};

// The tagged value: a 16-bit tag, three reserved words, one 8-byte union.
struct tagVARIANT {
    union {
        struct {
            VARTYPE vt;
            WORD wReserved1;
            WORD wReserved2;
            WORD wReserved3;
            union {
                LONGLONG llVal;        // VT_I8, VT_I4
                LONG lVal;             // VT_I4
                ULONGLONG ullVal;      // VT_UI8
                BYTE bVal;             // VT_UI1
                SHORT iVal;            // VT_I2
                char cVal;             // VT_I1
                USHORT uiVal;          // VT_UI2
                ULONG ulVal;           // VT_UI4
                FLOAT fltVal;          // VT_R4
                DOUBLE dblVal;         // VT_R8
                DATE date;             // VT_DATE
                VARIANT_BOOL boolVal;  // VT_BOOL
                SCODE scode;           // VT_ERROR
                BSTR bstrVal;          // VT_BSTR; null is the null (empty) string
                IDispatch* pdispVal;   // VT_DISPATCH; null is Nothing
                IUnknown* punkVal;     // VT_UNKNOWN
                SAFEARRAY* parray;     // any tag with VT_ARRAY
                VARIANT* pvarVal;      // VT_BYREF|VT_VARIANT
                PVOID byref;           // other by-reference tags
            };
        };
        DECIMAL decVal;
    };
};
typedef VARIANT* LPVARIANT;

static_assert(sizeof(DECIMAL) == 16, "DECIMAL overlays the whole value record");
static_assert(sizeof(VARIANT) == 16, "value record: tag, three reserved words, 8-byte union");
static_assert(offsetof(VARIANT, vt) == 0 && offsetof(VARIANT, wReserved1) == 2 &&
                  offsetof(VARIANT, wReserved2) == 4 && offsetof(VARIANT, wReserved3) == 6,
              "tag and reserved words lead the record");
static_assert(offsetof(VARIANT, llVal) == 8 && offsetof(VARIANT, bstrVal) == 8 &&
                  offsetof(VARIANT, dblVal) == 8 && offsetof(VARIANT, boolVal) == 8,
              "the value union follows at offset 8");

// ---- Call records ----
struct DISPPARAMS {
    VARIANT* rgvarg;  // arguments, last written first
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    PVOID pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;  // 1-12
    WORD wDayOfWeek;  // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;

struct BIND_OPTS {
    DWORD cbStruct;
    DWORD grfFlags;
    DWORD grfMode;
    DWORD dwTickCountDeadline;
};

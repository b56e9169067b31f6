// JSON values: the live objects behind the script's object and array literals.
//
// A JSONObject maps string keys (case-sensitive, ordered code unit by code
// unit) to values; a JSONArray is a list of values. Both are late-bound
// objects over the runtime and know nothing of the processor:
//   - an object's members are its keys: any name is found (and created empty
//     when missing) and is read by reference, so the script changes it in place;
//   - an array has the member "length" (in any letter case), and its elements
//     are read as copies through the default member;
//   - the default member with no argument gives the JSON text; assigning a
//     text to it re-reads that text into the existing object or array;
//   - DISPID_NEWENUM gives an enumerator: an object's keys, an array's values.
//
// The engine builds one from a literal's text without its outer brackets and
// pushes it as VT_DISPATCH with the reference the constructor gives:
//
//   VARIANT v;
//   VariantInit(&v);
//   v.vt = VT_DISPATCH;
//   v.pdispVal = new JSONObject(text);   // or new JSONArray(text)
//
// The constructor keeps whatever it could read. A caller that must know
// whether the text read completely builds one from L"" and calls
// read_content(text) instead.
//
// Objects and arrays nest at most kJsonMaxDepth levels, the outermost one
// being level 1: reading a text that nests deeper stops at the first value
// past the limit and reports the read as failed, and an object or array
// holding values nested deeper has no text (the default member fails). Both
// take a call level per level, so the bound keeps any value from exhausting
// the stack.
//
// Like every engine object these are used by one thread at a time.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "plinth.h"

constexpr int kJsonMaxDepth = 1000;

class JSONObject : public dispatch::Members<JSONObject> {
public:
    typedef std::map<std::wstring, _variant_t> map_t;

    // The entry found by the latest name lookup; null before the first one and
    // after a re-read that cleared the map.
    _variant_t* m_pvLast = nullptr;
    map_t m_map;

    // Reads `json` as the members inside the braces: the literal's text, or a
    // nested object's. Whatever was read is kept, even when the text is cut off.
    explicit JSONObject(const wchar_t* json);

    // Reads a JSON text into this object. A text starting with "{" replaces
    // the members; any other text is read as members and merged in. False
    // when the text ended inside a string, an escape or a nested value, or
    // nests deeper than kJsonMaxDepth; the values read before that stay.
    bool from(const wchar_t* json);
    // The JSON text of the object, keys in order. Empty (never a JSON text)
    // when values inside nest deeper than kJsonMaxDepth.
    std::wstring to();

    // Every name is a key (the member table holds only identifiers).
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                          DISPID* rgDispId) override;
    static const dispatch::Table<JSONObject>& members();
    HRESULT key(const dispatch::Call& c);
    HRESULT value(const dispatch::Call& c);
    HRESULT enumerate(const dispatch::Call& c);

    // Reads `text` as the members inside the braces, merging them in; false
    // as for from(). The constructor reads its text this way.
    bool read_content(const wchar_t* text);

private:
    // Set while to() runs, so that an object that contains itself is written
    // once instead of recursing without end.
    bool m_writing = false;
};

class JSONArray : public dispatch::Members<JSONArray> {
public:
    std::vector<_variant_t> m_vec;

    // Reads `json` as the elements inside the brackets: the literal's text,
    // or a nested array's. So "[1, 2], 3" is two elements, the first an array.
    explicit JSONArray(const wchar_t* json);

    // Reads a JSON text into this array. A text starting with "[" replaces
    // the elements; any other text is read as elements and appended. False as
    // for JSONObject::from.
    bool from(const wchar_t* json);
    std::wstring to();

    static const dispatch::Table<JSONArray>& members();
    HRESULT length(const dispatch::Call& c);
    HRESULT value(const dispatch::Call& c);
    HRESULT enumerate(const dispatch::Call& c);

    // Reads `text` as the elements inside the brackets, appending them; false
    // as for from(). The constructor reads its text this way.
    bool read_content(const wchar_t* text);

private:
    bool m_writing = false;
};

// The member identifier of JSONArray's "length".
constexpr DISPID DISPID_JSON_LENGTH = 1;

// Enumerators refer to their container's storage without holding a reference
// to the container: whoever enumerates keeps the container alive meanwhile.
// They stay safe when the container changes during the enumeration.

// Yields the keys of an object, in key order, as new strings.
class JSONObjectEnum : public dispatch::Enumerator<> {
public:
    const JSONObject::map_t& m_r;
    // The key delivered last; the next one is the first key after it, which
    // keeps the position meaningful even when the map is cleared or grows.
    std::wstring m_i;
    bool m_started = false;

    explicit JSONObjectEnum(const JSONObject::map_t& r) : m_r(r) {}
    HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override;
};

// Yields copies of the elements of an array, in order.
class JSONArrayEnum : public dispatch::Enumerator<> {
public:
    const std::vector<_variant_t>& m_r;
    size_t m_i = 0;

    explicit JSONArrayEnum(const std::vector<_variant_t>& r) : m_r(r) {}
    HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override;
};

// Values crossing between the script and a database: text, dates and bytes.
#pragma once

#include <cstddef>
#include <string>

#include "plinth.h"

// UTF-8 both ways, keeping every character as it is: unlike the runtime's
// codec for script text, carriage returns and NULs stay, and a malformed
// byte becomes U+FFFD instead of failing the whole text.
std::string Utf8Of(const wchar_t* text, size_t length);
std::string Utf8Of(const std::wstring& text);
std::wstring WideOf(const char* bytes, size_t length);
// A string value for the script (VT_BSTR) from UTF-8 bytes.
_variant_t TextValue(const char* bytes, size_t length);

// A date value as the text databases read: "YYYY-MM-DD HH:MM:SS" (local
// wall-clock time, to the second).
std::string DateText(DATE d);
// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.fff]]" (or with 'T' between),
// or a time alone "HH:MM[:SS[.fff]]" (on day 0, as TimeValue gives). A zone
// after the time ("Z", "+02", "-05:30") converts the moment to local time.
// False for anything else, or a year outside 100..9999.
bool ReadDateText(const char* text, DATE* out);

// A one-dimensional array of Byte values (VT_UI1) holding the bytes.
_variant_t ByteArray(const unsigned char* bytes, size_t length);
// The bytes of an array whose elements are whole numbers from 0 to 255;
// false for any other value.
bool BytesOf(const VARIANT* v, std::string* out);

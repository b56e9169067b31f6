/*
 * Turns fuzzer bytes into a string cut at the first zero byte, then into wide text: UTF-8 decoded,
 * or else one character per byte.
 */
#include "fuzz_input.h"

#include <vector>

#include "utf8.h"

std::string fuzz_bytes(const uint8_t* data, size_t size) {
    std::string s(reinterpret_cast<const char*>(data), size);
    // With no zero byte, find gives npos and substr keeps the whole string.
    return s.substr(0, s.find('\0'));
}

std::wstring fuzz_text(const uint8_t* data, size_t size) {
    std::string bytes = fuzz_bytes(data, size);
    std::vector<wchar_t> out(bytes.size() + 1);
    size_t n = utf8_wchar(out.data(), out.size(), bytes.c_str(), CarriageReturns::lone_kept);
    // n counts the terminator, so only n - 1 characters are kept.
    if (n > 0) return std::wstring(out.data(), n - 1);
    std::wstring latin;
    for (unsigned char c : bytes) latin += static_cast<wchar_t>(c);
    return latin;
}

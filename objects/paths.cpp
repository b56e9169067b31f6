// Paths of the file objects: separators, absolute forms, names and parents.
#include <unistd.h>

#include <vector>

#include "file_system.h"

namespace files {

// Handles the text of paths for the file objects: Slashed makes backslashes separators, Bytes and
// Wide convert between the wide strings scripts use and the UTF-8 that system calls take, and
// Absolute, LastName, ParentOf and Joined take paths apart and put them together by string work
// alone, Absolute asking the system only for the current folder.
std::wstring Slashed(const wchar_t* path) {
    std::wstring p = path ? path : L"";
    for (wchar_t& ch : p)
        if (ch == L'\\') ch = L'/';
    return p;
}

std::string Bytes(const std::wstring& path) {
    // The first call, with no buffer, only measures; its count is treated as including a
    // terminating null, which the resize at the end drops.
    size_t need = wchar_utf8(nullptr, 0, path.c_str());
    std::string bytes(need, '\0');
    size_t n = wchar_utf8(&bytes[0], need, path.c_str());
    bytes.resize(n > 0 ? n - 1 : 0);
    return bytes;
}

// A name that is not UTF-8 still reads, a character per byte.
std::wstring Wide(const char* bytes) {
    size_t need = utf8_wchar(nullptr, 0, bytes, CarriageReturns::lone_kept);
    // A count of 0 is taken as bytes that are not UTF-8, and each byte becomes one character of
    // the same value.
    if (need == 0) {
        std::wstring text;
        for (const char* p = bytes; *p; ++p) text += static_cast<wchar_t>(static_cast<unsigned char>(*p));
        return text;
    }
    std::wstring text(need, L'\0');
    size_t n = utf8_wchar(&text[0], need, bytes, CarriageReturns::lone_kept);
    text.resize(n > 0 ? n - 1 : 0);
    return text;
}

std::wstring Absolute(const std::wstring& path) {
    std::wstring full = path;
    if (full.empty() || full[0] != L'/') {
        std::vector<char> here(4096);
        while (!getcwd(here.data(), here.size()) && here.size() < (1u << 20)) here.resize(here.size() * 2);
        full = Wide(here.data()) + L"/" + full;
    }
    std::vector<std::wstring> steps;
    size_t at = 0;
    // Example: "a/./b//../c" with "/home" current gives the steps home, a, c, so "/home/a/c"; ".."
    // at the top is dropped, so "/.." gives "/".
    while (at <= full.size()) {
        size_t slash = full.find(L'/', at);
        if (slash == std::wstring::npos) slash = full.size();
        std::wstring step = full.substr(at, slash - at);
        if (step == L"..") {
            if (!steps.empty()) steps.pop_back();
        } else if (!step.empty() && step != L".") {
            steps.push_back(step);
        }
        at = slash + 1;
    }
    std::wstring out;
    for (const std::wstring& step : steps) out += L"/" + step;
    return out.empty() ? L"/" : out;
}

namespace {

// The path without trailing separators ("/" stays "/").
std::wstring Trimmed(const std::wstring& path) {
    size_t end = path.size();
    while (end > 1 && path[end - 1] == L'/') --end;
    return path.substr(0, end);
}

}  // namespace

std::wstring LastName(const std::wstring& path) {
    std::wstring p = Trimmed(path);
    if (p == L"/") return L"";
    size_t slash = p.rfind(L'/');
    return slash == std::wstring::npos ? p : p.substr(slash + 1);
}

std::wstring ParentOf(const std::wstring& path) {
    std::wstring p = Trimmed(path);
    size_t slash = p.rfind(L'/');
    if (slash == std::wstring::npos || p == L"/") return L"";
    size_t end = slash;
    while (end > 0 && p[end - 1] == L'/') --end;
    return end == 0 ? L"/" : p.substr(0, end);
}

std::wstring Joined(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty()) return name;
    // A separator is added only when neither side has one: "a" and "b" give "a/b", as do "a/" and
    // "b".
    if (folder.back() == L'/' || (!name.empty() && name[0] == L'/')) return folder + name;
    return folder + L"/" + name;
}

}  // namespace files

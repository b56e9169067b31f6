// The registry directory and the loader: paths of class-id files and
// modules, opening modules, and reading class identifiers.
#include <dlfcn.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "plinth.h"

namespace {

constexpr size_t kPathMax = 256;  // every path is cut to 255 bytes

// The registry directory, read afresh at every use. Unset (never so under
// the command-line host, which sets it before running anything) it is the
// directory of the running program, with its trailing '/', as the host
// would have chosen for itself.
void RegistryDirectory(char (&dir)[kPathMax]) {
    if (const char* env = getenv("REGISTRY")) {
        size_t n = strlen(env);
        snprintf(dir, kPathMax, "%s%s", env, n > 0 && env[n - 1] != '/' ? "/" : "");
        return;
    }
    dir[0] = 0;
    ssize_t n = readlink("/proc/self/exe", dir, kPathMax - 1);
    if (n <= 0) n = 0;
    dir[n] = 0;
    char* slash = strrchr(dir, '/');
    if (slash)
        slash[1] = 0;
    else
        dir[0] = 0;
}

// Directory, then name, then suffix, cut at 255 bytes. A directory without
// '/' (empty, the current directory) is taken
// relative to the current directory: "./" goes first, so that the loader
// opens that file instead of searching its library path.
void RegistryPath(char (&path)[kPathMax], const char* name, const char* suffix) {
    char dir[kPathMax];
    RegistryDirectory(dir);
    size_t n = 0;
    auto append = [&](const char* s) {
        while (*s && n < kPathMax - 1) path[n++] = *s++;
    };
    if (!strchr(dir, '/')) append("./");
    append(dir);
    append(name);
    append(suffix);
    path[n] = 0;
}

}  // namespace

void RegistryFolder(char* dir, size_t size) {
    char path[kPathMax];
    RegistryDirectory(path);
    if (size) snprintf(dir, size, "%s", path);
}

HMODULE LoadLibraryW(LPOLESTR lpszLibName) {
    if (!lpszLibName) return nullptr;
    char name[kPathMax];
    if (wchar_utf8(name, sizeof name, lpszLibName) >= sizeof name) return nullptr;
    char path[kPathMax];
    RegistryPath(path, name, strchr(name, '.') ? "" : ".so");
    // Scripts ask for every name they bind that the library lacks; most are
    // plain variables with no module behind them, and a look at the
    // directory answers that far more cheaply than the loader does.
    if (access(path, F_OK) != 0) return nullptr;
    // One load at a time: a module's static objects are built inside the
    // loader on the first thread that loads it, and a second thread must
    // see them whole, by a lock the thread checker can see too.
    static std::mutex loading;
    std::lock_guard<std::mutex> hold(loading);
    return dlopen(path, RTLD_LAZY);
}

HMODULE GetModuleHandleW(LPCWSTR lpModuleName) {
    return lpModuleName ? nullptr : dlopen(nullptr, RTLD_LAZY);
}

PROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) { return dlsym(hModule, lpProcName); }

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
    char id[kPathMax];
    wchar_utf8(id, sizeof id, lpszProgID ? lpszProgID : L"");
    for (char* p = id; *p; p++) *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
    char path[kPathMax];
    RegistryPath(path, id, ".clsid");
    FILE* f = fopen(path, "r");
    if (!f) return CO_E_CLASSSTRING;
    // The brace must be the first character; anything after the last two
    // digits is ignored.
    const int fields = fscanf(f, "{%8lx-%4hx-%4hx-%2hhx%2hhx-%2hhx%2hhx%2hhx%2hhx%2hhx%2hhx}",
                              &lpclsid->Data1, &lpclsid->Data2, &lpclsid->Data3,
                              &lpclsid->Data4[0], &lpclsid->Data4[1], &lpclsid->Data4[2],
                              &lpclsid->Data4[3], &lpclsid->Data4[4], &lpclsid->Data4[5],
                              &lpclsid->Data4[6], &lpclsid->Data4[7]);
    fclose(f);
    return fields == 11 ? S_OK : E_FAIL;
}

HRESULT CLSIDFromString(LPCOLESTR, LPCLSID) {
    IMPLEMENT_HERE("CLSIDFromString");
    return E_NOTIMPL;
}

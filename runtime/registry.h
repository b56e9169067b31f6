// Component activation from the registry directory.
//
// Objects that a script creates by name live in plug-in modules, shared
// libraries loaded into the running process. The registry directory (the
// value of REGISTRY, a folder name, normally ending in '/')
// holds three kinds of file:
//   PROGID.clsid  - one line starting with the braced class identifier; the
//                   programmatic identifier is upper-cased byte by byte;
//   {CLSID}.so    - the module of that class, the identifier in upper case;
//   NAME.so       - a module reached directly by its upper-cased name.
// Paths are built in 256-byte buffers, so longer ones are cut there.
//
// A directory named without its trailing '/' means that directory all the
// same. The directory is read from the environment at every use; nothing is
// cached and modules are never closed. When REGISTRY is unset (only a
// process that is not the command-line host can see that, the host always
// sets it) the directory of the running program is used.
//
// Every module exports, with C linkage,
//   HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
// The caller stores in *ppv, before the call, a pointer to a wide string that
// names what it wants; rclsid is CLSID_NULL and riid IID_IClassFactory. On
// success *ppv is replaced by a class factory carrying one reference for the
// caller. DllCanUnloadNow may be exported too; nothing calls it.
//
// The functions keep no state and may run on any thread.
#pragma once

#include "interfaces.h"

typedef void* PROC;
typedef HRESULT (*LPFNGETCLASSOBJECT)(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
typedef HRESULT (*LPFNCANUNLOADNOW)();

// The two entry points a module exports, declared once for every module.
// The visibility attribute keeps them exported from a module built with
// hidden symbols.
#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))
MODULE_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
MODULE_EXPORT HRESULT DllCanUnloadNow();

// The registry directory the lookups use, with its trailing '/', into dir
// (cut to size - 1 bytes): REGISTRY when set, with a '/' added when it lacks
// one (empty stays empty: the current directory), else the folder of the
// running program, symbolic links followed.
void RegistryFolder(char* dir, size_t size);

// Activation contexts; accepted and ignored.
constexpr DWORD CLSCTX_INPROC_SERVER = 1;
constexpr DWORD CLSCTX_LOCAL_SERVER = 4;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER;

// Opens a module of the registry directory: the name as it is when it holds a
// '.', else the name followed by ".so". Null when the name does not fit in
// 255 bytes of UTF-8 or the loader refuses the file.
HMODULE LoadLibraryW(LPOLESTR lpszLibName);
// Null name: the loader's handle of the main program. Any name: null.
HMODULE GetModuleHandleW(LPCWSTR lpModuleName);
PROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);

// Reads PROGID.clsid. CO_E_CLASSSTRING when the file cannot be opened,
// E_FAIL when it does not start with a complete braced identifier.
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
// Not implemented: prints the notice, E_NOTIMPL.
HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);

// Loads {CLSID}.so, asks its DllGetClassObject for the factory and returns the
// factory's CreateInstance status. E_FAIL when the module, its entry point or
// its factory is missing. dwClsContext is ignored.
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                         LPVOID* ppv);
// The moniker "new:" followed by a programmatic identifier (the prefix in any
// letter case). E_FAIL for any other text or any failure on the way;
// pBindOptions is ignored.
HRESULT CoGetObject(LPCWSTR pszName, BIND_OPTS* pBindOptions, REFIID riid, void** ppv);

// Nothing to set up: S_OK / nothing.
HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
void CoUninitialize();

// The standard objects module: the objects a script creates by name for
// everyday work.
//
//   Wisp.Dictionary  keys and items, hashed, in the order they were added
//   Wisp.FileSystem  files and folders, and text streams over files
//   Wisp.Shell       the current folder, the environment, other programs
//   Wisp.RegExp      regular expressions
//
// Each class is one row of the class table in module.cpp (its class
// identifier and the function below that makes one), and one pair in
// CMakeLists.txt (its programmatic identifier and the same class
// identifier). A maker returns a new object carrying one reference, or null
// when the class is not available in this build.
//
// Threads: an object belongs to the script that made it (a page runs on one
// worker thread at a time) and counts references plainly; the class
// factories are static and shared by every thread.
#pragma once

#include <new>

#include "plinth.h"

// The base of the module's objects: the dispatch kit's member table, and
// memory running out (a copy of a large array, a long text) leaving as a
// failed call, never as an exception into the caller's module.
template <class T>
class Guarded : public dispatch::Members<T> {
public:
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* error, UINT* arg_error) override {
        try {
            return dispatch::Members<T>::Invoke(id, riid, lcid, flags, params, result, error, arg_error);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
};

IDispatch* NewDictionary();
IDispatch* NewFileSystem();
IDispatch* NewShell();
IDispatch* NewRegExp();

// Fails a call with a script error numbered as the language numbers it
// (0x800A0000 + code), with the object's name as its source.
HRESULT ScriptError(const dispatch::Call& c, const wchar_t* source, WORD code,
                    const wchar_t* text);

// Running a script from a host: every host (wisp, the page server's script
// pages, print pages and WebSocket scripts, the fuzz targets) compiles,
// binds and runs through here, reads the outcome the same way and reports a
// failure with the same line.
#pragma once
#include <string>

#include "processor.h"
#include "program.h"

// Stop codes (the error record's scode) that a host acts on.
enum StopCode : int {
    STOP_OUT_OF_MEMORY = 7,  // "Out of memory": a string or array the run needed could not be had
    STOP_TIMEOUT = 517,      // "Timeout": the word budget or the run limit is spent
};

// What a host bounds a run by; the defaults bound nothing.
struct RunOptions {
    size_t words = 0;                 // word budget of the run; 0: none
    const RunLimit* limit = nullptr;  // time bound of every run and call; owned by the host
    size_t value_bytes = 0;           // cap on one string or array during the run; 0: none lower
                                      // than the runtime's
};

// How a run or a call ended.
struct Outcome {
    HRESULT hr = S_OK;         // what the run returned
    int stop = 0;              // the stop code of a failed run (StopCode or the script's number)
    int line = 0;              // line of the failure, from 1
    std::wstring description;  // the error's text, "" when it has none
    bool refused = false;      // the compiler refused the script, which did not run

    bool failed() const { return FAILED(hr); }
};

// One script made ready to run: compiled and bound to the host's library
// object (env) and its host objects (ext), both owned by the host and alive
// as long as the script. The main program runs once with run(); a host that
// keeps the script afterwards (a WebSocket connection) calls its public
// procedures with call(). The script's objects still alive end (their
// Class_Terminate runs) when it is destroyed, so a host reports the outcome
// first and lets the script go after.
class HostedScript {
public:
    // Call frames of the script's stacks, the program's own included: the
    // same for every host. Each costs about 370 bytes of address space in
    // every processor that has run code (pages are touched only as deep as
    // calls go); an object that never ran code keeps one frame.
    static constexpr size_t kStackDepth = 1024;

    HostedScript(const wchar_t* source, IDispatch* env, CExtension* ext,
                 const RunOptions& options = RunOptions());
    // A script compiled earlier by compile(), run again. Binding writes into
    // the program's words (host objects are bound to the address of their
    // entry in ext), so a host that keeps a program passes the same ext,
    // with the same keys, every time, and lets one script at a time use it.
    HostedScript(CProgram* program, IDispatch* env, CExtension* ext,
                 const RunOptions& options = RunOptions());
    // Compiles a script for the constructor above; a refused script is kept
    // too, and its run reports the refusal each time.
    static _prog_ptr_t compile(const wchar_t* source);
    HostedScript(const HostedScript&) = delete;
    HostedScript& operator=(const HostedScript&) = delete;

    Outcome run();
    // Whether the script defines a public procedure of that name.
    bool defines(const wchar_t* name);
    // Calls a public procedure that defines() found, with args in the
    // dispatch order (last argument first).
    Outcome call(const wchar_t* name, VARIANT* args, UINT argn);

    // The error record of the latest run or call.
    const Error& error() const { return *m_processor.m_err; }

private:
    Outcome outcome(HRESULT hr) const;

    RunOptions m_options;
    _prog_ptr_t m_program;
    CProcessor m_processor;  // after m_program: destroyed first
};

// Writes the line that reports a failed run to standard error, as
// "![0x80004005]Timeout in line:3" and a line feed: the result code, the
// error's text and its line.
void report_failure(const Outcome& outcome);

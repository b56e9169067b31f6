// The host object scripts reach as "WScript": output (Echo and the standard
// streams), the command line (Arguments, ScriptName, ScriptFullName), the
// host itself (Name, FullName, Path, Version), and the run (Quit, Sleep,
// CreateObject).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "arguments.h"
#include "plinth.h"

class TextStream;

// The version wisp reports (WScript.Version, wisp --version).
extern const wchar_t kWispVersion[];

// What the host knows about this run.
struct HostInfo {
    std::wstring script_name;       // as named on the command line; "" for standard input
    std::wstring script_full_name;  // its absolute path; "" for standard input
    std::wstring host_full_name;    // wisp's own resolved path
    std::vector<std::wstring> arguments;
};

class WScript : public dispatch::Members<WScript> {
public:
    // library: where CreateObject is looked up; kept alive by the host.
    explicit WScript(const HostInfo& info = HostInfo(), IDispatch* library = nullptr);
    ~WScript() override;
    static const dispatch::Table<WScript>& members();

    // The status a script asked for with Quit (0 when it did not).
    int exit_status() const { return m_exit_status; }

private:
    HRESULT echo(const dispatch::Call& c);
    HRESULT arguments(const dispatch::Call& c);
    HRESULT std_in(const dispatch::Call& c);
    HRESULT std_out(const dispatch::Call& c);
    HRESULT std_err(const dispatch::Call& c);
    HRESULT quit(const dispatch::Call& c);
    HRESULT sleep(const dispatch::Call& c);
    HRESULT script_name(const dispatch::Call& c);
    HRESULT script_full_name(const dispatch::Call& c);
    HRESULT name(const dispatch::Call& c);
    HRESULT full_name(const dispatch::Call& c);
    HRESULT path(const dispatch::Call& c);
    HRESULT version(const dispatch::Call& c);
    HRESULT create_object(const dispatch::Call& c);
    HRESULT stream(const dispatch::Call& c, TextStream*& stream, int which);

    HostInfo m_info;
    IDispatch* m_library;
    std::shared_ptr<const ArgumentWords> m_words;
    TextStream* m_streams[3] = {nullptr, nullptr, nullptr};  // made on first use
    int m_exit_status = 0;
};

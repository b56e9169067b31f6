#include "wscript.h"

#include <time.h>

#include <cerrno>
#include <cwchar>
#include <string>

#include "std_streams.h"
#include "vellum.h"

const wchar_t kWispVersion[] = L"1.0";

namespace {

enum : DISPID {
    DISPID_ECHO = 1,
    DISPID_ARGUMENTS,
    DISPID_STDIN,
    DISPID_STDOUT,
    DISPID_STDERR,
    DISPID_QUIT,
    DISPID_SLEEP,
    DISPID_SCRIPTNAME,
    DISPID_SCRIPTFULLNAME,
    DISPID_NAME,
    DISPID_FULLNAME,
    DISPID_PATH,
    DISPID_VERSION,
    DISPID_CREATEOBJECT,
};

// The folder part of a path, without its last '/' ("/usr/bin/wisp" gives
// "/usr/bin", "/wisp" gives "/").
std::wstring folder_of(const std::wstring& path) {
    size_t slash = path.rfind(L'/');
    if (slash == std::wstring::npos) return L"";
    return slash == 0 ? L"/" : path.substr(0, slash);
}

}  // namespace

const dispatch::Table<WScript>& WScript::members() {
    using dispatch::kAny;
    using dispatch::takes;
    static const dispatch::Table<WScript> table = {
        dispatch::notice(SourceBaseName(__FILE__), __LINE__), DISP_E_MEMBERNOTFOUND, L"WScript",
        {{L"Echo", DISPID_ECHO, &WScript::echo, {}},
         {L"Arguments", DISPID_ARGUMENTS, &WScript::arguments, {}},
         {L"StdIn", DISPID_STDIN, &WScript::std_in, {}},
         {L"StdOut", DISPID_STDOUT, &WScript::std_out, {}},
         {L"StdErr", DISPID_STDERR, &WScript::std_err, {}},
         {L"Quit", DISPID_QUIT, &WScript::quit, {}},
         {L"Sleep", DISPID_SLEEP, &WScript::sleep, takes(kAny)},
         {L"ScriptName", DISPID_SCRIPTNAME, &WScript::script_name, {}},
         {L"ScriptFullName", DISPID_SCRIPTFULLNAME, &WScript::script_full_name, {}},
         {L"Name", DISPID_NAME, &WScript::name, {}},
         {L"FullName", DISPID_FULLNAME, &WScript::full_name, {}},
         {L"Path", DISPID_PATH, &WScript::path, {}},
         {L"Version", DISPID_VERSION, &WScript::version, {}},
         {L"CreateObject", DISPID_CREATEOBJECT, &WScript::create_object, takes(kAny)}}};
    return table;
}

WScript::WScript(const HostInfo& info, IDispatch* library)
    : m_info(info), m_library(library), m_words(std::make_shared<ArgumentWords>(info.arguments)) {}

WScript::~WScript() {
    for (TextStream* s : m_streams)
        if (s) s->Release();
}

// Arguments arrive last-first: print from the end of rgvarg down to index 0,
// separated by spaces and ended by one newline. Each argument is written as
// soon as it is converted, so a notice printed by a failed conversion shows
// where it happened. A text ends at its first zero character; an argument
// without a text form shows its tag and bits and ends the line.
HRESULT WScript::echo(const dispatch::Call& c) {
    const DISPPARAMS* params = c.params;
    if (!params) return S_OK;
    for (UINT i = params->cArgs; i-- > 0;) {
        const VARIANT* arg = &params->rgvarg[i];
        if (arg->vt == (VT_BYREF | VT_VARIANT) && arg->pvarVal) arg = arg->pvarVal;
        _variant_t text;
        HRESULT hr = VariantChangeType(&text, arg, 0, VT_BSTR);
        if (SUCCEEDED(hr)) {
            std::wstring piece(text.bstrVal ? text.bstrVal : L"");
            piece += i > 0 ? L' ' : L'\n';
            console_write(stdout, piece.c_str());
        } else {
            console_printf(stdout, L"VARIANT:0x%x[0x%llx]\n", (unsigned)arg->vt,
                           (unsigned long long)arg->llVal);
        }
    }
    return S_OK;
}

// Arguments(i) reads one argument at once.
HRESULT WScript::arguments(const dispatch::Call& c) {
    Arguments* list = new Arguments(m_words);
    if (c.count() == 0) {
        c.give_object(list);
        return S_OK;
    }
    HRESULT hr = list->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, c.params, c.result, c.error,
                              nullptr);
    list->Release();
    return hr;
}

// Each standard stream is one object for the whole run, so its Line and
// Column count everything read or written through it.
HRESULT WScript::stream(const dispatch::Call& c, TextStream*& stream, int which) {
    if (!stream) {
        if (which == 0) stream = new TextStream(new FileSource(stdin));
        else stream = new TextStream(new ConsoleSink(which == 1 ? stdout : stderr));
    }
    stream->AddRef();
    c.give_object(stream);
    return S_OK;
}

HRESULT WScript::std_in(const dispatch::Call& c) { return stream(c, m_streams[0], 0); }
HRESULT WScript::std_out(const dispatch::Call& c) { return stream(c, m_streams[1], 1); }
HRESULT WScript::std_err(const dispatch::Call& c) { return stream(c, m_streams[2], 2); }

// Ends the run where it is: the engine stops at this call, past every error
// handler, and the host exits with the status once the script's objects
// are released.
HRESULT WScript::quit(const dispatch::Call& c) {
    if (c.count() > 0) {
        _variant_t status;
        HRESULT hr = VariantChangeType(&status, c.arg(1), 0, VT_I8);
        if (FAILED(hr)) return hr;
        m_exit_status = static_cast<int>(status.llVal & 0xFF);
    }
    return E_QUIT;
}

HRESULT WScript::sleep(const dispatch::Call& c) {
    _variant_t ms;
    HRESULT hr = VariantChangeType(&ms, c.arg(1), 0, VT_I8);
    if (FAILED(hr)) return hr;
    if (ms.llVal <= 0) return S_OK;
    struct timespec t = {static_cast<time_t>(ms.llVal / 1000), static_cast<long>(ms.llVal % 1000) * 1000000};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
    return S_OK;
}

HRESULT WScript::script_name(const dispatch::Call& c) {
    c.give(_variant_t(m_info.script_name.c_str()));
    return S_OK;
}

HRESULT WScript::script_full_name(const dispatch::Call& c) {
    c.give(_variant_t(m_info.script_full_name.c_str()));
    return S_OK;
}

HRESULT WScript::name(const dispatch::Call& c) {
    c.give(_variant_t(L"wisp"));
    return S_OK;
}

HRESULT WScript::full_name(const dispatch::Call& c) {
    c.give(_variant_t(m_info.host_full_name.c_str()));
    return S_OK;
}

HRESULT WScript::path(const dispatch::Call& c) {
    c.give(_variant_t(folder_of(m_info.host_full_name).c_str()));
    return S_OK;
}

HRESULT WScript::version(const dispatch::Call& c) {
    c.give(_variant_t(kWispVersion));
    return S_OK;
}

// The library's CreateObject, so both report a failure alike; a second
// argument (a prefix for events) is accepted and not used.
HRESULT WScript::create_object(const dispatch::Call& c) {
    if (!m_library) return E_NOTIMPL;
    LPOLESTR name = const_cast<LPOLESTR>(L"CreateObject");
    DISPID id;
    HRESULT hr = m_library->GetIDsOfNames(IID_NULL, &name, 1, 0, &id);
    if (FAILED(hr)) return hr;
    DISPPARAMS one = {c.arg(1), nullptr, 1, 0};
    return m_library->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &one, c.result, c.error, nullptr);
}

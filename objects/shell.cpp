// Wisp.Shell: the current folder, the environment, and other programs run
// through /bin/sh.
//
// A command is the script's own text, handed to /bin/sh -c as it is: the
// script is a program of its user, as a shell script is. Nothing else is
// ever given to a shell. Environment changes are this process's own and
// reach the programs it runs afterwards.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cwctype>
#include <mutex>
#include <thread>
#include <vector>

#include "file_system.h"

using namespace files;

namespace {

enum : DISPID {
    DISPID_CURRENTDIRECTORY = 1,
    DISPID_EXPANDENVIRONMENTSTRINGS,
    DISPID_ENVIRONMENT,
    DISPID_RUN,
    DISPID_EXEC,
};

enum : DISPID {
    DISPID_STDOUT = 1,
    DISPID_STDERR,
    DISPID_STDIN,
    DISPID_EXITCODE,
    DISPID_STATUS,
    DISPID_PROCESSID,
    DISPID_TERMINATE,
};

const wchar_t kSource[] = L"Shell";

// The environment is the process's: changing it while another thread reads
// it is not safe, so every read and change made here takes this lock.
std::mutex g_environment;

std::wstring Variable(const std::wstring& name) {
    std::lock_guard<std::mutex> hold(g_environment);
    const char* value = getenv(Bytes(name).c_str());
    return value ? Wide(value) : std::wstring();
}

bool IsSet(const std::wstring& name) {
    std::lock_guard<std::mutex> hold(g_environment);
    return getenv(Bytes(name).c_str()) != nullptr;
}

bool NameChar(wchar_t ch, bool first) {
    return ch == L'_' || (ch < 128 && (iswalpha(static_cast<wint_t>(ch)) || (!first && iswdigit(static_cast<wint_t>(ch)))));
}

// %NAME% and $NAME (or ${NAME}) become the variable's value; a name that
// is not set stays as it was written.
std::wstring Expanded(const std::wstring& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size();) {
        wchar_t ch = text[i];
        if (ch == L'%') {
            size_t end = text.find(L'%', i + 1);
            if (end != std::wstring::npos && end > i + 1) {
                std::wstring name = text.substr(i + 1, end - i - 1);
                if (IsSet(name)) {
                    out += Variable(name);
                    i = end + 1;
                    continue;
                }
            }
        } else if (ch == L'$') {
            size_t start = i + 1, end = start;
            bool braced = start < text.size() && text[start] == L'{';
            if (braced) end = text.find(L'}', ++start);
            else
                while (end < text.size() && NameChar(text[end], end == start)) ++end;
            if (end != std::wstring::npos && end > start) {
                std::wstring name = text.substr(start, end - start);
                if (IsSet(name)) {
                    out += Variable(name);
                    i = end + (braced ? 1 : 0);
                    continue;
                }
            }
        }
        out += ch;
        ++i;
    }
    return out;
}

// Starts /bin/sh -c command; the child's standard streams are the given
// descriptors (-1: this process's own). The child's process id, or -1.
pid_t Start(const std::string& command, int in, int out, int err) {
    // Everything the child needs is made before fork: after it, only calls
    // that are safe in a copy of a process with other threads.
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = fork();
    if (pid != 0) return pid;
    signal(SIGPIPE, SIG_DFL);  // a page server ignores it; the program must not
    if (in >= 0) dup2(in, 0);
    if (out >= 0) dup2(out, 1);
    if (err >= 0) dup2(err, 2);
    // Nothing else of this process goes with it (a page server's
    // connections stay the server's).
    closefrom(3);
    execv("/bin/sh", const_cast<char* const*>(argv));
    _exit(127);
}

// A status as a number: the exit code, or 128 + the signal that ended it.
long long CodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 0;
}

// What Exec hands back: the program's standard streams as text streams,
// its exit code and whether it is still running.
class Execution : public Guarded<Execution> {
public:
    Execution(pid_t pid, int in, int out, int err)
        : m_pid(pid),
          m_stdin(NewFileStream(in, false, true, L"")),
          m_stdout(NewFileStream(out, true, false, L"")),
          m_stderr(NewFileStream(err, true, false, L"")) {}
    // A program still running is waited for by a thread of its own, so that
    // it leaves no trace in the process table and the script goes on.
    ~Execution() override {
        m_stdin->Release();
        m_stdout->Release();
        m_stderr->Release();
        if (!m_done) {
            pid_t pid = m_pid;
            std::thread([pid] {
                int status;
                while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        }
    }
    static const dispatch::Table<Execution>& members();

    HRESULT std_out(const dispatch::Call& c) { return stream(c, m_stdout); }
    HRESULT std_err(const dispatch::Call& c) { return stream(c, m_stderr); }
    HRESULT std_in(const dispatch::Call& c) { return stream(c, m_stdin); }
    // 0 while the program runs, then its exit status.
    HRESULT exit_code(const dispatch::Call& c) {
        poll();
        c.give(_variant_t(m_code));
        return S_OK;
    }
    // 0 running, 1 done.
    HRESULT status(const dispatch::Call& c) {
        poll();
        c.give(_variant_t(m_done ? 1LL : 0LL));
        return S_OK;
    }
    HRESULT process_id(const dispatch::Call& c) {
        c.give(_variant_t(static_cast<long long>(m_pid)));
        return S_OK;
    }
    HRESULT terminate(const dispatch::Call&) {
        poll();
        if (!m_done) kill(m_pid, SIGTERM);
        return S_OK;
    }

private:
    HRESULT stream(const dispatch::Call& c, IDispatch* s) {
        s->AddRef();
        c.give_object(s);
        return S_OK;
    }
    void poll() {
        if (m_done) return;
        int status;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_done = true;
            m_code = CodeOf(status);
        }
    }

    pid_t m_pid;
    IDispatch* m_stdin;
    IDispatch* m_stdout;
    IDispatch* m_stderr;
    bool m_done = false;
    long long m_code = 0;
};

class Shell : public Guarded<Shell> {
public:
    static const dispatch::Table<Shell>& members();

private:
    HRESULT current_directory(const dispatch::Call& c);
    HRESULT expand_environment_strings(const dispatch::Call& c);
    HRESULT environment(const dispatch::Call& c);
    HRESULT run(const dispatch::Call& c);
    HRESULT exec(const dispatch::Call& c);
};

}  // namespace

const dispatch::Table<Execution>& Execution::members() {
    static const dispatch::Table<Execution> table = {
        dispatch::notice(SourceBaseName(__FILE__), __LINE__), DISP_E_MEMBERNOTFOUND, L"Exec",
        {{L"StdOut", DISPID_STDOUT, &Execution::std_out, {}},
         {L"StdErr", DISPID_STDERR, &Execution::std_err, {}},
         {L"StdIn", DISPID_STDIN, &Execution::std_in, {}},
         {L"ExitCode", DISPID_EXITCODE, &Execution::exit_code, {}},
         {L"Status", DISPID_STATUS, &Execution::status, {}},
         {L"ProcessID", DISPID_PROCESSID, &Execution::process_id, {}},
         {L"Terminate", DISPID_TERMINATE, &Execution::terminate, {}}}};
    return table;
}

const dispatch::Table<Shell>& Shell::members() {
    using dispatch::kAny;
    using dispatch::takes;
    static const dispatch::Table<Shell> table = {
        dispatch::notice(SourceBaseName(__FILE__), __LINE__), DISP_E_MEMBERNOTFOUND, kSource,
        {{L"CurrentDirectory", DISPID_CURRENTDIRECTORY, &Shell::current_directory, {}},
         {L"ExpandEnvironmentStrings", DISPID_EXPANDENVIRONMENTSTRINGS, &Shell::expand_environment_strings, takes(kAny)},
         {L"Environment", DISPID_ENVIRONMENT, &Shell::environment, takes(kAny)},
         {L"Run", DISPID_RUN, &Shell::run, takes(kAny)},
         {L"Exec", DISPID_EXEC, &Shell::exec, takes(kAny)}}};
    return table;
}

IDispatch* NewShell() { return new Shell(); }

// The current folder is the process's: every script of a page server
// shares it.
HRESULT Shell::current_directory(const dispatch::Call& c) {
    if (c.put()) {
        std::wstring path;
        HRESULT hr = Text(c, 1, &path);
        if (FAILED(hr)) return hr;
        path = Slashed(path.c_str());
        if (chdir(Bytes(path).c_str()) != 0) return Failed(c, kSource, errno, true, path);
        return S_OK;
    }
    c.give(_variant_t(Absolute(L".").c_str()));
    return S_OK;
}

HRESULT Shell::expand_environment_strings(const dispatch::Call& c) {
    std::wstring text;
    HRESULT hr = Text(c, 1, &text);
    if (FAILED(hr)) return hr;
    c.give(_variant_t(Expanded(text).c_str()));
    return S_OK;
}

// Environment(name) reads a variable ("" when not set); Environment(name) =
// value sets it, and an empty value removes it.
HRESULT Shell::environment(const dispatch::Call& c) {
    std::wstring name, value;
    HRESULT hr = Text(c, 1, &name);
    if (FAILED(hr)) return hr;
    const bool bad_name = name.empty() || name.find(L'=') != std::wstring::npos;
    if (!c.put()) {
        c.give(_variant_t(bad_name ? L"" : Variable(name).c_str()));
        return S_OK;
    }
    if (!c.arg(2)) return DISP_E_BADPARAMCOUNT;
    hr = Text(c, 2, &value);
    if (FAILED(hr)) return hr;
    if (bad_name) return ScriptError(c, kSource, 5, L"Invalid procedure call or argument");
    std::lock_guard<std::mutex> hold(g_environment);
    if (value.empty()) unsetenv(Bytes(name).c_str());
    else setenv(Bytes(name).c_str(), Bytes(value).c_str(), 1);
    return S_OK;
}

// Run(command, style, wait): the window style means nothing here. Waiting,
// the result is the program's exit status; not waiting, 0 at once (the
// program runs on by itself, its parent a short-lived child of this one, so
// that nobody has to wait for it).
HRESULT Shell::run(const dispatch::Call& c) {
    std::wstring command;
    bool wait = false;
    HRESULT hr = Text(c, 1, &command);
    if (SUCCEEDED(hr)) hr = Truth(c, 3, false, &wait);
    if (FAILED(hr)) return hr;
    const std::string line = Bytes(command);
    fflush(nullptr);
    int status = 0;
    if (wait) {
        pid_t pid = Start(line, -1, -1, -1);
        if (pid < 0) return Failed(c, kSource, errno, false, L"/bin/sh");
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        c.give(_variant_t(CodeOf(status)));
        return S_OK;
    }
    const char* argv[] = {"/bin/sh", "-c", line.c_str(), nullptr};
    pid_t pid = fork();
    if (pid == 0) {
        if (fork() == 0) {
            signal(SIGPIPE, SIG_DFL);
            closefrom(3);
            execv("/bin/sh", const_cast<char* const*>(argv));
            _exit(127);
        }
        _exit(0);
    }
    if (pid < 0) return Failed(c, kSource, errno, false, L"/bin/sh");
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    c.give(_variant_t(0LL));
    return S_OK;
}

HRESULT Shell::exec(const dispatch::Call& c) {
    std::wstring command;
    HRESULT hr = Text(c, 1, &command);
    if (FAILED(hr)) return hr;
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0) return Failed(c, kSource, errno, false, L"/bin/sh");
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]), close(in[1]);
        return Failed(c, kSource, errno, false, L"/bin/sh");
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(in[0]), close(in[1]), close(out[0]), close(out[1]);
        return Failed(c, kSource, errno, false, L"/bin/sh");
    }
    fflush(nullptr);
    pid_t pid = Start(Bytes(command), in[0], out[1], err[1]);
    close(in[0]), close(out[1]), close(err[1]);
    if (pid < 0) {
        int e = errno;
        close(in[1]), close(out[0]), close(err[0]);
        return Failed(c, kSource, e, false, L"/bin/sh");
    }
    c.give_object(new Execution(pid, in[1], out[0], err[0]));
    return S_OK;
}

// wisp: runs one script from a file or standard input and reports an
// unhandled error on standard error.
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "command_line.h"
#include "factory.h"
#include "library.h"
#include "vellum.h"
#include "wscript.h"

namespace {

const size_t kSourceBytes = 32768;              // a script must be shorter than this
const size_t kSourceChars = kSourceBytes + 1;   // capacity of the decoded text

char g_bytes[kSourceBytes + 1];
wchar_t g_text[kSourceChars];

enum ReadResult { READ_OK, READ_TOO_LONG, READ_NOT_UTF8 };

// Reads the whole script into g_bytes and decodes it into g_text. The byte
// just past the buffer is a guard: when the read overwrites it with the
// terminator, the script filled the buffer and is refused. A zero byte is
// no text: decoding would end there and silently drop the rest, so such a
// script is refused like one that is not UTF-8. A lone CR stays for the
// scanner, which ends the line there.
ReadResult read_script(FILE* in) {
    g_bytes[kSourceBytes] = '\xff';
    size_t n = fread(g_bytes, 1, kSourceBytes, in);
    g_bytes[n] = 0;
    if (g_bytes[kSourceBytes] == 0) return READ_TOO_LONG;
    if (memchr(g_bytes, 0, n)) return READ_NOT_UTF8;
    if (utf8_wchar(g_text, kSourceChars, g_bytes, CarriageReturns::lone_kept) == 0) return READ_NOT_UTF8;
    return READ_OK;
}

// The program's own file, symbolic links followed, whichever way it was
// started (a path, a bare name found through PATH, a link); the name it was
// started by when the system cannot say.
std::string own_path(const char* argv0) {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) return std::string(path, static_cast<size_t>(n));
    return argv0 ? argv0 : "";
}

// By default the registry directory is the folder of the program's own file
// ("/usr/local/bin/wisp" gives "/usr/local/bin/"), so the modules installed
// beside it are found however it was started.
void default_registry(const std::string& self) {
    if (getenv("REGISTRY")) return;
    size_t slash = self.rfind('/');
    setenv("REGISTRY", slash == std::string::npos ? "" : self.substr(0, slash + 1).c_str(), 1);
}

std::wstring widen(const std::string& text) {
    std::wstring wide(text.size() + 1, L'\0');
    size_t n = utf8_wchar(&wide[0], wide.size(), text.c_str(), CarriageReturns::lone_kept);
    if (n == 0) return std::wstring(text.begin(), text.end());  // not UTF-8: byte by byte
    wide.resize(n - 1);
    return wide;
}

// Reads the named script. False, with the reason in *error, when it cannot
// be opened or read; a folder is refused before reading.
bool read_named(const std::string& path, ReadResult* r, int* error) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        *error = errno;
        return false;
    }
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        fclose(f);
        *error = EISDIR;
        return false;
    }
    *r = read_script(f);
    const bool failed = ferror(f);
    *error = errno;
    fclose(f);
    return !failed;
}

// When an identifier could not be activated, the failure line is followed
// by a line naming it and the folder that was searched.
void report_activation(const VBScript& library, const Outcome& outcome) {
    if (library.m_failed_id.empty() || outcome.hr != library.m_failed_hr) return;
    if (outcome.description != L"Bad class name" && outcome.description != L"Object error") return;
    char dir[PATH_MAX];
    RegistryFolder(dir, sizeof dir);
    std::string folder = dir;
    if (folder.empty() || folder[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) folder = std::string(cwd) + "/" + folder;
    }
    console_printf(stderr, L"!Cannot activate '%ls': no module for it in %s (the registry folder)\n",
                   library.m_failed_id.c_str(), folder.c_str());
}

// Text leaves the system as UTF-8: when the environment names a locale
// whose character set is something else (or the plain C locale), wide
// output would fail on the first non-ASCII character, so character
// handling falls back to C.UTF-8.
void set_locale() {
    setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    if (!codeset || strcmp(codeset, "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");
}

int run(const HostInfo& info) {
    VBScript library;
    WScript wscript(info, &library);
    int status = 0;
    {
        CExtension ext;
        ext[L"wscript"] = _variant_t(static_cast<IDispatch*>(&wscript));
        HostedScript script(g_text, &library, &ext);
        Outcome outcome = script.run();
        if (outcome.hr == E_QUIT) {
            status = wscript.exit_status();
        } else if (outcome.failed()) {
            report_failure(outcome);
            report_activation(library, outcome);
            status = outcome.refused ? 255 : 1;
        }
    }
    fflush(stdout);
    return status;
}

}  // namespace

int main(int argn, char** argv) {
    set_locale();
    const std::string self = own_path(argv[0]);
    default_registry(self);

    CommandLine cl = parse_command_line(argn, argv);
    switch (cl.action) {
    case CommandLine::HELP:
        print_usage(stdout);
        return 0;
    case CommandLine::VERSION:
        console_printf(stdout, L"wisp %ls\n", kWispVersion);
        return 0;
    case CommandLine::BAD_OPTION:
        console_printf(stderr, L"!Unknown option '%s'.\n", cl.bad_option.c_str());
        print_usage(stderr);
        return 255;
    case CommandLine::RUN:
        break;
    }

    HostInfo info;
    info.host_full_name = widen(self);
    for (const std::string& a : cl.arguments) info.arguments.push_back(widen(a));

    // A named script that cannot be read is reported; standard input is
    // read instead, unless the name is a folder or standard input is a
    // terminal (where reading would look like a hang).
    ReadResult r = READ_OK;
    bool have = false;
    if (!cl.script.empty()) {
        int error = 0;
        have = read_named(cl.script, &r, &error);
        if (have) {
            char full[PATH_MAX];
            size_t slash = cl.script.rfind('/');
            info.script_name = widen(slash == std::string::npos ? cl.script : cl.script.substr(slash + 1));
            info.script_full_name = widen(realpath(cl.script.c_str(), full) ? full : cl.script.c_str());
        } else {
            console_printf(stderr, L"!Cannot read '%s': %s.\n", cl.script.c_str(), strerror(error));
            if (error == EISDIR || isatty(STDIN_FILENO)) return 255;
        }
    }
    if (!have) r = read_script(stdin);

    if (r == READ_TOO_LONG) {
        console_printf(stderr, L"!Max source size is %zd byte.\n", (ssize_t)kSourceChars);
        return 255;
    }
    if (r == READ_NOT_UTF8) {
        console_printf(stderr, L"!Need UTF8 format.\n");
        return 255;
    }
    return run(info);
}

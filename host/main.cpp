// wisp: runs one script from a file or standard input and reports an
// unhandled error on standard error.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>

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

// By default the registry directory is the folder the program was started
// from, as it was named on the command line ("bin/wisp" gives "bin/").
void default_registry(const char* argv0) {
    if (getenv("REGISTRY")) return;
    char dir[256];
    snprintf(dir, sizeof dir, "%s", argv0 ? argv0 : "");
    char* slash = strrchr(dir, '/');
    if (slash) slash[1] = 0;
    else dir[0] = 0;
    setenv("REGISTRY", dir, 1);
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

int run() {
    VBScript library;
    WScript wscript;
    int status = 0;
    {
        CExtension ext;
        ext[L"wscript"] = _variant_t(static_cast<IDispatch*>(&wscript));
        HostedScript script(g_text, &library, &ext);
        Outcome outcome = script.run();
        if (outcome.failed()) {
            report_failure(outcome);
            status = outcome.refused ? 255 : 1;
        }
    }
    fflush(stdout);
    return status;
}

}  // namespace

int main(int argn, char** argv) {
    set_locale();
    default_registry(argv[0]);

    ReadResult r = READ_OK;
    bool have = false;
    if (argn > 1) {
        if (FILE* f = fopen(argv[1], "rb")) {
            r = read_script(f);
            fclose(f);
            have = true;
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
    return run();
}

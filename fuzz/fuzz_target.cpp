// Request targets to paths over arbitrary bytes: a target that names a path
// gives one inside the site folder ("wwwroot/"), that fits the path buffer,
// is UTF-8, and has no NUL, no backslash and no ".." segment; a query or
// fragment after it never changes the path.
#include <cstring>

#include "arbor.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string target = fuzz_bytes(data, size);
    char path[PATH_MAX_BYTES];
    if (!form_path(target.c_str(), path)) return 0;
    size_t len = strnlen(path, sizeof path);
    FUZZ_CHECK(len < sizeof path);
    FUZZ_CHECK(strncmp(path, "wwwroot/", 8) == 0);
    FUZZ_CHECK(strchr(path, '\\') == nullptr);
    FUZZ_CHECK(utf8_wchar(nullptr, 0, path) != 0);
    for (const char* seg = path + 8;;) {
        const char* end = strchr(seg, '/');
        size_t n = end ? static_cast<size_t>(end - seg) : strlen(seg);
        FUZZ_CHECK(!(n == 2 && seg[0] == '.' && seg[1] == '.'));
        if (!end) break;
        seg = end + 1;
    }
    FUZZ_CHECK(target[0] == '/');
    std::string with_query = target.substr(0, target.find_first_of("?#")) + "?x=/../..#y";
    char again[PATH_MAX_BYTES];
    FUZZ_CHECK(form_path(with_query.c_str(), again));
    FUZZ_CHECK(strcmp(path, again) == 0);
    return 0;
}

// From a request target to an open file under the document root: the query
// and fragment are cut off, the path is percent-decoded, unsafe paths are
// refused, a folder is served by its index page, and only a regular file
// whose real path lies inside the root is opened.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "arbor.h"

namespace {

// The longest path a target names inside the site folder, in bytes once
// decoded.
const size_t k_target_max = 247;

// The pages a folder is served by, in the order they are looked for.
const char* const k_index_pages[] = {"index.html", "index.arb"};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// True when the path has a segment that is exactly "..": it would climb
// out of the folder it names.
bool climbs(const char* path) {
    for (const char* seg = path;; ++seg) {
        const char* end = strchr(seg, '/');
        size_t len = end ? static_cast<size_t>(end - seg) : strlen(seg);
        if (len == 2 && seg[0] == '.' && seg[1] == '.') return true;
        if (!end) return false;
        seg = end;
    }
}

// The real path of the document root, with a final "/": a served file's
// real path must start with it. Looked up on every call, since the server
// may be started again from another folder.
bool real_root(std::string& root) {
    char buf[PATH_MAX];
    if (!realpath(g_site_root.c_str(), buf)) return false;
    root = buf;
    if (root.empty() || root.back() != '/') root += '/';
    return true;
}

// Opens path when it is a regular file whose real path lies inside the
// root; *folder tells whether it was a folder instead.
FILE* open_inside(const char* path, bool* folder) {
    // Non-blocking, so that a named pipe under the root cannot hold the
    // worker in open.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    char real[PATH_MAX];
    std::string root;
    bool stated = fstat(fd, &st) == 0;
    *folder = stated && S_ISDIR(st.st_mode);
    bool inside = stated && S_ISREG(st.st_mode) && realpath(path, real) && real_root(root) &&
                  strncmp(real, root.c_str(), root.size()) == 0;
    FILE* f = inside ? fdopen(fd, "rb") : nullptr;
    if (!f) {
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return f;
}

}  // namespace

bool form_path(const char* target, char (&path)[PATH_MAX_BYTES]) {
    // Only an origin-form target names a file: "*", an absolute URL or an
    // empty target does not.
    if (!target || target[0] != '/') return false;
    const std::string& root = g_site_root;
    size_t n = root.size();
    if (n + 2 > sizeof path) return false;
    memcpy(path, root.data(), n);
    if (n == 0 || path[n - 1] != '/') path[n++] = '/';
    const size_t start = n;
    // The part the target names is at most k_target_max bytes, whatever the
    // length of the folder's name.
    const size_t end = std::min(sizeof path, start + k_target_max + 1);
    for (const char* p = target + 1; *p && *p != '?' && *p != '#'; ++p) {
        char c = *p;
        if (c == '%') {
            int hi = hex_digit(p[1]), lo = hi < 0 ? -1 : hex_digit(p[2]);
            if (lo < 0) return false;
            c = static_cast<char>(hi * 16 + lo);
            p += 2;
        }
        // A NUL would cut the name short, and a backslash is a separator on
        // other systems: neither belongs in a name a browser sends.
        if (c == '\0' || c == '\\' || n + 1 >= end) return false;
        path[n++] = c;
    }
    path[n] = '\0';
    return !climbs(path + start) && utf8_wchar(nullptr, 0, path) != 0;
}

FILE* open_served(const char* target, char (&path)[PATH_MAX_BYTES], bool script) {
    if (!form_path(target, path) || has_extension(path, ".vbs") != script) return nullptr;
    bool folder = false;
    FILE* f = open_inside(path, &folder);
    if (f || !folder || script) return f;
    size_t len = strlen(path);
    const char* slash = path[len - 1] == '/' ? "" : "/";
    for (const char* index : k_index_pages) {
        int n = snprintf(path + len, sizeof path - len, "%s%s", slash, index);
        if (n < 0 || static_cast<size_t>(n) >= sizeof path - len) return nullptr;
        if ((f = open_inside(path, &folder))) return f;
    }
    return nullptr;
}

// Static files: the reply head (type from the extension, length, time of the
// last change), 304 for a copy the browser already holds, no body for HEAD,
// and the file's bytes as they are.
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "arbor.h"

namespace {

// Extension (without its dot, any letter case) and the type it is sent as.
// Text types name their character set; anything else is sent as
// application/octet-stream.
const struct {
    const char* ext;
    const char* type;
} k_types[] = {
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"txt", "text/plain; charset=utf-8"},
    {"csv", "text/csv; charset=utf-8"},
    {"md", "text/markdown; charset=utf-8"},
    {"xml", "text/xml; charset=utf-8"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"bmp", "image/bmp"},
    {"ico", "image/x-icon"},
    {"pdf", "application/pdf"},
    {"wasm", "application/wasm"},
    {"zip", "application/zip"},
    {"gz", "application/gzip"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"mp3", "audio/mpeg"},
    {"ogg", "audio/ogg"},
    {"wav", "audio/wav"},
    {"mp4", "video/mp4"},
    {"webm", "video/webm"},
};

const char* const k_days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const k_months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const char k_not_modified[] = "HTTP/1.0 304 Not Modified\r\n";

const char* content_type(const char* path) {
    const char* dot = strrchr(path, '.');
    if (dot && !strchr(dot, '/'))
        for (const auto& t : k_types)
            if (strcasecmp(dot + 1, t.ext) == 0) return t.type;
    return "application/octet-stream";
}

// The time as an HTTP date, "Sun, 06 Nov 1994 08:49:37 GMT"; the names are
// written out here so that no locale can change them.
void http_date(time_t when, char (&out)[32]) {
    struct tm tm;
    gmtime_r(&when, &tm);
    snprintf(out, sizeof out, "%s, %02d %s %04d %02d:%02d:%02d GMT", k_days[tm.tm_wday], tm.tm_mday,
             k_months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// Reads an HTTP date in any of its three forms: "Sun, 06 Nov 1994 08:49:37
// GMT", the older "Sunday, 06-Nov-94 08:49:37 GMT" and "Sun Nov  6 08:49:37
// 1994", spaces after it allowed. False for anything else; the weekday is
// not checked.
bool parse_http_date(const char* text, time_t* when) {
    char day[10], month[4];
    int mday, year, hour, min, sec, end;
    auto form = [&](const char* format, bool year_last) {
        end = -1;
        int got = year_last
                      ? sscanf(text, format, day, month, &mday, &hour, &min, &sec, &year, &end)
                      : sscanf(text, format, day, &mday, month, &year, &hour, &min, &sec, &end);
        return got == 7 && end > 0 && text[end + strspn(text + end, " \t")] == '\0' && year >= 0;
    };
    if (form("%9[A-Za-z], %2d-%3[A-Za-z]-%2d %2d:%2d:%2d GMT%n", false)) {
        // A two-digit year is taken within the fifty years around 2000.
        year += year < 70 ? 2000 : 1900;
    } else if (!form("%9[A-Za-z], %2d %3[A-Za-z] %4d %2d:%2d:%2d GMT%n", false) &&
               !form("%3[A-Za-z] %3[A-Za-z] %2d %2d:%2d:%2d %4d%n", true)) {
        return false;
    }
    struct tm tm = {};
    tm.tm_mon = -1;
    for (int i = 0; i < 12; ++i)
        if (strcmp(month, k_months[i]) == 0) tm.tm_mon = i;
    if (tm.tm_mon < 0 || mday < 1 || mday > 31 || hour < 0 || hour > 23 || min < 0 || min > 59 ||
        sec < 0 || sec > 60 || year < 1000)
        return false;
    tm.tm_year = year - 1900;
    tm.tm_mday = mday;
    tm.tm_hour = hour;
    tm.tm_min = min;
    tm.tm_sec = sec;
    *when = timegm(&tm);
    return true;
}

// The browser's copy is still current when the file has not changed since
// the time it names. Only GET and HEAD may ask this.
bool unchanged(const http& hdr, const char* method, time_t modified) {
    if (strcmp(method, "GET") != 0 && strcmp(method, "HEAD") != 0) return false;
    time_t since;
    return parse_http_date(http_header(&hdr, "If-Modified-Since"), &since) && modified <= since;
}

}  // namespace

int on_http_request_file(int sock, context* ctx, FILE* f, const char* path) {
    struct stat st;
    bool looked = fstat(fileno(f), &st) == 0;
    if (!looked) st = {};
    const char* method = ctx->hdr.m_pMethod ? ctx->hdr.m_pMethod : "";
    char modified[32];
    http_date(st.st_mtime, modified);
    char reply[256];
    if (unchanged(ctx->hdr, method, st.st_mtime)) {
        snprintf(reply, sizeof reply, "%slast-modified: %s\r\n\r\n", k_not_modified, modified);
        send_text(sock, reply);
        fclose(f);
        return 0;
    }
    bool head_only = strcmp(method, "HEAD") == 0;

    // A small file leaves with its head in one send, from memory when it is
    // kept and unchanged.
    if (looked && static_cacheable(st)) {
        std::shared_ptr<const StaticReply> kept = cached_static(path, st);
        if (!kept) {
            std::shared_ptr<StaticReply> made(new StaticReply());
            long long size = st.st_size;
            snprintf(reply, sizeof reply,
                     "HTTP/1.0 200 OK\r\ncontent-type: %s\r\ncontent-length: %lld\r\n"
                     "last-modified: %s\r\n\r\n",
                     content_type(path), size, modified);
            made->bytes = reply;
            made->head = made->bytes.size();
            made->bytes.resize(made->head + static_cast<size_t>(size));
            size_t got = fread(&made->bytes[made->head], 1, static_cast<size_t>(size), f);
            // A file cut short while it was read goes out as far as it came,
            // and is not kept.
            made->bytes.resize(made->head + got);
            if (got == static_cast<size_t>(size)) keep_static(path, st, made);
            kept = made;
        }
        fclose(f);
        send_all(sock, kept->bytes.data(), head_only ? kept->head : kept->bytes.size());
        return 0;
    }

    long long left = st.st_size;
    snprintf(reply, sizeof reply,
             "HTTP/1.0 200 OK\r\ncontent-type: %s\r\ncontent-length: %lld\r\n"
             "last-modified: %s\r\n\r\n",
             content_type(path), left, modified);
    if (head_only) left = 0;
    // A large file goes from the file to the socket without passing through
    // a buffer here; the head is held back to leave with its first bytes. No
    // more than the length announced is sent, should the file grow
    // meanwhile.
    if (send_all(sock, reply, strlen(reply), left ? MSG_MORE : 0) && left > 0)
        ccs_sendfile(sock, fileno(f), 0, static_cast<size_t>(left));
    fclose(f);
    return 0;
}

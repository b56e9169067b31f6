// Date values as databases write them: ISO 8601 text.
#include <cctype>
#include <cstdio>
#include <ctime>

#include "values.h"

std::string DateText(DATE d) {
    struct tm t = double_tm(d);
    char buf[48];
    snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
             t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

namespace {

// Reads exactly n digits.
bool digits(const char*& p, int n, int* out) {
    int v = 0;
    for (int i = 0; i < n; ++i, ++p) {
        if (!isdigit(static_cast<unsigned char>(*p))) return false;
        v = v * 10 + (*p - '0');
    }
    *out = v;
    return true;
}

// "HH:MM[:SS[.fff]]" into t, the fraction of a second into *fraction.
bool read_time(const char*& p, struct tm* t, double* fraction) {
    if (!digits(p, 2, &t->tm_hour) || *p++ != ':' || !digits(p, 2, &t->tm_min)) return false;
    if (*p == ':') {
        ++p;
        if (!digits(p, 2, &t->tm_sec)) return false;
        if (*p == '.') {
            double scale = 0.1;
            for (++p; isdigit(static_cast<unsigned char>(*p)); ++p, scale /= 10) *fraction += (*p - '0') * scale;
        }
    }
    return t->tm_hour < 24 && t->tm_min < 60 && t->tm_sec < 61;
}

// A zone after the time: "Z", "+HH", "+HHMM" or "+HH:MM" (or '-'); the
// offset east of UTC in seconds.
bool read_zone(const char*& p, bool* given, long* offset) {
    *given = false;
    if (*p == 'Z') {
        ++p;
        *given = true;
        *offset = 0;
        return true;
    }
    if (*p != '+' && *p != '-') return true;
    const int sign = *p++ == '-' ? -1 : 1;
    int h = 0, m = 0;
    if (!digits(p, 2, &h)) return false;
    if (*p == ':') ++p;
    if (isdigit(static_cast<unsigned char>(*p)) && !digits(p, 2, &m)) return false;
    *given = true;
    *offset = sign * (h * 3600L + m * 60L);
    return true;
}

}  // namespace

bool ReadDateText(const char* text, DATE* out) {
    const char* p = text;
    struct tm t = {};
    double fraction = 0;
    bool has_date = false;
    if (isdigit(static_cast<unsigned char>(p[0])) && isdigit(static_cast<unsigned char>(p[1])) && p[2] == ':') {
        if (!read_time(p, &t, &fraction)) return false;
        // A time alone lies on day 0.
        t.tm_year = 1899 - 1900;
        t.tm_mon = 11;
        t.tm_mday = 30;
    } else {
        int y, m, d;
        if (!digits(p, 4, &y) || *p++ != '-' || !digits(p, 2, &m) || *p++ != '-' || !digits(p, 2, &d))
            return false;
        if (y < 100 || m < 1 || m > 12 || d < 1 || d > 31) return false;
        t.tm_year = y - 1900;
        t.tm_mon = m - 1;
        t.tm_mday = d;
        has_date = true;
        if ((*p == ' ' || *p == 'T') && p[1]) {
            ++p;
            if (!read_time(p, &t, &fraction)) return false;
        }
    }
    bool zoned = false;
    long offset = 0;
    if (!read_zone(p, &zoned, &offset) || *p) return false;
    if (zoned && has_date) {
        // The same moment on this machine's clock.
        time_t moment = timegm(&t) - offset;
        struct tm local;
        if (!localtime_r(&moment, &local)) return false;
        t = local;
    }
    *out = tm_double(t) + fraction / 86400.0;
    return true;
}

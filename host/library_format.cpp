// FormatNumber, FormatCurrency, FormatPercent and FormatDateTime. The text
// follows fixed conventions, whatever the process locale: "." before the
// decimals, "," between groups of three digits, "$" before a currency
// amount, and dates in the year/month/day order of the date text.
#include <cmath>
#include <cstdio>
#include <string>

#include "library.h"

using namespace vbs;

namespace {

// A three-way argument: -1 yes, 0 no, -2 (or missing) the default.
bool tristate(const VARIANT* v, bool dflt, bool* out) {
    long long t;
    if (!opt_i8(v, -2, &t)) return false;
    *out = t == -2 ? dflt : t != 0;
    return true;
}

struct Style {
    long long decimals = 2;
    bool leading = true;  // a 0 before the point of a value below 1
    bool parens = false;  // negative values in parentheses instead of "-"
    bool group = true;    // "," between groups of three digits
};

// Reads (value, decimals, leading digit, parentheses, grouping) from
// argument `from` on; the value as a double.
HRESULT read_style(const DISPPARAMS* dp, double* value, Style* s) {
    const VARIANT* v = arg(dp, 1);
    if (missing(v)) return E_INVALIDARG;
    _variant_t d;
    HRESULT hr = VariantChangeType(&d, v, 0, VT_R8);
    if (hr < 0) return hr;
    *value = d.dblVal;
    if (!opt_i8(arg(dp, 2), 2, &s->decimals) || !tristate(arg(dp, 3), true, &s->leading) ||
        !tristate(arg(dp, 4), false, &s->parens) || !tristate(arg(dp, 5), true, &s->group))
        return E_INVALIDARG;
    if (s->decimals == -1) s->decimals = 2;  // the default, asked for by name
    if (s->decimals < 0 || s->decimals > 300) return E_INVALIDARG;
    return S_OK;
}

// The number with its sign and the text around it: prefix and suffix go
// inside the sign ("-$1.00", "($1.00)", "-12.50%").
std::wstring format(double value, const Style& s, const wchar_t* prefix, const wchar_t* suffix) {
    // Halves round away from zero at the last decimal shown, as Round does;
    // a value too large for that has no digits left to round.
    double magnitude = std::fabs(value);
    const double scale = std::pow(10.0, static_cast<double>(s.decimals));
    if (magnitude * scale < 9007199254740992.0) magnitude = std::floor(magnitude * scale + 0.5) / scale;
    std::string digits(static_cast<size_t>(s.decimals) + 400, '\0');
    int n = snprintf(&digits[0], digits.size(), "%.*f", static_cast<int>(s.decimals), magnitude);
    digits.resize(static_cast<size_t>(n));
    const size_t point = digits.find('.');
    std::string whole = digits.substr(0, point), fraction = point == std::string::npos ? "" : digits.substr(point);
    if (!s.leading && whole == "0" && !fraction.empty()) whole.clear();
    std::wstring out;
    for (size_t i = 0; i < whole.size(); i++) {
        if (s.group && i > 0 && (whole.size() - i) % 3 == 0) out += L',';
        out += static_cast<wchar_t>(whole[i]);
    }
    for (char c : fraction) out += static_cast<wchar_t>(c);
    out = prefix + out + suffix;
    // A value that rounds to zero has no sign.
    const bool negative = value < 0 && digits.find_first_not_of("0.") != std::string::npos;
    if (negative) out = s.parens ? L"(" + out + L")" : L"-" + out;
    return out;
}

HRESULT format_call(const DISPPARAMS* dp, VARIANT* result, double scale, const wchar_t* prefix,
                    const wchar_t* suffix) {
    double value = 0;
    Style s;
    HRESULT hr = read_style(dp, &value, &s);
    if (hr < 0) return hr;
    std::wstring t = format(value * scale, s, prefix, suffix);
    put_bstr(result, t.data(), t.size());
    return S_OK;
}

const wchar_t* const kMonths[] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                  L"July",    L"August",   L"September", L"October", L"November", L"December"};
const wchar_t* const kWeekdays[] = {L"Sunday", L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday"};

}  // namespace

// FormatNumber(value[, decimals[, leading digit[, parentheses[, grouping]]]]):
// 2 decimals, a leading 0, "-" and grouping unless asked otherwise.
VBS_HANDLER(FormatNumber) {
    VBS_ARGS("xnnnn");
    return format_call(dp, result, 1, L"", L"");
}

VBS_HANDLER(FormatCurrency) {
    VBS_ARGS("xnnnn");
    return format_call(dp, result, 1, L"$", L"");
}

// The value times 100, with "%".
VBS_HANDLER(FormatPercent) {
    VBS_ARGS("xnnnn");
    return format_call(dp, result, 100, L"", L"%");
}

// FormatDateTime(date[, format]): 0 the date text (as CStr writes it),
// 1 "Saturday, 2020 February 29", 2 "2020/02/29", 3 "13:05:00", 4 "13:05".
VBS_HANDLER(FormatDateTime) {
    VBS_ARGS("dn");
    const VARIANT* d = arg(dp, 1);
    long long f;
    if (d->vt != VT_DATE || !opt_i8(arg(dp, 2), 0, &f) || f < 0 || f > 4) return E_INVALIDARG;
    if (f == 0) return VariantChangeType(result, d, 0, VT_BSTR);
    SYSTEMTIME st;
    VariantTimeToSystemTime(d->date, &st);
    wchar_t buf[96];
    switch (f) {
    case 1:
        swprintf(buf, 96, L"%ls, %04d %ls %d", kWeekdays[st.wDayOfWeek], st.wYear, kMonths[st.wMonth - 1], st.wDay);
        break;
    case 2: swprintf(buf, 96, L"%04d/%02d/%02d", st.wYear, st.wMonth, st.wDay); break;
    case 3: swprintf(buf, 96, L"%02d:%02d:%02d", st.wHour, st.wMinute, st.wSecond); break;
    default: swprintf(buf, 96, L"%02d:%02d", st.wHour, st.wMinute); break;
    }
    put_bstr(result, buf, wcslen(buf));
    return S_OK;
}

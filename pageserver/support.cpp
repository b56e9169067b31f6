// Helpers the pages and page objects share: call arguments, text of values,
// script errors of our own, file extensions, files and sockets.
#include <fcntl.h>
#include <strings.h>
#include <malloc.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <cstring>
#include <cwchar>

#include "arbor.h"

void append_text(std::wstring& out, const VARIANT* v) {
    _variant_t text;
    if (SUCCEEDED(VariantChangeType(&text, v, 0, VT_BSTR))) {
        if (text.bstrVal) out.append(text.bstrVal, SysStringLen(text.bstrVal));
        return;
    }
    wchar_t raw[48];
    swprintf(raw, sizeof raw / sizeof raw[0], L"VARIANT:0x%x[0x%llx]", (unsigned)v->vt,
             (unsigned long long)v->llVal);
    out += raw;
}

bool default_text(IDispatch* p, std::wstring& out) {
    if (!p) return false;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    _variant_t result;
    if (FAILED(p->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr,
                         nullptr)))
        return false;
    if (result.vt != VT_BSTR) return false;
    if (result.bstrVal) out.append(result.bstrVal, SysStringLen(result.bstrVal));
    return true;
}

HRESULT refuse(EXCEPINFO* e, HRESULT hr, WORD code, const wchar_t* text) {
    return dispatch::refuse(e, L"Arbor", hr, code, text);
}

bool has_extension(const char* path, const char* ext) {
    const char* p = path + strlen(path);
    while (p > path && p[-1] != '/' && p[-1] != '.') --p;
    if (p == path || p[-1] != '.') return false;
    return strcasecmp(p - 1, ext) == 0;
}

std::wstring read_text(FILE* f) {
    std::string bytes;
    char chunk[256];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
    fclose(f);
    size_t need = utf8_wchar(nullptr, 0, bytes.c_str());
    if (need == 0) return std::wstring();
    std::vector<wchar_t> text(need);
    utf8_wchar(text.data(), need, bytes.c_str());
    // A byte-order mark that an editor put before the page is no text of it.
    return std::wstring(text.data() + (text[0] == L'\uFEFF' ? 1 : 0));
}

bool send_all(int sock, const void* data, size_t len, int flags) {
    return len == 0 || ccs_send(sock, data, len, flags) > 0;
}

bool send_text(int sock, const char* text) { return send_all(sock, text, strlen(text)); }

std::string utf8(const std::wstring& text) {
    std::string out;
    append_utf8(out, text, utf8_size(text));
    return out;
}

size_t utf8_size(const std::wstring& text) {
    size_t need = wchar_utf8(nullptr, 0, text.c_str());
    return need ? need - 1 : 0;
}

void append_utf8(std::string& out, const std::wstring& text, size_t size) {
    size_t at = out.size();
    out.resize(at + size + 1);  // the converter ends with a zero
    wchar_utf8(&out[at], size + 1, text.c_str());
    out.resize(at + size);
}

std::atomic<bool> g_stopping{false};
std::atomic<int> g_script_seconds{90};

RunLimit page_limit() {
    RunLimit limit;
    limit.deadline = RunLimit::clock::now() + std::chrono::seconds(g_script_seconds.load());
    limit.abort = &g_stopping;
    return limit;
}

void give_back_memory() {
    // Freed memory stays with the allocator's arenas until trimmed; after
    // many connections come and go the process would keep their peak. At
    // most one trim a second, whoever asks.
    static std::atomic<long long> last{0};
    long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    long long then = last.load();
    if (now - then >= 1000 && last.compare_exchange_strong(then, now)) malloc_trim(0);
}

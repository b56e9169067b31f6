// A page or WebSocket script that failed: the failure line on standard
// error names its file and the line in that file, and a page is answered
// 500 with a short HTML body saying it failed. What went wrong is in the
// server's log; the reply shows it only when the server runs with
// DetailedErrors, since an error's text can tell a visitor about the
// site's insides.
#include <cstring>
#include <string>

#include "arbor.h"

namespace {

// The path as it goes into a log line: control bytes and "%" as "%XX",
// so that a line never carries a control character from a file name.
std::string log_text(const char* path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
        if (*p < 0x20 || *p == 0x7f || *p == '%') {
            out += '%';
            out += hex[*p >> 4];
            out += hex[*p & 15];
        } else {
            out += static_cast<char>(*p);
        }
    }
    return out;
}

std::string html_text(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

void report_script_failure(const Outcome& outcome, const char* path) {
    std::string where = log_text(path);
    console_printf(stderr, L"![0x%x]%ls in line:%d of %s\n", static_cast<unsigned>(outcome.hr),
                   outcome.description.c_str(), outcome.line, where.c_str());
}

void send_page_failure(int sock, const context* ctx, const Outcome& outcome, const char* path) {
    std::string body =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Page failed</title></head>\n"
        "<body><h1>Page failed</h1>\n<p>The server could not make this page.</p>\n";
    if (g_detailed_errors) {
        char code[16];
        snprintf(code, sizeof code, "0x%x", static_cast<unsigned>(outcome.hr));
        body += "<pre>" + html_text(utf8(outcome.description)) + " in line " +
                std::to_string(outcome.line) + " of " + html_text(log_text(path)) + " (" + code +
                ")</pre>\n";
    }
    body += "</body></html>\n";
    std::string head = "HTTP/1.0 500 Error\r\ncontent-type: text/html; charset=utf-8\r\ncontent-length: " +
                       std::to_string(body.size()) + "\r\n\r\n";
    const char* method = ctx && ctx->hdr.m_pMethod ? ctx->hdr.m_pMethod : "";
    if (strcmp(method, "HEAD") != 0) head += body;
    send_all(sock, head.data(), head.size());
}

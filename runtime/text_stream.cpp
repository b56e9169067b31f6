// Text streams over bytes: decoding and encoding UTF-8, lines and columns.
#include "text_stream.h"

#include <cwchar>

namespace {

enum : DISPID {
    DISPID_READ = 1,
    DISPID_READLINE,
    DISPID_READALL,
    DISPID_SKIP,
    DISPID_SKIPLINE,
    DISPID_ATENDOFSTREAM,
    DISPID_ATENDOFLINE,
    DISPID_LINE,
    DISPID_COLUMN,
    DISPID_WRITE,
    DISPID_WRITELINE,
    DISPID_WRITEBLANKLINES,
    DISPID_CLOSE,
};

const wchar_t kSource[] = L"TextStream";
const size_t kChunk = 4096;

// Script errors of the stream, numbered as the language numbers them.
HRESULT fail(const dispatch::Call& c, WORD code, const wchar_t* text) {
    return dispatch::refuse(c.error, kSource, static_cast<HRESULT>(0x800A0000u | code), code, text);
}

// A count argument: a whole number of at least 0.
HRESULT count_of(const dispatch::Call& c, UINT n, long long* out) {
    _variant_t v;
    HRESULT hr = VariantChangeType(&v, c.arg(n), 0, VT_I8);
    if (FAILED(hr)) return hr;
    if (v.llVal < 0) return fail(c, 5, L"Invalid procedure call or argument");
    *out = v.llVal;
    return S_OK;
}

// Length of the UTF-8 sequence a lead byte starts; 0 for a byte that
// cannot start one.
size_t sequence_length(unsigned char b) {
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

}  // namespace

void ByteSink::write_text(const wchar_t* text) {
    size_t need = wchar_utf8(nullptr, 0, text);
    std::string bytes(need, '\0');
    size_t n = wchar_utf8(&bytes[0], need, text);
    if (n > 1) write(bytes.data(), n - 1);
}

const dispatch::Table<TextStream>& TextStream::members() {
    using dispatch::kAny;
    using dispatch::takes;
    static const dispatch::Table<TextStream> table = {
        dispatch::notice(SourceBaseName(__FILE__), __LINE__), DISP_E_MEMBERNOTFOUND, kSource,
        {{L"Read", DISPID_READ, &TextStream::read, takes(kAny)},
         {L"ReadLine", DISPID_READLINE, &TextStream::read_line, {}},
         {L"ReadAll", DISPID_READALL, &TextStream::read_all, {}},
         {L"Skip", DISPID_SKIP, &TextStream::skip, takes(kAny)},
         {L"SkipLine", DISPID_SKIPLINE, &TextStream::skip_line, {}},
         {L"AtEndOfStream", DISPID_ATENDOFSTREAM, &TextStream::at_end_of_stream, {}},
         {L"AtEndOfLine", DISPID_ATENDOFLINE, &TextStream::at_end_of_line, {}},
         {L"Line", DISPID_LINE, &TextStream::line, {}},
         {L"Column", DISPID_COLUMN, &TextStream::column, {}},
         {L"Write", DISPID_WRITE, &TextStream::write, takes(kAny)},
         {L"WriteLine", DISPID_WRITELINE, &TextStream::write_line, {}},
         {L"WriteBlankLines", DISPID_WRITEBLANKLINES, &TextStream::write_blank_lines, takes(kAny)},
         {L"Close", DISPID_CLOSE, &TextStream::close, {}}}};
    return table;
}

TextStream::TextStream(ByteSource* source) : m_source(source), m_sink(nullptr) {}
TextStream::TextStream(ByteSink* sink) : m_source(nullptr), m_sink(sink) {}

TextStream::~TextStream() {
    delete m_source;
    delete m_sink;
}

// A stream over a named file names it in its errors ("Bad file mode: a.txt").
HRESULT TextStream::refuse(const dispatch::Call& c, WORD code, const wchar_t* text) {
    if (m_name.empty()) return fail(c, code, text);
    const std::wstring named = std::wstring(text) + L": " + m_name;
    return fail(c, code, named.c_str());
}

// Decodes what was read so far; a character cut at the end of the bytes
// waits for the next read, unless the source has ended.
bool TextStream::fill(size_t n) {
    while (m_text.size() - m_at < n && !m_ended) {
        if (m_at > 0) {
            m_text.erase(0, m_at);
            m_at = 0;
        }
        char buf[kChunk];
        size_t got = m_source->read(buf, sizeof buf);
        if (got == 0) m_ended = true;
        m_bytes.append(buf, got);
        size_t i = 0;
        while (i < m_bytes.size()) {
            unsigned char b = static_cast<unsigned char>(m_bytes[i]);
            size_t len = sequence_length(b);
            if (len == 0) {
                m_text += L'\xFFFD';
                ++i;
                continue;
            }
            unsigned long ch = len == 1 ? b : b & (0x7F >> len);
            size_t k = 1;
            for (; k < len && i + k < m_bytes.size(); ++k) {
                unsigned char cb = static_cast<unsigned char>(m_bytes[i + k]);
                if ((cb & 0xC0) != 0x80) break;
                ch = ch << 6 | (cb & 0x3F);
            }
            // Cut by the read: the rest may come with the next one.
            if (k < len && i + k == m_bytes.size() && !m_ended) break;
            const bool whole = k == len && !(len == 3 && (ch < 0x800 || (ch >= 0xD800 && ch <= 0xDFFF))) &&
                               !(len == 4 && (ch < 0x10000 || ch > 0x10FFFF));
            m_text += whole ? static_cast<wchar_t>(ch) : L'\xFFFD';
            i += whole ? len : (k > 1 ? k : 1);
        }
        m_bytes.erase(0, i);
        // A byte-order mark opening the stream says how the text is
        // encoded; it is not part of the text.
        if (!m_opened && !m_text.empty()) {
            m_opened = true;
            if (m_text[0] == L'\xFEFF') m_text.erase(0, 1);
        }
    }
    return m_text.size() > m_at;
}

wchar_t TextStream::peek() { return fill(1) ? m_text[m_at] : 0; }

// A line ends at LF, at CR LF (counted once, at the LF) or at a CR alone.
wchar_t TextStream::take() {
    wchar_t ch = m_text[m_at++];
    if (ch == L'\n' || (ch == L'\r' && !(fill(1) && m_text[m_at] == L'\n'))) {
        ++m_line;
        m_column = 1;
    } else {
        ++m_column;
    }
    return ch;
}

// The characters up to the line end (LF, CR LF or CR), which is taken but
// not returned.
std::wstring TextStream::take_line(bool keep) {
    std::wstring text;
    while (fill(1)) {
        wchar_t ch = take();
        if (ch == L'\n') break;
        if (ch == L'\r') {
            if (fill(1) && m_text[m_at] == L'\n') take();
            break;
        }
        if (keep) text += ch;
    }
    return text;
}

HRESULT TextStream::readable(const dispatch::Call& c) {
    if (m_closed || !m_source) return refuse(c, 54, L"Bad file mode");
    return S_OK;
}

HRESULT TextStream::writable(const dispatch::Call& c) {
    if (m_closed || !m_sink) return refuse(c, 54, L"Bad file mode");
    return S_OK;
}

HRESULT TextStream::read(const dispatch::Call& c) {
    HRESULT hr = readable(c);
    long long n = 0;
    if (SUCCEEDED(hr)) hr = count_of(c, 1, &n);
    if (FAILED(hr)) return hr;
    if (n > 0 && !fill(1)) return refuse(c, 62, L"Input past end of file");
    std::wstring text;
    while (static_cast<long long>(text.size()) < n && fill(1)) text += take();
    c.give(_variant_t(text.c_str()));
    return S_OK;
}

HRESULT TextStream::read_line(const dispatch::Call& c) {
    HRESULT hr = readable(c);
    if (FAILED(hr)) return hr;
    if (!fill(1)) return refuse(c, 62, L"Input past end of file");
    c.give(_variant_t(take_line(true).c_str()));
    return S_OK;
}

HRESULT TextStream::read_all(const dispatch::Call& c) {
    HRESULT hr = readable(c);
    if (FAILED(hr)) return hr;
    std::wstring text;
    while (fill(kChunk)) {
        size_t before = text.size();
        while (m_at < m_text.size()) text += take();
        if (text.size() == before) break;
    }
    c.give(_variant_t(text.c_str()));
    return S_OK;
}

HRESULT TextStream::skip(const dispatch::Call& c) {
    HRESULT hr = readable(c);
    long long n = 0;
    if (SUCCEEDED(hr)) hr = count_of(c, 1, &n);
    if (FAILED(hr)) return hr;
    while (n-- > 0 && fill(1)) take();
    return S_OK;
}

HRESULT TextStream::skip_line(const dispatch::Call& c) {
    HRESULT hr = readable(c);
    if (FAILED(hr)) return hr;
    if (!fill(1)) return refuse(c, 62, L"Input past end of file");
    take_line(false);
    return S_OK;
}

HRESULT TextStream::at_end_of_stream(const dispatch::Call& c) {
    HRESULT hr = readable(c);
    if (FAILED(hr)) return hr;
    c.give(_variant_t(!fill(1)));
    return S_OK;
}

HRESULT TextStream::at_end_of_line(const dispatch::Call& c) {
    HRESULT hr = readable(c);
    if (FAILED(hr)) return hr;
    wchar_t ch = peek();
    c.give(_variant_t(ch == 0 || ch == L'\n' || ch == L'\r'));
    return S_OK;
}

HRESULT TextStream::line(const dispatch::Call& c) {
    c.give(_variant_t(static_cast<long long>(m_line)));
    return S_OK;
}

HRESULT TextStream::column(const dispatch::Call& c) {
    c.give(_variant_t(static_cast<long long>(m_column)));
    return S_OK;
}

// Writes a text and counts its lines and columns as reading does.
HRESULT TextStream::put(const wchar_t* text) {
    m_sink->write_text(text);
    for (const wchar_t* p = text; *p; ++p) {
        if (*p == L'\n') {
            ++m_line;
            m_column = 1;
        } else {
            ++m_column;
        }
    }
    return S_OK;
}

HRESULT TextStream::write(const dispatch::Call& c) {
    HRESULT hr = writable(c);
    if (FAILED(hr)) return hr;
    _variant_t text;
    hr = VariantChangeType(&text, c.arg(1), 0, VT_BSTR);
    if (FAILED(hr)) return hr;
    return put(text.bstrVal ? text.bstrVal : L"");
}

HRESULT TextStream::write_line(const dispatch::Call& c) {
    HRESULT hr = writable(c);
    if (FAILED(hr)) return hr;
    std::wstring line;
    if (c.count() > 0) {
        _variant_t text;
        hr = VariantChangeType(&text, c.arg(1), 0, VT_BSTR);
        if (FAILED(hr)) return hr;
        line = text.bstrVal ? text.bstrVal : L"";
    }
    line += L'\n';
    return put(line.c_str());
}

HRESULT TextStream::write_blank_lines(const dispatch::Call& c) {
    HRESULT hr = writable(c);
    long long n = 0;
    if (SUCCEEDED(hr)) hr = count_of(c, 1, &n);
    if (FAILED(hr)) return hr;
    const std::wstring lines(kChunk, L'\n');
    for (; n > 0; n -= static_cast<long long>(kChunk))
        put(lines.c_str() + (n < static_cast<long long>(kChunk) ? kChunk - static_cast<size_t>(n) : 0));
    return S_OK;
}

// The stream takes no more calls; its sink is told, the standard streams
// themselves stay open for Echo and the system's own messages.
HRESULT TextStream::close(const dispatch::Call&) {
    if (!m_closed && m_sink) m_sink->close();
    m_closed = true;
    return S_OK;
}

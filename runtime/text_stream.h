// TextStream: a script-visible stream of text over a source or a sink of
// bytes. The host's standard streams are text streams (WScript.StdIn,
// StdOut, StdErr, over the sources and sinks of host/std_streams.h); the
// file objects hand out the same class over files.
//
// Text is UTF-8 on the byte side and wide inside: a reading stream decodes
// as it goes (a byte that does not start or continue a character reads as
// U+FFFD, a byte-order mark at the very start is skipped), a writing stream
// encodes what it is given. Lines read end at LF, CR LF or a CR alone;
// WriteLine ends its line with LF. A stream reads or
// writes, never both; the other half of the members fails with
// "Bad file mode" (54), and every member fails after Close.
#pragma once
#include <string>

#include "plinth.h"

// Where a reading stream takes its bytes from.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to n bytes into buf; 0 at the end of the input.
    virtual size_t read(char* buf, size_t n) = 0;
};

// Where a writing stream puts its bytes.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(const char* bytes, size_t n) = 0;
    // A text up to its first zero character, encoded as UTF-8.
    virtual void write_text(const wchar_t* text);
    virtual void close() {}
};

class TextStream : public dispatch::Members<TextStream> {
public:
    // The stream owns its source or sink.
    explicit TextStream(ByteSource* source);
    explicit TextStream(ByteSink* sink);
    ~TextStream() override;

    static const dispatch::Table<TextStream>& members();

    // The file the stream reads or writes, named in its errors; a stream
    // without a name (a standard stream) names nothing.
    void set_name(const wchar_t* name) { m_name = name ? name : L""; }

private:
    // Reading: make at least n characters (or the rest) ready; false when
    // none is left.
    bool fill(size_t n);
    wchar_t peek();
    wchar_t take();  // one character, advancing Line and Column
    std::wstring take_line(bool keep);
    HRESULT refuse(const dispatch::Call& c, WORD code, const wchar_t* text);
    HRESULT readable(const dispatch::Call& c);
    HRESULT writable(const dispatch::Call& c);
    HRESULT put(const wchar_t* text);

    HRESULT read(const dispatch::Call& c);
    HRESULT read_line(const dispatch::Call& c);
    HRESULT read_all(const dispatch::Call& c);
    HRESULT skip(const dispatch::Call& c);
    HRESULT skip_line(const dispatch::Call& c);
    HRESULT at_end_of_stream(const dispatch::Call& c);
    HRESULT at_end_of_line(const dispatch::Call& c);
    HRESULT line(const dispatch::Call& c);
    HRESULT column(const dispatch::Call& c);
    HRESULT write(const dispatch::Call& c);
    HRESULT write_line(const dispatch::Call& c);
    HRESULT write_blank_lines(const dispatch::Call& c);
    HRESULT close(const dispatch::Call& c);

    ByteSource* m_source;
    ByteSink* m_sink;
    bool m_closed = false;
    bool m_ended = false;     // the source said it has no more
    bool m_opened = false;    // the first character was looked at (a byte-order mark)
    std::string m_bytes;      // read but not yet decoded (a cut character)
    std::wstring m_text;      // decoded, not yet taken
    size_t m_at = 0;          // the next character of m_text
    long m_line = 1, m_column = 1;
    std::wstring m_name;
};

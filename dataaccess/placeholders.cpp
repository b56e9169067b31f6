// Numbering '?' placeholders for a database that reads $1, $2, ...
#include "placeholders.h"

#include <cctype>
#include <cstdlib>

namespace {

// The end of a $tag$ opening at i (the index past its second '$'), or 0 when
// the '$' at i opens none.
size_t dollar_tag_end(const std::string& s, size_t i) {
    size_t j = i + 1;
    // A digit right after '$' marks a numbered parameter such as $1, not a tag; the tag name may
    // be empty, so $$ opens a quote.
    if (j < s.size() && isdigit(static_cast<unsigned char>(s[j]))) return 0;  // $1 is a parameter
    while (j < s.size() && (isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_' ||
                            static_cast<unsigned char>(s[j]) >= 0x80))
        ++j;
    // For "$ab$x" at i = 0 the scan stops at index 3 on the second '$' and 4 is returned; "$ab x"
    // has no closing '$' and gives 0.
    return j < s.size() && s[j] == '$' ? j + 1 : 0;
}

// '$' counts as part of a word, so a '$' right after a name, as in a$b$, opens no quote.
bool word_char(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

}  // namespace

std::string NumberPlaceholders(const std::string& sql, size_t* count, size_t* numbered) {
    std::string out;
    // The extra room is for '?' growing into $n, which is longer.
    out.reserve(sql.size() + 8);
    *count = 0;
    if (numbered) *numbered = 0;
    size_t i = 0;
    const size_t n = sql.size();
    while (i < n) {
        const char c = sql[i];
        if (c == '?') {
            // The count is raised before use, so the first '?' becomes $1: "a=? and b=?" gives
            // "a=$1 and b=$2" with *count 2.
            out += '$' + std::to_string(++*count);
            ++i;
        } else if (c == '\'' || c == '"') {
            // 'text' or "name"; a doubled quote stays inside. E'...' also
            // takes a backslash before any character.
            const bool escapes = c == '\'' && i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') &&
                                 (i < 2 || !word_char(sql[i - 2]));
            // The E must stand alone as a word: in xE'a' the character before E is a word
            // character, so backslashes are plain text there.
            size_t j = i + 1;
            while (j < n) {
                if (escapes && sql[j] == '\\' && j + 1 < n) {
                    j += 2;
                } else if (sql[j] == c) {
                    // A doubled quote, as in 'it''s', is skipped as a pair; only a single quote
                    // ends the literal.
                    if (j + 1 < n && sql[j + 1] == c) j += 2;
                    else break;
                } else {
                    ++j;
                }
            }
            // An unclosed literal runs to the end of the text; otherwise the closing quote is
            // copied with it.
            j = j < n ? j + 1 : n;
            out.append(sql, i, j - i);
            i = j;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            // The comment is copied up to the newline, which the next pass copies as ordinary
            // text.
            size_t j = sql.find('\n', i);
            j = j == std::string::npos ? n : j;
            out.append(sql, i, j - i);
            i = j;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t j = i + 2;
            int depth = 1;
            while (j < n && depth > 0) {
                if (sql[j] == '/' && j + 1 < n && sql[j + 1] == '*') depth++, j += 2;
                else if (sql[j] == '*' && j + 1 < n && sql[j + 1] == '/') depth--, j += 2;
                else ++j;
            }
            out.append(sql, i, j - i);
            i = j;
        } else if (c == '$' && (i == 0 || !word_char(sql[i - 1])) && dollar_tag_end(sql, i)) {
            // The same tag found again closes the literal, so $q$ a ? b $q$ is copied whole and
            // its '?' is not numbered; without a closing tag the literal runs to the end.
            const size_t open_end = dollar_tag_end(sql, i);
            const std::string tag = sql.substr(i, open_end - i);
            size_t close = sql.find(tag, open_end);
            size_t j = close == std::string::npos ? n : close + tag.size();
            out.append(sql, i, j - i);
            i = j;
        } else {
            // A word is copied whole, so the '$' inside a name such as a$b
            // is not taken for a quote.
            size_t j = i + 1;
            if (word_char(c))
                while (j < n && word_char(sql[j])) ++j;
            // A hand-written $n has already been taken whole by the word scan, so j > i + 1; $3
            // raises *numbered to 3, and digits followed by letters still read as their leading
            // number.
            if (c == '$' && numbered && j > i + 1 && isdigit(static_cast<unsigned char>(sql[i + 1]))) {
                size_t k = std::strtoul(sql.c_str() + i + 1, nullptr, 10);
                if (k > *numbered) *numbered = k;
            }
            out.append(sql, i, j - i);
            i = j;
        }
    }
    return out;
}

std::wstring PlaceholderCountMessage(size_t placeholders, size_t given) {
    // For 1 placeholder and 2 parameters this gives "The statement has 1 placeholder but 2
    // parameters were given".
    return L"The statement has " + std::to_wstring(placeholders) +
           (placeholders == 1 ? L" placeholder" : L" placeholders") + L" but " + std::to_wstring(given) +
           (given == 1 ? L" parameter was" : L" parameters were") + L" given";
}

// '?' placeholders in SQL text, as the PostgreSQL driver numbers them.
#pragma once

#include <string>

// The text with each '?' that stands for a parameter replaced by $1, $2, ...
// in order; *count is the number of them. A '?' inside a string literal
// ('...', E'...' with its backslash escapes, $tag$...$tag$), a quoted
// identifier ("...") or a comment (-- to the line end, /* */ nested) is text,
// left as it is. *numbered, when asked for, is the highest $n written in
// the text itself outside literals (0 for none).
std::string NumberPlaceholders(const std::string& sql, size_t* count, size_t* numbered = nullptr);

// The message when the parameters given do not match the placeholders.
std::wstring PlaceholderCountMessage(size_t placeholders, size_t given);

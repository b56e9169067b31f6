// '?' placeholders in SQL text, as the PostgreSQL driver numbers them.
#pragma once

#include <string>

// The text with each '?' that stands for a parameter replaced by $1, $2, ...
// in order; *count is the number of them. A '?' inside a string literal
// ('...', E'...' with its backslash escapes, $tag$...$tag$), a quoted
// identifier ("...") or a comment (-- to the line end, /* */ nested) is text,
// left as it is.
std::string NumberPlaceholders(const std::string& sql, size_t* count);

// The message when the parameters given do not match the placeholders.
std::wstring PlaceholderCountMessage(size_t placeholders, size_t given);

// Whether a text that a script gives a JSON value is well-formed JSON.
#pragma once

// Whether `text` is one well-formed JSON value of the kind that `open`
// starts ('{' an object, '[' an array), blanks allowed around it, or, when
// it does not start with `open`, whether it is well-formed as the contents
// between `open` and its closing bracket (members "k": v, ... or elements
// v, ...), which is how a value takes in text to merge.
bool json_well_formed(const wchar_t* text, wchar_t open);

// A script value given to Execute as a parameter, read into the kinds a
// driver binds: the drivers never see script values, and never splice a
// parameter into the statement's text.
#pragma once

#include <string>
#include <vector>

#include "plinth.h"

struct Parameter {
    enum class Kind { null, integer, real, boolean, date, text, bytes };
    Kind kind = Kind::null;
    long long integer = 0;
    double real = 0;      // also the date value for Kind::date
    bool boolean = false;
    std::string text;     // UTF-8 for Kind::text, the bytes for Kind::bytes
};

// Empty and Null bind as NULL; Booleans, integers, doubles, dates and
// strings as themselves; an array of numbers 0..255 as bytes; an object by
// its default value. False with the reason for anything else.
bool ReadParameter(const VARIANT* v, Parameter* out, std::wstring* why);

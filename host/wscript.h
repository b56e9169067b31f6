// The host object scripts reach as "WScript": one member, Echo.
#pragma once
#include "plinth.h"

class WScript : public dispatch::Members<WScript> {
public:
    static const dispatch::Table<WScript>& members();

private:
    HRESULT echo(const dispatch::Call& c);
};

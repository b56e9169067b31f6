// Script errors of the module's objects.
#include "wispobjects.h"

HRESULT ScriptError(const dispatch::Call& c, const wchar_t* source, WORD code,
                    const wchar_t* text) {
    return dispatch::refuse(c.error, source, static_cast<HRESULT>(0x800A0000u | code), code, text);
}

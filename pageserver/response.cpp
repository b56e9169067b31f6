// Response: collects a script page's output. The generated script calls
// WriteBlock(n) for literal block n and Write(v) for each "<%= %>" block;
// a script may call both itself, so arguments are checked.
#include "arbor.h"

const dispatch::Table<Response>& Response::members() {
    static const dispatch::Table<Response> table = {
        dispatch::notice("ARBOR", __LINE__), E_FAIL, L"Arbor",
        {{L"WriteBlock", DISPID_WRITEBLOCK, &Response::write_block, dispatch::takes(VT_I8)},
         {L"Write", DISPID_WRITE, &Response::write, dispatch::takes(dispatch::kAny)}}};
    return table;
}

HRESULT Response::write_block(const dispatch::Call& c) {
    const VARIANT* v = c.arg(1);
    if (v->llVal < 0 || static_cast<unsigned long long>(v->llVal) >= soto.size())
        return refuse(c.error, HR_BADINDEX, 9, L"Subscript out of range");
    resbuf += soto[static_cast<size_t>(v->llVal)];
    return S_OK;
}

HRESULT Response::write(const dispatch::Call& c) {
    append_text(resbuf, c.arg(1));
    return S_OK;
}

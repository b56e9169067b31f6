// Client: the WebSocket connection as its script sees it. Send(v) sends the
// text of v as one text frame; whether the peer got it is not reported.
#include <sys/socket.h>

#include <cwchar>

#include "arbor.h"

HRESULT Client::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) {
    if (cNames && rgszNames && rgszNames[0] && wcscasecmp(rgszNames[0], L"Send") == 0) {
        *rgDispId = DISPID_SEND;
        return S_OK;
    }
    return E_FAIL;
}

HRESULT Client::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams, VARIANT*,
                       EXCEPINFO*, UINT*) {
    if (dispIdMember != DISPID_SEND) return E_FAIL;
    VARIANT* v = arg(pDispParams, 1);
    if (!v) return DISP_E_BADPARAMCOUNT;
    std::wstring text;
    append_text(text, v);
    std::string bytes = utf8(text);
    ws_send(m_sock, bytes.data(), bytes.size(), MSG_NOSIGNAL, nullptr, WS_OP_TEXT);
    return S_OK;
}

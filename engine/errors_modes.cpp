// The error modes that the script can handle: each names the error in the
// record and hands it to the handler of the current call frame, whose result
// is the tick's result. The other error modes stop the run at once.
#include "statements.h"

namespace {


void set_record(Error& e, WORD code, const wchar_t* description) {
    e.set_number(code);
    e.m_line = 0;
    SysFreeString(e.bstrSource);
    e.bstrSource = SysAllocString(L"Vellum");
    SysFreeString(e.bstrDescription);
    e.bstrDescription = SysAllocString(description);
}

}  // namespace

bool NameValueError(Error& e) {
    static const struct {
        HRESULT hr;
        WORD code;
        const wchar_t* text;
    } kErrors[] = {
        {DISP_E_DIVBYZERO, 11, L"Div by 0"},
        {DISP_E_TYPEMISMATCH, 13, L"Type mismatch"},
        {DISP_E_OVERFLOW, 6, L"Overflow"},
        {CTL_E_INVALIDUSEOFNULL, 94, L"Invalid use of Null"},
    };
    for (const auto& k : kErrors) {
        if (e.m_hr != k.hr) continue;
        set_record(e, k.code, k.text);
        return true;
    }
    return false;
}

bool CProcessor::clock_throw_object(word_t&) {
    Error& e = *m_err;
    if (e.m_hr == DISP_E_BADPARAMCOUNT) {
        set_record(e, 450, L"Bad param count");
    } else if (e.m_hr == CO_E_CLASSSTRING) {
        set_record(e, 429, L"Bad class name");
    } else if (e.number() == 0 && NameValueError(e)) {
        // A library function refused a value as an operator would.
    } else if (e.number() == 0) {
        // The callee wrote no error of its own: name it after the failure
        // code, so that a script under On Error Resume Next sees it.
        WORD code = static_cast<WORD>(e.m_hr & 0xFFFF);
        const wchar_t* text = L"Object error";
        if (e.m_hr == E_INVALIDARG) code = 5, text = L"Invalid argument";
        if (e.m_hr == DISP_E_MEMBERNOTFOUND) code = 438, text = L"No member";
        if (e.m_hr == E_NOTIMPL) code = 445, text = L"Not implemented";
        e.set_number(code);
        if (!e.bstrSource) e.bstrSource = SysAllocString(L"Vellum");
        if (!e.bstrDescription) e.bstrDescription = SysAllocString(text);
    }
    return (this->*m_onerr.back())();
}

bool CProcessor::clock_throw_unknownname(word_t&) {
    set_record(*m_err, 500, L"Unknown name");
    return (this->*m_onerr.back())();
}

bool CProcessor::clock_throw_undefined(word_t& w) {
    const std::wstring text = L"Undefined procedure '" + std::wstring(w.s.c_str()) + L"'";
    set_record(*m_err, 516, text.c_str());
    return (this->*m_onerr.back())();
}

bool CProcessor::clock_throw_noobject(word_t&) {
    set_record(*m_err, 424, L"No object");
    return (this->*m_onerr.back())();
}

bool CProcessor::clock_throw_outofstack(word_t&) {
    set_record(*m_err, 28, L"Out of stack space");
    return (this->*m_onerr.back())();
}

bool CProcessor::clock_throw_nomember(word_t&) {
    set_record(*m_err, 438, L"No member");
    return (this->*m_onerr.back())();
}

// Not handled: the run stops and is reported as a runtime error of its own.
bool CProcessor::clock_throw_statement(word_t&) {
    m_err->Clear();
    return false;
}

// CProgram: the compiled form of a script body. The constructor scans and
// compiles in one pass into the flat word list m_code and fills the name
// tables; the main program then binds the whole tree. Procedures, classes
// and closures are child programs owned by their parent.
#pragma once
#include <map>
#include <vector>
#include "plinth.h"
#include "word.h"

class CProgram;
typedef _com_ptr_t<_com_IIID<CProgram, &IID_NULL>> _prog_ptr_t;

class CProgram : public IDispatch {
public:
    // A parse mode gets each token (start, length) and returns where scanning goes on.
    typedef const wchar_t* (CProgram::*mode_t)(const wchar_t*, size_t);

    enum DIMSCOPE { DSC_PUBLIC = 0, DSC_PRIVATE = 1 };
    struct dim_names_t { DIMSCOPE s; size_t i; };
    struct funcs_t { DIMSCOPE s; _prog_ptr_t p; };

    mode_t m_parse_mode;
    istring parse_dim_name;
    std::vector<SAFEARRAYBOUND> parse_dim_array_sab;
    istring parse_const_name;
    bool parse_const_positive;
    bool parse_function_paran_default_positive;
    bool m_option_explicit;
    istring m_name;
    std::vector<istring> m_params;
    std::map<istring, dim_names_t> m_dim_names;
    std::vector<_variant_t> m_dim_defs;
    std::map<istring, funcs_t> m_funcs;
    std::map<istring, funcs_t> m_plets;
    _prog_ptr_t m_default;
    std::map<istring, _prog_ptr_t> m_classes;
    std::vector<_prog_ptr_t> m_closures;
    std::map<istring, size_t> m_clo_names;
    std::vector<_variant_t> m_clo_defs;
    std::vector<size_t> m_clo_ids;
    std::map<istring, _variant_t> m_consts;
    std::map<istring, size_t> m_labels;
    std::vector<word_t> m_code;
    CProgram* m_parent;
    CProgram* m_granpa;
    size_t m_lines;
    ULONG m_refc;

    CProgram(const wchar_t*& source, mode_t mode, CProgram* parent);
    virtual ~CProgram();

    // IUnknown / IDispatch: only reference counting works; a program is
    // shared by reference, never called by name.
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

    static const handler_t* map_word(const istring& s);
    void bind();

    // Parse modes.
    const wchar_t* parse_(const wchar_t* t, size_t n);
    const wchar_t* parse_option(const wchar_t* t, size_t n);
    const wchar_t* parse_dim(const wchar_t* t, size_t n);
    const wchar_t* parse_dim_array(const wchar_t* t, size_t n);
    const wchar_t* parse_public(const wchar_t* t, size_t n);
    const wchar_t* parse_private(const wchar_t* t, size_t n);
    const wchar_t* parse_const(const wchar_t* t, size_t n);
    const wchar_t* parse_const_literal(const wchar_t* t, size_t n);
    const wchar_t* parse_redim(const wchar_t* t, size_t n);
    const wchar_t* parse_function(const wchar_t* t, size_t n);
    const wchar_t* parse_function_name(const wchar_t* t, size_t n);
    const wchar_t* parse_function_noname(const wchar_t* t, size_t n);
    const wchar_t* parse_function_param(const wchar_t* t, size_t n);
    const wchar_t* parse_function_param_default(const wchar_t* t, size_t n);
    const wchar_t* parse_property(const wchar_t* t, size_t n);
    const wchar_t* parse_class(const wchar_t* t, size_t n);
    const wchar_t* parse_class_name(const wchar_t* t, size_t n);
    const wchar_t* parse_on(const wchar_t* t, size_t n);
    const wchar_t* parse_onerror(const wchar_t* t, size_t n);
    const wchar_t* parse_onerrorresume(const wchar_t* t, size_t n);
    const wchar_t* parse_onerrorgoto(const wchar_t* t, size_t n);
    const wchar_t* parse_end(const wchar_t* t, size_t n);
    const wchar_t* parse_do(const wchar_t* t, size_t n);
    const wchar_t* parse_loop(const wchar_t* t, size_t n);
    const wchar_t* parse_for(const wchar_t* t, size_t n);
    const wchar_t* parse_select(const wchar_t* t, size_t n);
    const wchar_t* parse_case(const wchar_t* t, size_t n);
    const wchar_t* parse_exit(const wchar_t* t, size_t n);

    // Helpers the modes share. The compiler may add more below.
    void push_word(const istring& s);
    void push_word(const istring& s, const handler_t* p, const _variant_t& v);
    void join_word(const wchar_t* t, size_t n);
};

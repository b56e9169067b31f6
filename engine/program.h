// CProgram: the compiled form of a script body. The constructor scans and
// compiles in one pass into the flat word list m_code and fills the name
// tables; the main program then binds the whole tree. Procedures, classes
// and closures are child programs owned by their parent.
#pragma once
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>
#include "jump_targets.h"
#include "member_cache.h"
#include "plinth.h"
#include "word.h"

class CProgram;
namespace plan { struct Plan; }
typedef _com_ptr_t<_com_IIID<CProgram, &IID_NULL>> _prog_ptr_t;

class CProgram : public dispatch::Object<> {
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
    bool parse_param_byval = false;  // ByVal was written before the parameter being read
    bool m_option_explicit;
    istring m_name;
    std::vector<istring> m_params;
    std::vector<bool> m_byval;  // per parameter: the procedure gets its own copy of the argument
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
    // By word index: the plan of the statement (or statement part) that
    // starts there, or null (plan.h). Made once when the tree is bound.
    std::vector<std::shared_ptr<const plan::Plan>> m_plans;
    CProgram* m_parent;
    CProgram* m_granpa;
    size_t m_lines;
    JumpTargets m_jumps;  // where the skips that start in m_code land, once found
    MemberCache m_members;  // what the member names in m_code resolved to on script objects

    CProgram(const wchar_t*& source, mode_t mode, CProgram* parent);
    virtual ~CProgram();
    // A tree points into itself (m_granpa, m_parent, closure words): never copied.
    CProgram(const CProgram&) = delete;
    CProgram& operator=(const CProgram&) = delete;

    // Only reference counting works: a program is shared by reference (one
    // thread at a time), never called by name.
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

    static const handler_t* map_word(const istring& s);
    void bind();

    // The first mistake the compiler found that makes the script unfit to
    // run, kept by the main program: its text ("" when there is none) and its
    // line, from 1. A host does not run a refused script.
    std::wstring m_refusal;
    size_t m_refusal_line = 0;
    void refuse(const std::wstring& text);
    // Refuses the script when its blocks, bodies, strings or parentheses do
    // not close (program_check.cpp); the main program runs it once compiled.
    void check();
    istring m_kind;            // a child's header word: sub, function, property or class
    istring m_closed_by;       // the word after the End that ended the body ("" when none did)
    size_t m_first_line = 0;   // the line the body starts on, from 1
    size_t m_unclosed_string = 0;  // main program: line of a string left open, from 1
    istring parse_header;      // scratch: the header word of the body being declared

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

    // Helpers the modes share.
    void push_word(const istring& s);
    void push_word(const istring& s, const handler_t* p, _variant_t v);
    void push_word(const istring& s, const handler_t* p, _variant_t v, size_t line);
    void join_word(const wchar_t* t, size_t n);
    // Hands the token to the main mode, which becomes current.
    const wchar_t* redispatch(const wchar_t* t, size_t n);
    // The last word is a statement separator (":" or line feed).
    bool at_statement_start() const;
    // The last word is the header marker `marker` (a plain word of that text).
    bool last_is_marker(const wchar_t* marker) const;
    // Registers a variable unless the name is already one of this body.
    void declare(const istring& name, DIMSCOPE scope);
    // The body of the Dim, Public and Private modes.
    const wchar_t* parse_declaration(const wchar_t* t, size_t n, DIMSCOPE scope);
    // A bound of Dim written as a name: a constant's whole number, or a refusal.
    bool dim_bound_constant(const istring& name, unsigned long long* upper);
    // Gives the variable just declared its array value from the collected bounds.
    void declare_array();
    // Joins the token to the last word when it is one of `seconds` and
    // continues in `next`; any other token is re-dispatched.
    const wchar_t* parse_second(const wchar_t* t, size_t n, std::initializer_list<const wchar_t*> seconds,
                                mode_t next);
    // Cuts the token that starts at `p`, counting the line feeds inside literals.
    const wchar_t* cut_token(const wchar_t* p);
    // A child of this body would pass the nesting limit.
    bool nested_too_deep() const;
    void bind_word(size_t index);
    void bind_child(CProgram* child);

    // A literal read from a token: number, &H, &B, string or date.
    struct literal_t {
        const wchar_t* end;  // where scanning goes on (past a number's fraction)
        istring s;           // the word's text
        _variant_t v;
        bool decimal;        // a decimal number: Const and parameter defaults apply a sign
    };
    static bool read_literal(const wchar_t* t, size_t n, literal_t& out);
    // Negates a decimal literal; &H and &B values and the rest keep their sign.
    static void apply_sign(literal_t& literal, bool positive);

    // Word-table entries the compiler tells words apart by (compared by address).
    struct entries_t {
        const handler_t *colon, *line_feed, *end, *plain, *literal, *json_obj, *json_ary;
        const handler_t *dim, *pdim, *gdim, *cdim, *closure;
    };
    static const entries_t& entries();

    // Scratch: the declaration mode that opened an array's bounds.
    mode_t parse_dim_mode;
    // Scratch: spaces or tabs stood before the current token. A "." after a
    // space starts a With member even after a call's name (WScript.Echo .x);
    // without one it continues a member chain (Application.Contents.Count).
    bool m_spaced = false;
};

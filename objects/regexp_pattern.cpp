// Compiling and matching a pattern, on the 32-bit (wide character) library
// of PCRE2.
//
// The pattern language is the one scripts write for this object:
//   - "$" without Multiline matches at the very end only, not before a
//     final line feed;
//   - "[]" matches nothing and "[^]" any character;
//   - \uhhhh and \xhh name characters; \u or \x without those digits is the
//     letter itself;
//   - a back reference to a group that took no part matches nothing (the
//     empty text) instead of failing;
//   - "." matches anything but a line feed; "^" and "$" with Multiline
//     match at line feeds; \d \w \s \b are ASCII;
//   - IgnoreCase folds letters of every script, not only ASCII.
// A text holding a value that is no character (a lone surrogate) can still
// be searched: that value matches nothing.
//
// Every match runs under limits, so that a pattern that would backtrack for
// ages, or nest without end, fails with an error the script can catch: a
// count of steps, a depth of nesting and a heap for the interpreter, and
// a stack of bounded size for the compiled (JIT) form.
#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

#include <new>

#include "regexp.h"

namespace regexp {

namespace {

// Steps one match may take (a step is a backtracking point tried).
const uint32_t kMatchLimit = 10000000;
// Nesting of backtracking points, and the heap the interpreter may take
// for them (in kibibytes).
const uint32_t kDepthLimit = 100000;
const uint32_t kHeapLimitKiB = 64 * 1024;
// The compiled form's stack: starts small, grows up to the limit.
const size_t kJitStackFirst = 32 * 1024;
const size_t kJitStackMost = 4 * 1024 * 1024;

const uint32_t kOptions = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS |
                          PCRE2_MATCH_UNSET_BACKREF | PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_BACKSLASH_C;

// What the script sees of a pattern the library refused.
void name_error(int error, WORD* code, const wchar_t** message) {
    switch (error) {
    case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS:
        *code = kParenthesis, *message = L"Expected ')' in regular expression";
        return;
    case PCRE2_ERROR_MISSING_SQUARE_BRACKET:
        *code = kBracket, *message = L"Expected ']' in regular expression";
        return;
    case PCRE2_ERROR_QUANTIFIER_INVALID:
        *code = kQuantifier, *message = L"Unexpected quantifier";
        return;
    case PCRE2_ERROR_CLASS_RANGE_ORDER:
        *code = kRange, *message = L"Invalid range in character set";
        return;
    default:
        *code = kSyntax, *message = L"Syntax error in regular expression";
    }
}

}  // namespace

struct Pattern::Parts {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* stack = nullptr;
    pcre2_match_data* data = nullptr;
};

Pattern::~Pattern() {
    if (!m_parts) return;
    pcre2_match_data_free(m_parts->data);
    pcre2_jit_stack_free(m_parts->stack);
    pcre2_match_context_free(m_parts->context);
    pcre2_code_free(m_parts->code);
    delete m_parts;
}

std::shared_ptr<Pattern> Pattern::compile(const std::wstring& text, bool ignore_case, bool multiline,
                                          WORD* code, const wchar_t** message) {
    uint32_t options = kOptions;
    if (ignore_case) options |= PCRE2_CASELESS;
    if (multiline) options |= PCRE2_MULTILINE;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
    if (!cc) throw std::bad_alloc();
    // Line feeds alone end lines, whatever the library's build chose.
    pcre2_set_newline(cc, PCRE2_NEWLINE_LF);
    pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), options,
                                         &error, &offset, cc);
    pcre2_compile_context_free(cc);
    if (!compiled) {
        if (error == PCRE2_ERROR_HEAP_FAILED) throw std::bad_alloc();
        name_error(error, code, message);
        return nullptr;
    }

    std::shared_ptr<Pattern> p(new Pattern());
    p->m_parts = new Parts();
    p->m_parts->code = compiled;
    uint32_t count = 0;
    pcre2_pattern_info(compiled, PCRE2_INFO_CAPTURECOUNT, &count);
    p->m_groups = count;

    Parts& parts = *p->m_parts;
    parts.context = pcre2_match_context_create(nullptr);
    parts.data = pcre2_match_data_create_from_pattern(compiled, nullptr);
    if (!parts.context || !parts.data) throw std::bad_alloc();
    pcre2_set_match_limit(parts.context, kMatchLimit);
    pcre2_set_depth_limit(parts.context, kDepthLimit);
    pcre2_set_heap_limit(parts.context, kHeapLimitKiB);
    // Without the compiled form (a platform the JIT does not know, or
    // memory it cannot have) the interpreter matches the same way.
    if (pcre2_jit_compile(compiled, PCRE2_JIT_COMPLETE) == 0) {
        parts.stack = pcre2_jit_stack_create(kJitStackFirst, kJitStackMost, nullptr);
        if (parts.stack) pcre2_jit_stack_assign(parts.context, nullptr, parts.stack);
    }
    return p;
}

Pattern::Outcome Pattern::find(const std::wstring& subject, size_t from, Found* out) const {
    if (from > subject.size()) return NO_MATCH;
    const Parts& parts = *m_parts;
    int rc = pcre2_match(parts.code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from, 0,
                         parts.data, parts.context);
    if (rc == PCRE2_ERROR_NOMATCH) return NO_MATCH;
    if (rc == PCRE2_ERROR_NOMEMORY) throw std::bad_alloc();
    // Every other failure is a limit reached (steps, depth, heap, stack):
    // the text is valid by construction and the offsets are checked above.
    if (rc < 0) return TOO_COMPLEX;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(parts.data);
    out->begin = ovector[0];
    out->end = ovector[1];
    // A match ending before it begins (possible with \K inside a lookahead)
    // is taken as empty at its start.
    if (out->end < out->begin) out->end = out->begin;
    out->groups.assign(m_groups, {Found::kUnset, Found::kUnset});
    for (size_t i = 1; i <= m_groups && i < static_cast<size_t>(rc); ++i) {
        if (ovector[2 * i] == PCRE2_UNSET) continue;
        size_t b = ovector[2 * i], e = ovector[2 * i + 1];
        out->groups[i - 1] = {b, e < b ? b : e};
    }
    return MATCHED;
}

Pattern::Outcome Walk::next(Found* out) {
    if (m_done) return Pattern::NO_MATCH;
    Pattern::Outcome o = m_pattern.find(m_subject, m_from, out);
    if (o != Pattern::MATCHED || !m_global) {
        m_done = true;
        return o;
    }
    m_from = out->end > out->begin ? out->end : out->end + 1;
    return o;
}

HRESULT TooComplex(const dispatch::Call& c) {
    return ScriptError(c, kSource, kTooComplex, L"Regular expression too complex to match");
}

}  // namespace regexp

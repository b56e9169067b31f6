// The dispatch kit: name lookup (members without a name are reached by
// identifier only, so the empty name is unknown), the unknown-name answers, argument checks
// and reference counting, through a small object built on it.
#include "dispatch.h"

#include <gtest/gtest.h>

#include "helpers.h"

namespace {

// A dispatch object whose members come from a static table. It counts live instances in s_alive
// and handler calls in m_calls.
class Probe : public dispatch::Members<Probe> {
public:
    static const dispatch::Table<Probe>& members() {
        // The table fields are, in order: the notice printed for an unknown name, the code for an
        // unknown identifier, the source name in error information, and the members with name,
        // identifier, handler and argument tags. The nameless entry is reached by DISPID_VALUE
        // only.
        static const dispatch::Table<Probe> table = {
            dispatch::notice("probe", 7), E_FAIL, L"Probe",
            {{L"Ping", 1, &Probe::ping, {}},
             {L"Pair", 2, &Probe::pair, dispatch::takes(VT_I8, dispatch::kAny)},
             {nullptr, DISPID_VALUE, &Probe::ping, {}}}};
        return table;
    }
    HRESULT ping(const dispatch::Call&) { return ++m_calls, S_OK; }
    HRESULT pair(const dispatch::Call& c) {
        ++m_calls;
        // arg(1) is the first argument in script order, so a call with (5, "x", 1) reads 5. The
        // table has already checked that it is VT_I8.
        m_first = c.arg(1)->llVal;
        return S_OK;
    }
    int m_calls = 0;
    long long m_first = 0;
    static int s_alive;
    Probe() { ++s_alive; }
    ~Probe() override { --s_alive; }
};
int Probe::s_alive = 0;

class Quiet : public dispatch::Members<Quiet> {
public:
    static const dispatch::Table<Quiet>& members() {
        // fail(E_FAIL) takes the place of a notice, so an unknown name returns E_FAIL and prints
        // nothing.
        static const dispatch::Table<Quiet> table = {dispatch::fail(E_FAIL), E_FAIL, L"", {}};
        return table;
    }
};

HRESULT IdOf(IDispatch* o, const wchar_t* name, DISPID* id) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    return o->GetIDsOfNames(IID_NULL, names, 1, 0, id);
}

// Calls member id with args in script order; rgvarg holds them last-first.
HRESULT CallOf(IDispatch* o, DISPID id, std::vector<_variant_t> args, EXCEPINFO* e = nullptr) {
    // The VARIANTs are shallow copies, and args keeps the owned strings alive until Invoke
    // returns.
    std::vector<VARIANT> rgvarg(args.rbegin(), args.rend());
    DISPPARAMS dp = {rgvarg.data(), nullptr, static_cast<UINT>(rgvarg.size()), 0};
    return o->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, e, nullptr);
}

}  // namespace

TEST(DispatchKit, NamesMatchWithoutCase) {
    Probe p;
    const struct {
        const wchar_t* name;
        DISPID id;
    } cases[] = {{L"Ping", 1}, {L"PING", 1}, {L"pair", 2}};
    for (const auto& c : cases) {
        DISPID id = -99;
        EXPECT_EQ(IdOf(&p, c.name, &id), S_OK) << c.name;
        EXPECT_EQ(id, c.id);
    }
}

TEST(DispatchKit, AnUnknownNamePrintsTheNoticeOnlyWhereTheTableSaysSo) {
    const std::string out = StdoutOf([] {
        Probe p;
        Quiet q;
        DISPID id;
        // Flushing after each result keeps the child's output in order with the notices.
        printf("%d\n", IdOf(&p, L"Pong", &id) == DISP_E_MEMBERNOTFOUND);
        fflush(stdout);
        printf("%d\n", IdOf(&q, L"Pong", &id) == E_FAIL);
        fflush(stdout);
        printf("%d\n", IdOf(&p, L"", &id) == DISP_E_MEMBERNOTFOUND);
    });
    EXPECT_EQ(out,
              "###GetIDsOfNames: Implement here 'probe' line 7. (Pong)\n1\n1\n"
              "###GetIDsOfNames: Implement here 'probe' line 7. ()\n1\n");
}

TEST(DispatchKit, ArgumentsAreCheckedBeforeTheHandlerRuns) {
    Probe p;
    EXCEPINFO e = {};
    // Pair expects two arguments. One argument gives a count error, while three are accepted and
    // the extra one is ignored.
    EXPECT_EQ(CallOf(&p, 2, {_variant_t(5LL)}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(CallOf(&p, 2, {_variant_t(L"5"), _variant_t(1LL)}, &e), DISP_E_TYPEMISMATCH);
    // 13 is the type-mismatch error number put into the exception information. The description and
    // source are BSTRs that the caller frees.
    EXPECT_EQ(e.wCode, 13);
    EXPECT_STREQ(BstrText(e.bstrDescription), L"Type mismatch");
    EXPECT_STREQ(BstrText(e.bstrSource), L"Probe");
    EXPECT_EQ(p.m_calls, 0);
    EXPECT_EQ(CallOf(&p, 2, {_variant_t(5LL), _variant_t(L"x"), _variant_t(1LL)}), S_OK);
    EXPECT_EQ(p.m_first, 5);
    EXPECT_EQ(CallOf(&p, DISPID_VALUE, {}), S_OK);
    EXPECT_EQ(CallOf(&p, 9, {}), E_FAIL);  // the table's code for an unknown identifier
    EXPECT_EQ(p.m_calls, 2);
    SysFreeString(e.bstrSource);
    SysFreeString(e.bstrDescription);
}

TEST(DispatchKit, TheLastReleaseDestroys) {
    Probe* p = new Probe;
    // A new Probe starts with one reference, so AddRef returns 2.
    EXPECT_EQ(p->AddRef(), 2u);
    EXPECT_EQ(p->Release(), 1u);
    EXPECT_EQ(Probe::s_alive, 1);
    EXPECT_EQ(p->Release(), 0u);
    EXPECT_EQ(Probe::s_alive, 0);
}

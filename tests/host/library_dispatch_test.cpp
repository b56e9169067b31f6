// The dispatch table, name lookup (constants, functions, modules by bare
// name), Invoke's conventions and object creation through the registry.
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "library_harness.h"

namespace {

// A registry directory of our own: the test module under the names the
// lookups use, a class-id file (in lower-case hex) and the module it names.
class Registry : public ::testing::Environment {
public:
    void SetUp() override {
        char tmpl[] = "/tmp/library_tests.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        for (const char* name :
             {"TESTMOD.so", "NOFACTORY.so", "BROKEN.so", "{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D}.so"})
            ASSERT_EQ(symlink(TEST_MODULE, (dir + "/" + name).c_str()), 0);
        std::ofstream(dir + "/TESTMOD.THING.clsid") << "{0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d}\n";
        setenv("REGISTRY", (dir + "/").c_str(), 1);
    }
    void TearDown() override {
        for (const char* name : {"TESTMOD.so", "NOFACTORY.so", "BROKEN.so",
                                 "{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D}.so", "TESTMOD.THING.clsid"})
            unlink((dir + "/" + name).c_str());
        rmdir(dir.c_str());
    }
    std::string dir;
};
const auto* g_registry = ::testing::AddGlobalTestEnvironment(new Registry);

// The text an object gives for its default member.
std::wstring DefaultText(const VARIANT& obj) {
    if (obj.vt != VT_DISPATCH || !obj.pdispVal) return L"<no object>";
    _variant_t r;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    obj.pdispVal->Invoke(0, IID_NULL, 0, DISPATCH_METHOD, &none, &r, nullptr, nullptr);
    return Text(r);
}

struct ConstantCase {
    const wchar_t* name;
    DISPID id;
    _variant_t value;
};

}  // namespace

using Dispatch = Lib;

TEST_F(Dispatch, TableHas138EntriesWithConstantsOneTo48) {
    EXPECT_EQ(VBScript::s_disps.size(), 138u);
    EXPECT_EQ(VBScript::s_disps_ids.size(), 138u);
    for (size_t i = 0; i < 138; i++)
        EXPECT_EQ(VBScript::s_disps[i].vt != VT_EMPTY, i >= 1 && i <= 48) << "entry " << i;
}

// The engine fetches a constant once: S_FALSE, then Invoke with flags 0 and no
// parameter block.
TEST_F(Dispatch, ConstantsResolveWithSFalseAndInvokeWithoutParameters) {
    const ConstantCase cases[] = {
        {L"vbBinaryCompare", 1, 0LL},      {L"vbTextCompare", 2, 1LL},
        {L"vbSunday", 3, 1LL},             {L"vbSaturday", 9, 7LL},
        {L"vbUseSystemDayOfWeek", 10, 0LL}, {L"vbFirstFullWeek", 13, 3LL},
        {L"vbGeneralDate", 14, 0LL},       {L"vbShortTime", 18, 4LL},
        {L"vbObjectError", 19, 2147745792LL}, {L"vbUseDefault", 20, -2LL},
        {L"VBTRUE", 21, -1LL},             {L"vbFalse", 22, 0LL},
        {L"vbEmpty", 23, 0LL},             {L"vbDecimal", 37, 14LL},
        {L"vbByte", 38, 17LL},             {L"vbArray", 39, 8192LL},
        {L"vbCr", 40, L"\r"},              {L"vbcrlf", 41, L"\r\n"},
        {L"vbFormFeed", 42, L"\f"},        {L"vbLf", 43, L"\n"},
        {L"vbNewLine", 44, L"\n"},         {L"vbNullChar", 45, L""},
        {L"vbTab", 47, L"\t"},             {L"VBVERTICALTAB", 48, L"\v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "constant " << c.id);
        EXPECT_EQ(id(c.name, S_FALSE), c.id);
        _variant_t v;
        ASSERT_EQ(lib->Invoke(c.id, IID_NULL, 0, 0, nullptr, &v, nullptr, nullptr), S_OK);
        ASSERT_EQ(v.vt, c.value.vt);
        if (v.vt == VT_I8) {
            EXPECT_EQ(v.llVal, c.value.llVal);
        }
        if (v.vt == VT_BSTR) {
            EXPECT_EQ(Text(v), Text(c.value));
            EXPECT_NE(v.bstrVal, nullptr);  // vbNullChar is an empty string, not a null one
        }
    }
    _variant_t v;
    EXPECT_EQ(id(L"vbNullString", S_FALSE), 46);
    ASSERT_EQ(lib->Invoke(46, IID_NULL, 0, 0, nullptr, &v, nullptr, nullptr), S_OK);
    EXPECT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(v.bstrVal, nullptr);
}

TEST_F(Dispatch, FunctionsResolveWithSOkAtTheirIdentifiers) {
    EXPECT_EQ(id(L"", S_OK), 0);
    EXPECT_EQ(id(L"createobject", S_OK), 49);
    EXPECT_EQ(id(L"CStr", S_OK), 69);
    EXPECT_EQ(id(L"LBOUND", S_OK), 70);
    EXPECT_EQ(id(L"Randomize", S_OK), 73);
    EXPECT_EQ(id(L"Len", S_OK), 87);
    EXPECT_EQ(id(L"Filter", S_OK), 109);
    EXPECT_EQ(id(L"Now", S_OK), 110);
    EXPECT_EQ(id(L"FormatPercent", S_OK), 131);
}

TEST_F(Dispatch, IdentifiersOutsideTheTablesAreRefused) {
    _variant_t v;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // The empty name is the default member, which the library does not have.
    EXPECT_EQ(lib->Invoke(0, IID_NULL, 0, 1, &none, &v, nullptr, nullptr), E_NOTIMPL);
    for (DISPID d : {-1, -4, 138, 139, 100000})
        EXPECT_EQ(lib->Invoke(d, IID_NULL, 0, 1, &none, &v, nullptr, nullptr),
                  DISP_E_MEMBERNOTFOUND)
            << d;
    EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST_F(Dispatch, ObjectOperations) {
    void* p = nullptr;
    UINT n = 0;
    EXPECT_EQ(lib->QueryInterface(IID_IDispatch, &p), E_NOTIMPL);
    EXPECT_EQ(lib->GetTypeInfoCount(&n), E_NOTIMPL);
    EXPECT_EQ(lib->GetTypeInfo(0, 0, nullptr), E_NOTIMPL);
    EXPECT_EQ(lib->AddRef(), 2u);
    EXPECT_EQ(lib->Release(), 1u);
}

TEST_F(Dispatch, NullResultPointerIsTolerated) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(lib->Invoke(110, IID_NULL, 0, 1, &none, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(lib->Invoke(41, IID_NULL, 0, 0, nullptr, nullptr, nullptr, nullptr), S_OK);
}

// A name outside the table is a module of the registry directory: every
// lookup loads it again and appends a factory; every Invoke makes an object.
TEST_F(Dispatch, ModulesAreFoundByBareName) {
    EXPECT_EQ(id(L"TestMod", S_OK), 138);
    EXPECT_EQ(id(L"testmod", S_OK), 139);
    EXPECT_EQ(lib->m_cfs.size(), 2u);

    _variant_t a(1LL), b(L"x");
    VARIANT args[] = {b, a};
    DISPPARAMS dp{args, nullptr, 2, 0};
    _variant_t o1, o2;
    ASSERT_EQ(lib->Invoke(138, IID_NULL, 0, 3, &dp, &o1, nullptr, nullptr), S_OK);
    ASSERT_EQ(lib->Invoke(138, IID_NULL, 0, 3, &dp, &o2, nullptr, nullptr), S_OK);
    EXPECT_NE(o1.pdispVal, o2.pdispVal);
    // The module is asked with the name as written; the factory sees the call's arguments.
    EXPECT_EQ(DefaultText(o1), L"TestMod:2");
    _variant_t o3;
    ASSERT_EQ(lib->Invoke(139, IID_NULL, 0, 3, nullptr, &o3, nullptr, nullptr), S_OK);
    EXPECT_EQ(DefaultText(o3), L"testmod:0");
}

TEST_F(Dispatch, ModuleFailures) {
    id(L"NoSuchModule", E_FAIL);  // no file
    id(L"NoFactory", E_FAIL);     // the entry point refuses
    EXPECT_TRUE(lib->m_cfs.empty());
    DISPID d = id(L"Broken", S_OK);  // the factory cannot create
    _variant_t v;
    EXPECT_EQ(lib->Invoke(d, IID_NULL, 0, 3, nullptr, &v, nullptr, nullptr), E_FAIL);
    EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST_F(Dispatch, CreateObjectByProgrammaticIdentifier) {
    Call c = call(L"CreateObject", {L"testmod.THING"});
    ASSERT_EQ(c.hr, S_OK);
    EXPECT_EQ(DefaultText(c.v), L"{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D}:0");
    EXPECT_FAILS(call(L"CreateObject", {L"No.Such.Thing"}), CO_E_CLASSSTRING);
    EXPECT_FAILS(call(L"CreateObject", {5}), kInvalid);
    EXPECT_FAILS(call(L"CreateObject"), kInvalid);
    Call braced = call(L"CreateObject", {L"{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D}"});
    EXPECT_FAILS(braced, E_NOTIMPL);
    EXPECT_NE(braced.out.find("###CLSIDFromString: Implement here"), std::string::npos);
}

TEST_F(Dispatch, GetObjectByNewMoniker) {
    Call c = call(L"GetObject", {L"NEW:TestMod.Thing"});
    ASSERT_EQ(c.hr, S_OK);
    EXPECT_EQ(c.v.vt, VT_DISPATCH);
    EXPECT_FAILS(call(L"GetObject", {L"TestMod.Thing"}), E_FAIL);
    EXPECT_FAILS(call(L"GetObject", {1.5}), kInvalid);
}

// Every argument is followed through one reference; a missing one reads as
// the VT_ERROR placeholder, which no handler takes for a value.
TEST_F(Dispatch, ArgumentsAreFollowedThroughReferences) {
    _variant_t s(L"abc"), n(2LL);
    EXPECT_STR(call(L"Left", {ByRef(&s), ByRef(&n)}), L"ab");
    EXPECT_STR(call(L"TypeName", {ByRef(&n)}), L"Longlong");
    _variant_t missing;
    missing.vt = VT_ERROR;
    EXPECT_FAILS(call(L"Left", {s, missing}), kInvalid);
}

// A result past the cap on one block is refused before it is built and
// reported as E_OUTOFMEMORY, which the engine turns into "Out of memory";
// just below the cap the same functions succeed. The thread's cap is set to
// 64 KiB: 16,384 characters or 4,096 elements.
TEST_F(Dispatch, ResultsPastTheBlockCapRunOutOfMemory) {
    const std::wstring a9000(9000, L'a'), a8000(8000, L'a'), x6000(6000, L'x');
    const struct {
        const wchar_t* fn;
        std::vector<_variant_t> args;
        bool fits;
    } cases[] = {
        {L"Space", {16384}, true},
        {L"Space", {16385}, false},
        {L"String", {16385, L"x"}, false},
        {L"Replace", {a8000.c_str(), L"a", L"aa"}, true},
        {L"Replace", {a9000.c_str(), L"a", L"aa"}, false},
        {L"Replace", {a9000.c_str(), L"a", L"aa", 1, 3000}, true},  // only 3,000 replaced
        {L"Split", {std::wstring(4095, L' ').c_str()}, true},        // 4,096 pieces
        {L"Split", {std::wstring(4096, L' ').c_str()}, false},
        {L"Join", {Strings({x6000, x6000}), L","}, true},
        {L"Join", {Strings({x6000, x6000, x6000}), L","}, false},
        {L"Join", {Values({x6000.c_str(), 1, x6000.c_str(), 2.5, x6000.c_str()})}, false},
    };
    const size_t outer = SetBlockLimit(64 << 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        Call r = call(c.fn, c.args);
        if (c.fits) {
            EXPECT_EQ(r.hr, S_OK);
            EXPECT_NE(r.v.vt, VT_EMPTY);
        } else {
            EXPECT_FAILS(r, E_OUTOFMEMORY);
        }
    }
    SetBlockLimit(outer);
    // The runtime-wide cap, 256 Mi characters, holds without a thread's cap.
    EXPECT_FAILS(call(L"Space", {(256 << 20) + 1}), E_OUTOFMEMORY);
    EXPECT_FAILS(call(L"String", {0xFFFFFFFFLL, L"x"}), E_OUTOFMEMORY);
    EXPECT_FAILS(call(L"String", {0x100000000LL, L"x"}), kInvalid);  // past any string's length
}

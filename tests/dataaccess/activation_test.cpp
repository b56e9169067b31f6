// Activation of real modules: the built LEDGER.so through the registry that
// the build lays out in its bin folder, and a probe module that records how
// activation calls it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plinth.h"

namespace {

const GUID kLedger = {0x31EB20F2, 0xD07C, 0x4583, {0xAA, 0xC8, 0xD2, 0x0F, 0xE7, 0x23, 0x07, 0x70}};
const char* const kLedgerText = "{31EB20F2-D07C-4583-AAC8-D20FE7230770}";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Runs Execute("q").EOF on a connection and tells whether it was True.
bool ExecuteGivesEndOfFile(IDispatch* conn) {
    // GetIDsOfNames takes non-const name pointers, so the literals are cast; the lookup only reads
    // them.
    LPOLESTR execute = const_cast<LPOLESTR>(L"Execute"), eof = const_cast<LPOLESTR>(L"eof");
    DISPID id = 0;
    if (conn->GetIDsOfNames(IID_NULL, &execute, 1, 0, &id) < 0) return false;
    _variant_t query(L"q");
    // The _variant_t goes in as the single positional argument, with no named arguments; it adds
    // no fields, so its address serves as the VARIANT array.
    DISPPARAMS dp = {&query, nullptr, 1, 0};
    _variant_t rs;
    // Flags 3 allow the call either as a method or as a property get. The tag is checked before
    // pdispVal is touched, since a failing call may leave rs Empty.
    if (conn->Invoke(id, IID_NULL, 0, 3, &dp, &rs, nullptr, nullptr) < 0 || rs.vt != VT_DISPATCH) return false;
    if (rs.pdispVal->GetIDsOfNames(IID_NULL, &eof, 1, 0, &id) < 0) return false;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    _variant_t atEnd;
    if (rs.pdispVal->Invoke(id, IID_NULL, 0, 3, &none, &atEnd, nullptr, nullptr) < 0) return false;
    // Only VARIANT_TRUE counts; any other Boolean value or any other kind gives false.
    return atEnd.vt == VT_BOOL && atEnd.boolVal == VARIANT_TRUE;
}

// Each test gets an empty temporary folder that can stand in for the registry. REGISTRY points at
// the build's folder until UseOwnRegistry switches it to the temporary one.
class Activation : public testing::Test {
protected:
    // Names built by Put and Link are appended directly to this, so the trailing '/' is required.
    std::string m_tmp;  // a registry of the test's own, with its trailing '/'
    std::vector<std::string> m_files;

    void SetUp() override {
        char tmpl[] = "/tmp/activation_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_tmp = std::string(tmpl) + "/";
        setenv("REGISTRY", REGISTRY_DIR, 1);
    }
    void TearDown() override {
        // Every file made through Put or Link is removed first; rmdir succeeds only on an empty
        // folder, so a file created without them would leave the folder behind.
        for (const std::string& f : m_files) unlink(f.c_str());
        rmdir(m_tmp.c_str());
        unsetenv("REGISTRY");
    }
    void Put(const std::string& name, const std::string& content) {
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before any activation reads it.
        std::ofstream(m_tmp + name) << content;
        m_files.push_back(m_tmp + name);
    }
    void Link(const std::string& name, const std::string& target) {
        ASSERT_EQ(symlink(target.c_str(), (m_tmp + name).c_str()), 0);
        m_files.push_back(m_tmp + name);
    }
    void UseOwnRegistry() { setenv("REGISTRY", m_tmp.c_str(), 1); }
};

// ---- The registry the build lays out ----

TEST_F(Activation, BuildLaysOutTheRegistry) {
    const std::string dir = REGISTRY_DIR;
    // The ProgID file holds the identifier's braced upper-case text and a newline, and that same
    // text names the class module beside it.
    EXPECT_EQ(ReadFile(dir + "LEDGER.CONNECTION.clsid"), std::string(kLedgerText) + "\n");
    EXPECT_TRUE(Exists(dir + kLedgerText + ".so"));
    EXPECT_TRUE(Exists(dir + "LEDGER.so"));
}

TEST_F(Activation, CreateByProgrammaticIdentifier) {
    // The registry file name is upper-case, so each spelling shows that the lookup ignores case.
    for (const wchar_t* id : {L"Ledger.Connection", L"ledger.connection", L"LEDGER.CONNECTION"}) {
        CLSID clsid = CLSID_NULL;
        ASSERT_EQ(CLSIDFromProgID(id, &clsid), S_OK) << id;
        EXPECT_TRUE(clsid == kLedger);
        void* obj = nullptr;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IDispatch, &obj), S_OK);
        IDispatch* conn = static_cast<IDispatch*>(obj);
        EXPECT_TRUE(ExecuteGivesEndOfFile(conn));
        // A zero count shows that nothing the helper used keeps a reference to the connection.
        EXPECT_EQ(conn->Release(), 0u);
    }
}

TEST_F(Activation, CreateByMonikerInAnyCase) {
    for (const wchar_t* name : {L"new:Ledger.Connection", L"NEW:ledger.CONNECTION", L"New:LEDGER.connection"}) {
        void* obj = nullptr;
        ASSERT_EQ(CoGetObject(name, nullptr, IID_IDispatch, &obj), S_OK) << name;
        IDispatch* conn = static_cast<IDispatch*>(obj);
        EXPECT_TRUE(ExecuteGivesEndOfFile(conn));
        conn->Release();
    }
    void* obj = nullptr;
    // Without the "new:" prefix the moniker is refused with E_FAIL, and the out pointer stays
    // null.
    EXPECT_EQ(CoGetObject(L"Ledger.Connection", nullptr, IID_IDispatch, &obj), E_FAIL);
    EXPECT_EQ(obj, nullptr);
}

TEST_F(Activation, CreateByBareModuleName) {
    // As the library does for a name it does not know: the module by its
    // upper-cased name, asked for the name as the script spelled it.
    wchar_t module[] = L"LEDGER";
    HMODULE m = LoadLibraryW(module);
    ASSERT_NE(m, nullptr);
    auto entry = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(m, "DllGetClassObject"));
    ASSERT_NE(entry, nullptr);
    // The slot that receives the factory first carries the name in, and the entry point is given
    // CLSID_NULL.
    void* p = const_cast<wchar_t*>(L"ledger");
    ASSERT_EQ(entry(CLSID_NULL, IID_IClassFactory, &p), S_OK);
    IClassFactory* factory = static_cast<IClassFactory*>(p);
    void* obj = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, &obj), S_OK);
    IDispatch* conn = static_cast<IDispatch*>(obj);
    EXPECT_TRUE(ExecuteGivesEndOfFile(conn));
    conn->Release();
    factory->Release();
}

TEST_F(Activation, ModuleExportsOnlyItsEntryPoints) {
    wchar_t module[] = L"LEDGER";
    HMODULE m = LoadLibraryW(module);
    ASSERT_NE(m, nullptr);
    EXPECT_NE(GetProcAddress(m, "DllGetClassObject"), nullptr);
    EXPECT_NE(GetProcAddress(m, "DllCanUnloadNow"), nullptr);
    // Its own copy of the runtime and its classes stay private, so a host
    // program that exports the same names cannot take their place.
    for (const char* hidden : {"VariantClear", "SysAllocString", "VarAdd", "CoCreateInstance", "g_oFactory"})
        EXPECT_EQ(dlsym(m, hidden), nullptr) << hidden;
}

TEST_F(Activation, LowerCaseClassIdFileFindsTheUpperCaseModule) {
    // The identifier text here is lower-case, while the link below is named by the upper-case
    // text; activation succeeds only if the two are matched regardless of case.
    Put("LOWER.THING.clsid", "{31eb20f2-d07c-4583-aac8-d20fe7230770}\n");
    Link(std::string(kLedgerText) + ".so", std::string(REGISTRY_DIR) + "LEDGER.so");
    UseOwnRegistry();
    void* obj = nullptr;
    ASSERT_EQ(CoGetObject(L"new:Lower.Thing", nullptr, IID_IDispatch, &obj), S_OK);
    static_cast<IDispatch*>(obj)->Release();
}

// ---- The calling convention, seen from a probe module ----

const GUID kProbe = {0x0A1B2C3D, 0x4E5F, 0x6A7B, {0x8C, 0x9D, 0xAE, 0xBF, 0xC0, 0xD1, 0xE2, 0xF3}};

// Registers the probe as PROBE.THING in the test's own registry and loads it by its identifier
// name to reach its recording functions. Answer(S_OK, S_OK) sets the probe to succeed by default.
class ProbeActivation : public Activation {
protected:
    HMODULE m_probe = nullptr;

    void SetUp() override {
        Activation::SetUp();
        Put("PROBE.THING.clsid", "{0a1b2c3d-4e5f-6a7b-8c9d-aebfc0d1e2f3}\n");
        Link("{0A1B2C3D-4E5F-6A7B-8C9D-AEBFC0D1E2F3}.so", PROBE_MODULE);
        UseOwnRegistry();
        wchar_t name[] = L"{0A1B2C3D-4E5F-6A7B-8C9D-AEBFC0D1E2F3}";
        m_probe = LoadLibraryW(name);
        ASSERT_NE(m_probe, nullptr);
        Answer(S_OK, S_OK);
    }
    template <class F>
    F Fn(const char* name) {
        return reinterpret_cast<F>(GetProcAddress(m_probe, name));
    }
    // Sets the statuses that the probe's entry point and its CreateInstance will return.
    void Answer(HRESULT entry, HRESULT create) { Fn<void (*)(HRESULT, HRESULT)>("ProbeAnswer")(entry, create); }
    std::wstring Name() { return Fn<const wchar_t* (*)()>("ProbeName")(); }
    ULONG FactoryRefs() { return Fn<ULONG (*)()>("ProbeFactoryRefs")(); }
};

TEST_F(ProbeActivation, EntryPointIsAskedForTheFactoryByIdentifierText) {
    int marker = 0;
    void* obj = &marker;  // whatever the caller holds there is handed on
    ASSERT_EQ(CoCreateInstance(kProbe, nullptr, CLSCTX_SERVER, IID_IDispatch, &obj), S_OK);
    EXPECT_EQ(Name(), L"{0A1B2C3D-4E5F-6A7B-8C9D-AEBFC0D1E2F3}");
    EXPECT_TRUE(Fn<bool (*)()>("ProbeAskedForFactory")());
    EXPECT_TRUE(Fn<GUID (*)()>("ProbeCreatedIid")() == IID_IDispatch);
    EXPECT_EQ(Fn<void* (*)()>("ProbeCreatedEntry")(), &marker);
    // The factory's reference was given back; the object holds one.
    EXPECT_EQ(FactoryRefs(), 2u);
    static_cast<IUnknown*>(obj)->Release();
    EXPECT_EQ(FactoryRefs(), 1u);
}

TEST_F(ProbeActivation, StatusOfTheFactoryIsPassedOn) {
    const HRESULT kOutOfMemory = static_cast<HRESULT>(0x8007000Eu);
    struct {
        HRESULT entry, create, created, moniker;
    } cases[] = {
        {S_OK, S_OK, S_OK, S_OK},
        {S_OK, S_FALSE, S_FALSE, S_FALSE},  // success codes come back as they are
        {S_OK, kOutOfMemory, kOutOfMemory, E_FAIL},
        {S_FALSE, S_OK, S_OK, S_OK},
        {CO_E_CLASSSTRING, S_OK, E_FAIL, E_FAIL},  // the entry point refuses
    };
    for (const auto& c : cases) {
        Answer(c.entry, c.create);
        void* obj = nullptr;
        EXPECT_EQ(CoCreateInstance(kProbe, nullptr, CLSCTX_SERVER, IID_IDispatch, &obj), c.created)
            << std::hex << c.entry << " " << c.create;
        // obj is set only when creation succeeds, so a failing case releases nothing.
        if (obj) static_cast<IUnknown*>(obj)->Release();
        obj = nullptr;
        // The moniker passes on success codes, but any failure becomes E_FAIL, while
        // CoCreateInstance hands back the factory's own failure.
        EXPECT_EQ(CoGetObject(L"new:probe.thing", nullptr, IID_IDispatch, &obj), c.moniker)
            << std::hex << c.entry << " " << c.create;
        if (obj) static_cast<IUnknown*>(obj)->Release();
        // After every case the factory is back to its single reference, so neither path, failing
        // or not, keeps one.
        EXPECT_EQ(FactoryRefs(), 1u);
    }
}

}  // namespace

// The registry directory: class-id files, module paths and the failure
// codes of activation. Activation of real modules is tested with the
// data-access module, in its own test folder.
#include "registry.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "helpers.h"

namespace {

// The class identifier that every well-formed class-id file below must parse to.
const GUID kThing = {0x31EB20F2, 0xD07C, 0x4583, {0xAA, 0xC8, 0xD2, 0x0F, 0xE7, 0x23, 0x07, 0x70}};

// Each test gets a fresh directory as its registry, and its own REGISTRY and
// working directory back afterwards.
class Registry : public testing::Test {
protected:
    // The fresh registry folder. Files created in it or elsewhere are listed in m_files so that
    // TearDown can delete them first.
    std::string m_dir;  // with the trailing '/'
    std::vector<std::string> m_files;
    // REGISTRY as it was. m_had_env tells an empty value apart from an unset one.
    std::string m_saved_env;
    bool m_had_env = false;
    char m_saved_cwd[4096] = {};

    void SetUp() override {
        if (const char* env = getenv("REGISTRY")) {
            m_had_env = true;
            m_saved_env = env;
        }
        // Saved because several tests chdir into the registry folder.
        ASSERT_NE(getcwd(m_saved_cwd, sizeof m_saved_cwd), nullptr);
        char tmpl[] = "/tmp/registry_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = std::string(tmpl) + "/";
        setenv("REGISTRY", m_dir.c_str(), 1);
    }
    void TearDown() override {
        for (const std::string& f : m_files) unlink(f.c_str());
        // rmdir succeeds only when every file in the folder was made through Write or Link.
        rmdir(m_dir.c_str());
        if (m_had_env)
            setenv("REGISTRY", m_saved_env.c_str(), 1);
        else
            unsetenv("REGISTRY");
        EXPECT_EQ(chdir(m_saved_cwd), 0);
    }

    // Writes content to name in the registry folder, or in dir when one is given with its trailing
    // slash. The path is recorded for deletion even when fopen fails.
    std::string Write(const std::string& name, const std::string& content, const std::string& dir = "") {
        const std::string path = (dir.empty() ? m_dir : dir) + name;
        FILE* f = fopen(path.c_str(), "w");
        EXPECT_NE(f, nullptr);
        if (f) {
            fputs(content.c_str(), f);
            fclose(f);
        }
        m_files.push_back(path);
        return path;
    }
    void Link(const std::string& name, const std::string& target) {
        const std::string path = m_dir + name;
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
        m_files.push_back(path);
    }
};

// The file of the C library's math module, found through one of its functions.
std::string MathLibrary() {
    Dl_info info = {};
    // The explicit pointer type picks the double overload of std::cos, so dladdr gets the address
    // of a library function.
    double (*f)(double) = std::cos;
    EXPECT_NE(dladdr(reinterpret_cast<void*>(f), &info), 0);
    return info.dli_fname ? info.dli_fname : "";
}

// Both split at the last '/': "/a/b.so" gives "/a/" and "b.so". With no slash, rfind returns npos
// and npos + 1 wraps to 0, so DirOf gives "" and BaseOf gives the whole path.
std::string DirOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }
std::string BaseOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// ---- Class-id files ----

TEST_F(Registry, ProgIdInAnyCaseFindsTheUpperCaseFile) {
    // The file name is the ProgID in upper case plus ".clsid". The lookup upper-cases whatever
    // case it is given.
    Write("VENDOR.THING.clsid", "{31eb20f2-d07c-4583-aac8-d20fe7230770}\n");
    for (const wchar_t* id : {L"vendor.thing", L"VENDOR.THING", L"Vendor.Thing", L"vEnDoR.tHiNg"}) {
        CLSID clsid = CLSID_NULL;
        EXPECT_EQ(CLSIDFromProgID(id, &clsid), S_OK) << id;
        EXPECT_TRUE(clsid == kThing);
    }
}

// The brace must be the file's first character and every hex group must be complete. What follows
// the last group, the closing brace included, is not read.
TEST_F(Registry, ClassIdFileContents) {
    struct {
        const char* content;
        HRESULT hr;
    } cases[] = {
        {"{31EB20F2-D07C-4583-AAC8-D20FE7230770}\n", S_OK},
        {"{31eb20f2-d07c-4583-aac8-d20fe7230770}", S_OK},                  // no line end
        {"{31EB20F2-D07C-4583-AAC8-D20FE7230770} Ledger connection\n", S_OK},  // rest ignored
        {"{31EB20F2-D07C-4583-AAC8-D20FE7230770", S_OK},                   // past the last digits
        {" {31EB20F2-D07C-4583-AAC8-D20FE7230770}\n", E_FAIL},             // brace must come first
        {"\n{31EB20F2-D07C-4583-AAC8-D20FE7230770}\n", E_FAIL},
        {"31EB20F2-D07C-4583-AAC8-D20FE7230770\n", E_FAIL},
        {"{31EB20F2-D07C-4583-AAC8}\n", E_FAIL},
        {"{31EB20F2-D07C-4583-AAC8-D20FE72307}\n", E_FAIL},                // ten of twelve digits
        {"{XYZ}\n", E_FAIL},
        {"", E_FAIL},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same file, which is found through the ProgID "case".
        Write("CASE.clsid", c.content);
        CLSID clsid = CLSID_NULL;
        EXPECT_EQ(CLSIDFromProgID(L"case", &clsid), c.hr) << c.content;
        if (c.hr == S_OK) {
            EXPECT_TRUE(clsid == kThing) << c.content;
        }
    }
}

TEST_F(Registry, NoClassIdFile) {
    CLSID clsid = CLSID_NULL;
    // No file, an empty ProgID and a name longer than any path buffer all give CO_E_CLASSSTRING.
    EXPECT_EQ(CLSIDFromProgID(L"No.Such.Thing", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID(L"", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID(std::wstring(1000, L'x').c_str(), &clsid), CO_E_CLASSSTRING);
}

TEST_F(Registry, DirectoryWithoutItsSlashIsThatDirectory) {
    // Never glued to the file name: "dir" means "dir/".
    Write("preTHING.clsid", "{31EB20F2-D07C-4583-AAC8-D20FE7230770}");
    // A REGISTRY value ending in "pre" names a folder, so the file "preTHING.clsid" is not found.
    setenv("REGISTRY", (m_dir + "pre").c_str(), 1);
    CLSID clsid = CLSID_NULL;
    EXPECT_EQ(CLSIDFromProgID(L"thing", &clsid), CO_E_CLASSSTRING);
    Write("THING.clsid", "{31EB20F2-D07C-4583-AAC8-D20FE7230770}");
    const std::string bare = m_dir.substr(0, m_dir.size() - 1);
    setenv("REGISTRY", bare.c_str(), 1);  // read again at every use
    EXPECT_EQ(CLSIDFromProgID(L"thing", &clsid), S_OK);
    char dir[256];
    // RegistryFolder returns the folder with the slash added.
    RegistryFolder(dir, sizeof dir);
    EXPECT_EQ(std::string(dir), m_dir);
}

TEST_F(Registry, EmptyDirectoryIsTheCurrentOne) {
    Write("THING.clsid", "{31EB20F2-D07C-4583-AAC8-D20FE7230770}");
    ASSERT_EQ(chdir(m_dir.c_str()), 0);
    // Set but empty means relative names, which are resolved against the current directory.
    setenv("REGISTRY", "", 1);
    CLSID clsid = CLSID_NULL;
    EXPECT_EQ(CLSIDFromProgID(L"Thing", &clsid), S_OK);
}

TEST_F(Registry, UnsetDirectoryIsTheProgramsOwn) {
    char exe[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    const std::string name = "REGISTRY_TEST_" + std::to_string(getpid()) + ".clsid";
    // The file goes beside the test executable, found through /proc/self/exe. The process id in
    // its name keeps parallel runs apart.
    Write(name, "{31EB20F2-D07C-4583-AAC8-D20FE7230770}", DirOf(exe));
    ASSERT_EQ(chdir(m_dir.c_str()), 0);
    unsetenv("REGISTRY");
    CLSID clsid = CLSID_NULL;
    EXPECT_EQ(CLSIDFromProgID((L"registry_test_" + std::to_wstring(getpid())).c_str(), &clsid), S_OK);
    EXPECT_TRUE(clsid == kThing);
}

TEST_F(Registry, BracedIdentifierIsNotImplemented) {
    CLSID clsid = CLSID_NULL;
    // The braced form returns E_NOTIMPL, and the child run checks that its notice carries no tag
    // part.
    EXPECT_EQ(CLSIDFromString(L"{31EB20F2-D07C-4583-AAC8-D20FE7230770}", &clsid), E_NOTIMPL);
    const std::string out = StdoutOf([] {
        CLSID c;
        CLSIDFromString(L"{31EB20F2-D07C-4583-AAC8-D20FE7230770}", &c);
    });
    EXPECT_EQ(out.rfind("###CLSIDFromString: Implement here 'registry.cpp' line ", 0), 0u) << out;
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(out.find("(vt"), std::string::npos);
}

// ---- The loader ----

TEST_F(Registry, NameWithADotOpensExactlyThatFile) {
    // REGISTRY points at the math library's own folder, so its real file name is loaded.
    const std::string libm = MathLibrary();
    setenv("REGISTRY", DirOf(libm).c_str(), 1);
    const std::string base = BaseOf(libm);  // for example libm.so.6
    std::wstring name(base.begin(), base.end());
    HMODULE m = LoadLibraryW(&name[0]);
    ASSERT_NE(m, nullptr);
    // GetProcAddress resolves exported names and returns null for unknown ones.
    EXPECT_NE(GetProcAddress(m, "cos"), nullptr);
    EXPECT_EQ(GetProcAddress(m, "no_such_function"), nullptr);
}

TEST_F(Registry, NameWithoutADotGetsSo) {
    Link("MATHS.so", MathLibrary());
    Link("preMATHS.so", MathLibrary());
    // MATHS and MATHS.so both reach the link MATHS.so. "maths" does not, because the name's case
    // is not changed.
    wchar_t plain[] = L"MATHS", withSuffix[] = L"MATHS.so", lower[] = L"maths", missing[] = L"NONE";
    EXPECT_NE(LoadLibraryW(plain), nullptr);
    EXPECT_NE(LoadLibraryW(withSuffix), nullptr);
    EXPECT_EQ(LoadLibraryW(lower), nullptr);  // the name is used as given
    EXPECT_EQ(LoadLibraryW(missing), nullptr);
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);

    setenv("REGISTRY", (m_dir + "pre").c_str(), 1);
    EXPECT_EQ(LoadLibraryW(plain), nullptr);  // the folder "pre", not a prefix

    // An empty directory is the current one, never the loader's search path.
    ASSERT_EQ(chdir(m_dir.c_str()), 0);
    setenv("REGISTRY", "", 1);
    EXPECT_NE(LoadLibraryW(plain), nullptr);
}

TEST_F(Registry, NameTooLongForThePathBuffer) {
    Link("MATHS.so", MathLibrary());
    // Every name must simply fail. The 250-character one fits the buffer but names no file. The
    // 256-character one and the 128 two-byte characters, 256 bytes, exceed it.
    std::wstring fits(250, L'x');
    std::wstring tooLong(256, L'x');
    std::wstring wide(128, L'\u00E9');  // 2 bytes each in UTF-8: 256 bytes do not fit
    EXPECT_EQ(LoadLibraryW(&fits[0]), nullptr);
    EXPECT_EQ(LoadLibraryW(&tooLong[0]), nullptr);
    EXPECT_EQ(LoadLibraryW(&wide[0]), nullptr);
}

TEST_F(Registry, MainProgramHandle) {
    // A null name gives the main program, whose lookups search the whole process.
    HMODULE self = GetModuleHandleW(nullptr);
    ASSERT_NE(self, nullptr);
    EXPECT_NE(GetProcAddress(self, "malloc"), nullptr);  // the global scope of the process
    // A module that was never loaded has no handle.
    EXPECT_EQ(GetModuleHandleW(L"LEDGER"), nullptr);
}

// ---- Activation failures ----

TEST_F(Registry, CreateInstanceFailures) {
    // obj must stay null after every failure.
    void* obj = nullptr;
    // No module of that class.
    EXPECT_EQ(CoCreateInstance(kThing, nullptr, CLSCTX_SERVER, IID_IDispatch, &obj), E_FAIL);
    // A module without the entry point.
    Link("{31EB20F2-D07C-4583-AAC8-D20FE7230770}.so", MathLibrary());
    EXPECT_EQ(CoCreateInstance(kThing, nullptr, CLSCTX_SERVER, IID_IDispatch, &obj), E_FAIL);
    EXPECT_EQ(obj, nullptr);
}

TEST_F(Registry, MonikerFailures) {
    Write("NO.MODULE.clsid", "{31EB20F2-D07C-4583-AAC8-D20FE7230770}");
    void* obj = nullptr;
    // Only the "new:" prefix, in any case as the NEW: row shows, creates objects. The ProgID after
    // it is resolved through its class-id file and then through the module named by the class id.
    EXPECT_EQ(CoGetObject(L"No.Module", nullptr, IID_IDispatch, &obj), E_FAIL);      // no prefix
    EXPECT_EQ(CoGetObject(L"new:No.Module", nullptr, IID_IDispatch, &obj), E_FAIL);  // no module
    EXPECT_EQ(CoGetObject(L"new:Missing", nullptr, IID_IDispatch, &obj), E_FAIL);    // no class-id file
    EXPECT_EQ(CoGetObject(L"new:", nullptr, IID_IDispatch, &obj), E_FAIL);
    EXPECT_EQ(CoGetObject(L"ne", nullptr, IID_IDispatch, &obj), E_FAIL);
    EXPECT_EQ(CoGetObject(L"", nullptr, IID_IDispatch, &obj), E_FAIL);
    EXPECT_EQ(CoGetObject(nullptr, nullptr, IID_IDispatch, &obj), E_FAIL);
    EXPECT_EQ(obj, nullptr);

    // A braced identifier goes through the unimplemented parser: its notice,
    // then the moniker's own failure code.
    EXPECT_EQ(CoGetObject(L"NEW:{31EB20F2-D07C-4583-AAC8-D20FE7230770}", nullptr, IID_IDispatch, &obj), E_FAIL);
    const std::string out = StdoutOf([] {
        void* p = nullptr;
        CoGetObject(L"new:{31EB20F2-D07C-4583-AAC8-D20FE7230770}", nullptr, IID_IDispatch, &p);
    });
    EXPECT_EQ(out.rfind("###CLSIDFromString: Implement here", 0), 0u) << out;
}

TEST_F(Registry, InitialisationDoesNothing) {
    // CoInitializeEx returns S_OK, and CoUninitialize must be callable after it.
    EXPECT_EQ(CoInitializeEx(nullptr, 0), S_OK);
    CoUninitialize();
}

}  // namespace

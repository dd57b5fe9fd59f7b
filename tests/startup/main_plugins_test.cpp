// The main system with "LoadDLL" plug-ins over restarts: each run hands the supplier to
// the library, and the library is unloaded only after the components are released.
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/dynlib.h"
#include "include/interface_map.h"
#include "platform/pathmap.h"
#include "platform/textcodec.h"
#include "shell/startup/main_system.h"
#include "shell/startup/plugin_libraries.h"
#include "tests/support/test_env.h"

namespace startup {
namespace {

namespace fs = std::filesystem;
// Shared log that the component callbacks and the machine append to in call order. The test
// compares it whole, so a step that moves, repeats or goes missing fails it.
std::vector<std::string> g_trace;

// The lookup happens at the moment of creation, so the entry shows whether components are created
// before the libraries load. The test expects "no plug-in" in both runs, which also means the
// first run's library is gone before the second run creates anything.
bool CreateA(void*) {
    g_trace.push_back(FindLoadedPlugin("Where") ? "create, plug-in loaded" : "create, no plug-in");
    return true;
}
void ReleaseA() { g_trace.push_back(FindLoadedPlugin("Where") ? "release, plug-in loaded" : "release, plug-in gone"); }

// Counted from one reference and deleted by its own Release, so it must come from new.
struct VM : IVM {
    static int restarts;
    int refs = 1;
    int AddRef() override { return ++refs; }
    int Release() override {
        if (--refs) return refs;
        delete this;
        // A literal, because refs went with the object.
        return 0;
    }
    // The name differs from the ini entry in case, which the lookup must accept. A count of 1 in
    // both runs shows the library was really unloaded between them: its counter is a static, so a
    // copy that stayed loaded would report 2. A missing export is logged as -1.
    bool Init(IMainSystem*) override {
        auto h = FindLoadedPlugin("where.DLL");
        auto calls = reinterpret_cast<int (*)()>(platform::FindLibrarySymbol(h, "PluginSupplierCalls"));
        auto sys = reinterpret_cast<IMainSystem* (*)()>(platform::FindLibrarySymbol(h, "PluginMainSystem"));
        g_trace.push_back("vm init, supplier calls " + std::to_string(calls ? calls() : -1) +
                          (sys && sys() ? ", main system seen" : ""));
        return true;
    }
    // The counter is static because each run gets a new machine. Starting from 1, the first Run
    // asks for a reset and leaves 0; the second finds 0 and simply returns, which ends the loop.
    bool Run() override {
        if (restarts-- > 0) {
            auto* sys = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
            static_cast<IReset*>(sys->GetInterface(IID_Reset))->Reset();
        }
        return true;
    }
    void* GetInterface(const InterfaceID&) override { return nullptr; }
    int Reserved() override { return 0; }
    virtual ~VM() = default;
};
int VM::restarts = 0;

TEST(MainSystemPlugins, LoadedEachRunAndFreedAfterComponents) {
    char tmpl[] = "/tmp/moorvale-mainplug-XXXXXX";
    fs::path root = mkdtemp(tmpl);
    fs::create_directories(root / "docs");
    // Only a link, so remove_all at the end deletes the link and leaves the built libraries alone.
    fs::create_directory_symlink(fs::path(BinDir()) / "plugtest" / "game" / "DLL", root / "DLL");
    std::ofstream(root / "VelqStart.ini") << "GameName = P BootName = \"moorvale-mainplug-" << getpid()
                                          << "\" LoadDLL = { \"Where.dll\" }";
    setenv("MOORVALE_DOCUMENTS_DIR", (root / "docs").c_str(), 1);
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(root.c_str()), 0);

    const ComponentDescriptor slot{"SurfaceFactory", false, CreateA, ReleaseA};
    const ComponentDescriptor* const slots[] = {&slot};
    MainSystemParts parts;
    parts.components = slots;
    parts.componentCount = 1;
    parts.machineFactory = [](void*, IVM** m) {
        // A machine left from the run before is released first; the new one's initial reference
        // passes to the caller through *m.
        SafeRelease(*m);
        *m = new VM;
        return true;
    };
    VM::restarts = 1;
    g_trace.clear();
    {
        // The block ends the system's life before the checks, so whatever its destructor does is
        // covered as well.
        CMainSystem sys(parts);
        ASSERT_TRUE(sys.Init("", nullptr));
        EXPECT_EQ(sys.Run(), 0);
    }
    EXPECT_EQ(g_trace, (std::vector<std::string>{
                           "create, no plug-in", "vm init, supplier calls 1, main system seen",
                           "release, plug-in loaded", "create, no plug-in",
                           "vm init, supplier calls 1, main system seen", "release, plug-in loaded"}));
    EXPECT_EQ(FindLoadedPlugin("Where"), nullptr);

    unsetenv("MOORVALE_DOCUMENTS_DIR");
    ASSERT_EQ(chdir(old), 0);
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
}  // namespace startup

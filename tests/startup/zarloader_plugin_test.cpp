// The archive loader library as a "LoadDLL" plug-in of the main system: found
// from the D folder under its Windows name, handed the supplier, and reading a
// compressed entry with the decompressor it got from the program.
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/dynlib.h"
#include "app/program.h"
#include "shell/startup/main_system.h"
#include "shell/startup/plugin_libraries.h"
#include "tests/support/test_env.h"
#include "tests/fixtures/zar_writer.h"
#include "include/zarloader.h"

namespace startup {
namespace {

namespace fs = std::filesystem;
// Both results live outside the machine because its last Release deletes it, while the test reads
// them after the main system is gone.
std::vector<uint8_t> g_read;
bool g_found = false;

struct ReadingVM : IVM {
    int refs = 1;
    int AddRef() override { return ++refs; }
    int Release() override {
        // The count starts at 1 for the creator, so one Release without an AddRef takes it to 0
        // and deletes the object.
        if (--refs) return refs;
        delete this;
        return 0;
    }
    bool Init(IMainSystem*) override {
        auto lib = FindLoadedPlugin("ZARLoader.dll");
        g_found = lib != nullptr;
        auto create = reinterpret_cast<CreateInterfaceFn>(platform::FindLibrarySymbol(lib, "CreateInterface"));
        // Init reports success even when a step fails, so start-up carries on and the failure
        // shows in the checks on g_found and g_read.
        if (!create) return true;
        auto* zar = static_cast<IZARLoader*>(create(&IID_ZARLoader));
        // The relative name resolves because the test made its temporary folder the current one.
        // The entry was added as "packed.txt", so loading "Packed.txt" also needs a lookup that
        // ignores case.
        if (zar && zar->Open("data.zar"))
            if (IMemory* m = zar->Load("Packed.txt")) {
                // The bytes are copied out before Release, since the buffer belongs to the memory
                // object.
                g_read.assign(m->GetBuffer(), m->GetBuffer() + m->GetSize());
                m->Release();
            }
        if (zar) zar->Release();
        return true;
    }
    bool Run() override { return true; }
    void* GetInterface(const InterfaceID&) override { return nullptr; }
    int Reserved() override { return 0; }
    virtual ~ReadingVM() = default;
};

TEST(ZarLoaderPlugin, LoadedThroughLoadDllAndReadsWithTheProgramsDecompressor) {
    char tmpl[] = "/tmp/moorvale-zarplug-XXXXXX";
    fs::path root = mkdtemp(tmpl);
    fs::create_directories(root / "docs");
    std::ofstream(root / "VelqStart.ini") << "GameName = Z BootName = \"moorvale-zarplug-" << getpid()
                                          << "\" LoadDLL = { \"ZARLoader.dll\" }";
    std::vector<uint8_t> text(5000);
    // The alphabet repeats every 26 bytes (index 26 gives 'a' again), so the 5000 bytes compress
    // well.
    for (size_t i = 0; i < text.size(); ++i) text[i] = uint8_t('a' + i % 26);
    fixtures::ZarWriter w;
    w.AddCompressed("packed.txt", text);
    ASSERT_TRUE(w.Write((root / "data.zar").string()));
    setenv("MOORVALE_DOCUMENTS_DIR", (root / "docs").c_str(), 1);
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(root.c_str()), 0);

    MainSystemParts parts = app::ProgramParts();
    parts.machineFactory = [](void*, IVM** m) {
        // Whatever machine the slot already holds is released before the pointer is overwritten.
        SafeRelease(*m);
        *m = new ReadingVM;
        return true;
    };
    g_read.clear();
    {
        // The inner block destroys the system before the checks below, so the last lookup sees the
        // state after clean-up.
        CMainSystem sys(parts);
        ASSERT_TRUE(sys.Init("-D=" + BinDir(), nullptr));
        EXPECT_EQ(sys.Run(), 0);
    }
    EXPECT_TRUE(g_found);
    EXPECT_EQ(g_read, text);
    EXPECT_EQ(FindLoadedPlugin("ZARLoader.dll"), nullptr);  // freed at clean-up

    unsetenv("MOORVALE_DOCUMENTS_DIR");
    // Back to the old folder before the temporary one is deleted.
    ASSERT_EQ(chdir(old), 0);
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
}  // namespace startup

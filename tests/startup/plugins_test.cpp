/*
 * Loads the test plug-ins through PluginLibraries and checks which file each name finds, what the
 * library is handed, how scripts reach its functions, and what is reported for duplicates and
 * failures. The tests share a build folder holding several copies of one plug-in, each answering
 * PluginWhere with its own label. Each test creates a supplier, passes it to Load, inspects the
 * handles, and releases the supplier last. User messages are read from the responder's records,
 * which the fixture empties before each test.
 */
#include <gtest/gtest.h>

#include "shell/startup/component_manager.h"
#include "shell/startup/component_supplier.h"
#include "platform/dynlib.h"
#include "shell/startup/global_map.h"
#include "platform/pathmap.h"
#include "platform/responder.h"
#include "platform/textcodec.h"
#include "app/program.h"
#include "shell/startup/plugin_libraries.h"
#include "tests/support/test_env.h"

namespace startup {
namespace {

using V = std::vector<std::string>;

std::string ProgramPath(const std::string& native) { return platform::ToProgramPath(native); }
std::string Root() { return ProgramPath(BinDir() + "/plugtest"); }
// The caller owns the returned reference and ends it with Release.
CComponentSupplier* NewProgramSupplier() {
    const auto rows = app::SupplierRows();
    return new CComponentSupplier(rows.data(), rows.size());
}

// The text lies inside the library, so it must be used before Free. "?" means the export was not
// found.
const char* Where(platform::LibraryHandle h) {
    auto f = reinterpret_cast<const char* (*)()>(platform::FindLibrarySymbol(h, "PluginWhere"));
    return f ? f() : "?";
}

struct PluginFixture : ::testing::Test {
    void SetUp() override { platform::responder::Reset(); }
    V Messages() {
        V texts;
        for (const auto& r : platform::responder::Records()) texts.push_back(r.text);
        return texts;
    }
};

// The plug-in folder goes before the game's DLL folder: with \d given, Where.dll answers "D"
// although the DLL folder has one too. With \nothing, which supplies no copy, the same entry falls
// back to "DLL".
TEST_F(PluginFixture, FolderOrder) {
    struct Case {
        std::string pluginFolder;
        std::string entry;
        const char* where;
    } cases[] = {
        {Root() + "\\d", "Where.dll", "D"},
        {"", "Where.dll", "DLL"},
        {Root() + "\\nothing", "Where.dll", "DLL"},
        {"", "LibOnly.dll", "lib"},  // X.dll tries X.so, then libX.so
        {"", "BareOnly.dll", "bare"},
        {"", "WHERE.DLL", "DLL"},  // names resolve case-insensitively on disk
    };
    for (const auto& c : cases) {
#ifdef __SANITIZE_ADDRESS__
        // The sanitizer's dlopen wrapper is the caller the loader sees, so the test
        // program's run path does not apply to a bare name there.
        if (std::string(c.where) == "bare") continue;
#endif
        PluginLibraries libs;
        IComponentSupplier* s = NewProgramSupplier();
        ASSERT_TRUE(libs.Load(Root() + "\\game\\DLL", s, {c.entry}, c.pluginFolder)) << c.entry;
        EXPECT_STREQ(Where(libs.Handle(0)), c.where) << c.entry << " " << c.pluginFolder;
        // The library keeps a plain pointer to the supplier without a reference of its own, so it
        // is unloaded before the supplier is released.
        libs.Free();
        s->Release();
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PluginFixture, SupplierHandedOverAndRegistryByBaseName) {
    CreateInterfaceMap();
    // Only the address matters: it is compared and never called through, so an int can stand in
    // for the main system. It is registered before Load because the library asks the supplier for
    // the main system while it is being handed over.
    int fakeSystem = 0;
    *RegisterGlobalInterface(IID_MainSystem) = &fakeSystem;
    auto* supplier = NewProgramSupplier();
    PluginLibraries libs;
    ASSERT_TRUE(libs.Load(Root() + "\\game\\DLL", supplier, {"Where.dll", "NoExport.dll"}, ""));
    auto h = libs.Handle(0);
    auto got = reinterpret_cast<IComponentSupplier* (*)()>(platform::FindLibrarySymbol(h, "PluginSupplier"));
    auto calls = reinterpret_cast<int (*)()>(platform::FindLibrarySymbol(h, "PluginSupplierCalls"));
    auto sys = reinterpret_cast<IMainSystem* (*)()>(platform::FindLibrarySymbol(h, "PluginMainSystem"));
    ASSERT_TRUE(got && calls && sys);
    EXPECT_EQ(got(), supplier);
    EXPECT_EQ(calls(), 1);
    EXPECT_EQ(static_cast<void*>(sys()), &fakeSystem);

    // The script names a plug-in by its module name, with or without extension, any case.
    for (const char* name : {"Where", "where.dll", "WHERE.so"}) {
        LibraryBinding b;
        ASSERT_TRUE(app::IsBuiltInLibrary(name, &b)) << name;
        EXPECT_EQ(b.module, h);
        const NativeFunction* f = app::GetBuiltInLibraryFunction(b, "Plug_Add");
        ASSERT_NE(f, nullptr);
        NativeArg args[2];
        args[0].i = 40;
        args[1].i = 2;
        NativeRet r;
        f->thunk(args, &r);
        EXPECT_EQ(r.i, 42);
        // Function names keep their case, unlike module names: "plug_add" finds nothing where
        // "Plug_Add" does.
        EXPECT_EQ(app::GetBuiltInLibraryFunction(b, "plug_add"), nullptr);
    }
    EXPECT_NE(GetPluginLibraryExport("WHERE.dll", "PluginWhere"), nullptr);
    EXPECT_EQ(GetPluginLibraryExport("Where", "NoSuchExport"), nullptr);
    EXPECT_EQ(GetPluginLibraryExport("libc", "malloc"), nullptr);  // never a module outside the list
    LibraryBinding nb;
    // A loaded library without the lookup export still binds by name; only the function lookup
    // comes back null.
    ASSERT_TRUE(app::IsBuiltInLibrary("NoExport", &nb));
    EXPECT_EQ(app::GetBuiltInLibraryFunction(nb, "Plug_Add"), nullptr);

    libs.Free();
    LibraryBinding gone;
    EXPECT_FALSE(app::IsBuiltInLibrary("Where", &gone));
    // Zero shows that this was the last reference, so neither loading nor unloading left one
    // behind.
    EXPECT_EQ(supplier->Release(), 0);
    DestroyInterfaceMap();
}

TEST_F(PluginFixture, DuplicatesWarnAndBothLoad) {
    PluginLibraries libs;
    auto* s = NewProgramSupplier();
    // The first two entries share the base name Where but come from different folders, and give
    // one warning that names the earlier entry. LibOnly.dll and libonly.dll differ only in case
    // and give none. All four keep a slot, and index 1 answers "D", so the full path was followed
    // rather than the first copy reused.
    ASSERT_TRUE(libs.Load(Root() + "\\game\\DLL", s, {"..\\DLL\\Where.dll", Root() + "\\d\\Where.dll", "LibOnly.dll",
                                                      "libonly.dll"},
                          ""));
    EXPECT_EQ(Messages(), V{"DLL【 ..\\DLL\\Where.dll 】は重複してロードされています"});
    EXPECT_EQ(libs.Count(), 4u);
    EXPECT_STREQ(Where(libs.Handle(1)), "D");
    libs.Free();
    s->Release();
}

TEST_F(PluginFixture, MissingLibraryFailsAndKeepsEarlierOnes) {
    PluginLibraries libs;
    auto* s = NewProgramSupplier();
    // Loading stops at the first failure: LibOnly.dll could be found, as the folder test shows,
    // yet slot 2 stays null. Where.dll remains loaded and findable after the false result, so the
    // caller still has to call Free.
    EXPECT_FALSE(libs.Load(Root() + "\\game\\DLL", s, {"Where.dll", "Absent.dll", "LibOnly.dll"}, ""));
    EXPECT_EQ(Messages(), V{"DLL【 Absent.dll 】の読み込みに失敗しました"});
    EXPECT_NE(libs.Handle(0), nullptr);
    EXPECT_EQ(libs.Handle(2), nullptr);
    EXPECT_NE(FindLoadedPlugin("Where"), nullptr);
    libs.Free();
    EXPECT_EQ(FindLoadedPlugin("Where"), nullptr);
    s->Release();
}

TEST_F(PluginFixture, EmptyListLoadsNothing) {
    PluginLibraries libs;
    auto* s = NewProgramSupplier();
    // An empty list counts as success, not as a failed load.
    EXPECT_TRUE(libs.Load(Root() + "\\game\\DLL", s, {}, ""));
    EXPECT_EQ(libs.Count(), 0u);
    s->Release();
}

}  // namespace
}  // namespace startup

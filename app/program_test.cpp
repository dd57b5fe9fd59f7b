// The composition root's lists against the fixed tables: creation order,
// supplier identifiers, library names and dispatch table.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/program.h"
#include "common/guid_text.h"
#include "include/cgimage.h"
#include "include/compress.h"
#include "include/surface.h"
#include "shell/startup/component_manager.h"
#include "shell/startup/component_supplier.h"

namespace {

TEST(ProgramComponents, FixedOrderAndInstanceHandles) {
    const auto t = app::Components();
    ASSERT_EQ(t.size(), 27u);
    const char* order[] = {"SurfaceFactory", "Graph", "ZLDLoader", "DecodeCG", "Math", "SystemService", "MsgSkip",
                           "TorvikModelEngine", "DrawGraph", "DrawPluginManager", "InputString", "PassRegister",
                           "VSFile", "QuenorInputEngine", "CGManager", "DravelSpriteEngine", "PelkoSoundEngine",
                           "FennaGUIEngine", "SulvanADVEngine", "CommonSystemData", "BriselLogViewer", "ZCXLoader",
                           "DPAnalysis", "DPVariable", "DPLogViewer", "DPSprite", "DPParts"};
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_STREQ(t[i]->name, order[i]);
        EXPECT_EQ(t[i]->takesInstance, i == 20 || i >= 22) << order[i];
        // A slot is either built (both routines) or a placeholder (neither).
        EXPECT_EQ(t[i]->create == nullptr, t[i]->release == nullptr) << order[i];
    }
    // Every component of the build is created and released.
    startup::CComponentManager m(t.data(), t.size());
    EXPECT_TRUE(m.CreateComponents(nullptr));
    for (size_t i = 0; i < t.size(); ++i) EXPECT_EQ(m.IsCreated(i), t[i]->create != nullptr) << order[i];
    m.ReleaseComponents();
}

TEST(ProgramComponents, SupplierIdentifiersInOrder) {
    const char* ids[] = {
        "{49DFC85D-8828-4A86-958C-4A6B37DF1FE9}", "{B69DA3CA-91BD-42F2-95FD-775D66B5CBAF}",
        "{58AD7D01-4DAE-11D4-BEB2-00C0F6B0E9BE}", "{46F1EC26-82CD-4A69-A0BF-8F7D6975ABDA}",
        "{CE5621DE-42AE-4681-8498-92933441D5BB}", "{65C9F15F-260C-474E-8712-F6990745B61F}",
        "{E8E1172B-49C5-4DF7-8527-D0F140E344EE}", "{2B63D887-EBF3-41F7-BCF9-70B88E6651CD}",
        "{EDC55CD4-613C-43B9-A515-EC5472F5690C}", "{F5AAE46B-53A2-40DF-B6DE-BAD5E407EA57}",
        "{E581A213-2231-48E6-890D-7C536605BE7C}", "{06B99829-AC15-40B4-BB0A-A5A49846A261}",
        "{4365362D-691A-4819-BEEF-09AF1FF7EEC6}",
    };
    const auto rows = app::SupplierRows();
    ASSERT_EQ(rows.size(), std::size(ids));
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(InterfaceIDToText(rows[i].id), ids[i]);
    // Every identifier has its getter (the sprite engine answers its plug-in manager).
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_NE(rows[i].get, nullptr) << ids[i];
    // No component serves an identifier outside the order (it would never be asked).
    std::set<std::string> listed(std::begin(ids), std::end(ids));
    for (const ComponentDescriptor* c : app::Components())
        for (size_t i = 0; i < c->supplierRowCount; ++i)
            EXPECT_TRUE(listed.count(InterfaceIDToText(c->supplierRows[i].id))) << c->name;
}

// The components that are part of the build, through the real table and supplier.
TEST(ProgramComponents, SurfaceFactoryAndDecoderThroughTheSupplier) {
    const auto t = app::Components();
    const auto rows = app::SupplierRows();
    startup::CComponentManager m(t.data(), t.size());
    ASSERT_TRUE(m.CreateComponents(nullptr));
    auto* s = new startup::CComponentSupplier(rows.data(), rows.size());
    auto* f = static_cast<ISurfaceFactory*>(s->GetComponent(IID_SurfaceFactoryShared));
    ASSERT_NE(f, nullptr);
    ISurface* surf = f->Create(3, 2, 32);
    ASSERT_NE(surf, nullptr);
    EXPECT_EQ(surf->GetPitch(), 16);
    surf->Release();
    auto* d1 = static_cast<IDecodeCG*>(s->GetComponent(IID_DecodeCG));
    auto* d2 = static_cast<IDecodeCG2*>(s->GetComponent(IID_DecodeCG2));
    ASSERT_NE(d1, nullptr);
    EXPECT_EQ(static_cast<void*>(static_cast<IDecodeCG*>(d2)), static_cast<void*>(d1));
    d1->Release();
    d2->Release();
    // Two requests, two zlib objects; a stream made by one inflates with the other.
    auto* z1 = static_cast<IDecompressor*>(s->GetComponent(IID_Decompressor));
    auto* z2 = static_cast<IDecompressor*>(s->GetComponent(IID_Decompressor));
    ASSERT_TRUE(z1 && z2);
    EXPECT_NE(z1, z2);
    for (const InterfaceID& id : {IID_CompressorDefault, IID_CompressorLevel1, IID_CompressorLevel9, IID_CompressorLevel0}) {
        auto* c = static_cast<ICompressor*>(s->GetComponent(id));
        ASSERT_NE(c, nullptr);
        const char text[] = "moorvale moorvale moorvale";
        IMemory* packed = c->Compress(text, int32_t(sizeof text));
        ASSERT_NE(packed, nullptr);
        char out[sizeof text] = {};
        EXPECT_TRUE(z1->Decompress(out, int32_t(sizeof out), packed->GetBuffer(), packed->GetSize()));
        EXPECT_STREQ(out, text);
        packed->Release();
        EXPECT_EQ(c->Release(), 0);
    }
    EXPECT_EQ(z1->Release(), 0);
    EXPECT_EQ(z2->Release(), 0);
    m.ReleaseComponents();
    EXPECT_EQ(s->GetComponent(IID_DecodeCG), nullptr);  // released with its component
    EXPECT_EQ(s->GetComponent(IID_SurfaceFactoryShared), nullptr);
    s->Release();
}

TEST(ProgramLibraries, NamesAndDispatchTable) {
    const std::vector<std::string> names = {
        "MainSystem",       "SurfaceFactory",    "Math",              "TorvikModelEngine", "ZLDLoader",
        "FileOperation",    "Graph",             "DecodeCG",          "DecodeOGG",         "EncodeCG",
        "XXILoader",        "QuenorInputEngine", "DrawPluginManager", "DrawGraph",         "ViewTransition",
        "VSFile",           "SystemService",     "PassRegister",      "CommonSystemData",  "InputString",
        "OutputLog",        "MsgSkip",           "PelkoSoundEngine",  "BriselLogViewer",   "ZCXLoader",
        "ZFALoader",        "SulvanADVEngine",   "DecodeZFF",         "DravelSpriteEngine", "FennaGUIEngine",
        "CGManager",        "InstallInfo"};
    EXPECT_EQ(std::vector<std::string>(app::LibraryNames().begin(), app::LibraryNames().end()), names);

    // The dispatch table: names in order, with the function count of each library built so far.
    struct Row {
        const char* name;
        size_t functions;  // 0: not built yet
    } table[] = {{"Math", 23},       {"TorvikModelEngine", 2}, {"FileOperation", 12},  {"QuenorInputEngine", 11},
                 {"DrawPluginManager", 2}, {"DrawGraph", 93},  {"SulvanADVEngine", 20}, {"VSFile", 11},
                 {"SystemService", 28}, {"PassRegister", 8},  {"CommonSystemData", 10}, {"InputString", 10},
                 {"OutputLog", 6},   {"MsgSkip", 5},           {"PelkoSoundEngine", 37}, {"BriselLogViewer", 7},
                 {"ZCXLoader", 7},   {"DravelSpriteEngine", 132}, {"FennaGUIEngine", 112}, {"CGManager", 9},
                 {"InstallInfo", 1}};
    const auto libs = app::Libraries();
    ASSERT_EQ(libs.size(), std::size(table));
    for (size_t i = 0; i < libs.size(); ++i) {
        EXPECT_STREQ(libs[i]->name, table[i].name);
        EXPECT_EQ(libs[i]->count, table[i].functions) << table[i].name;
        EXPECT_EQ(libs[i]->table == nullptr, libs[i]->count == 0) << table[i].name;
        // Every library with a table is also a name that binds.
        EXPECT_NE(std::find(names.begin(), names.end(), libs[i]->name), names.end()) << libs[i]->name;
    }
}

TEST(ProgramLibraries, BuiltInNames) {
    LibraryBinding b;
    for (const char* name : {"MainSystem", "DecodeCG", "Math", "InstallInfo", "ViewTransition", "DecodeZFF"}) {
        EXPECT_TRUE(app::IsBuiltInLibrary(name, &b)) << name;
        EXPECT_EQ(b.name, name);
        EXPECT_EQ(b.module, nullptr);
    }
    // Names are exact, and no module of the process is taken by its name.
    for (const char* name : {"math", "Math ", "libc.so.6", "libc", "kernel32", ""})
        EXPECT_FALSE(app::IsBuiltInLibrary(name, &b)) << name;
    ASSERT_TRUE(app::IsBuiltInLibrary("DecodeCG", &b));
    EXPECT_EQ(app::GetBuiltInLibraryFunction(b, "Anything"), nullptr);
    ASSERT_TRUE(app::IsBuiltInLibrary("Math", &b));
    EXPECT_EQ(app::GetBuiltInLibraryFunction(b, "Math_Sin"), nullptr);  // its table joins with its library
    // A built library answers its functions by exact name.
    ASSERT_TRUE(app::IsBuiltInLibrary("CGManager", &b));
    ASSERT_NE(app::GetBuiltInLibraryFunction(b, "LoadArchive"), nullptr);
    EXPECT_STREQ(app::GetBuiltInLibraryFunction(b, "LoadArchive")->name, "LoadArchive");
    EXPECT_EQ(app::GetBuiltInLibraryFunction(b, "loadarchive"), nullptr);
}

}  // namespace

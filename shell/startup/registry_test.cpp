#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/startup/component_manager.h"
#include "shell/startup/component_supplier.h"
#include "shell/startup/global_map.h"
#include "include/cgimage.h"
#include "include/compress.h"
#include "include/library_registry.h"
#include "include/surface.h"

namespace startup {
namespace {

std::vector<std::string> g_log;
int g_failAt = -1;

template <int I>
bool Create(void* instance) {
    g_log.push_back("create " + std::to_string(I) + (instance ? " +h" : ""));
    return I != g_failAt;
}
template <int I>
void Release() {
    g_log.push_back("release " + std::to_string(I));
}

template <int... I>
std::vector<ComponentSlot> MakeSlots(std::integer_sequence<int, I...>) {
    size_t n;
    const ComponentSlot* builtIn = BuiltInComponents(&n);
    return {ComponentSlot{builtIn[I].name, builtIn[I].takesInstance, &Create<I>, &Release<I>}...};
}

TEST(ComponentManager, BuiltInTableOrder) {
    size_t n;
    const ComponentSlot* t = BuiltInComponents(&n);
    ASSERT_EQ(n, 27u);
    const char* order[] = {"SurfaceFactory", "Graph", "ZLDLoader", "DecodeCG", "Math", "SystemService", "MsgSkip",
                           "TorvikModelEngine", "DrawGraph", "DrawPluginManager", "InputString", "PassRegister",
                           "VSFile", "QuenorInputEngine", "CGManager", "DravelSpriteEngine", "PelkoSoundEngine",
                           "FennaGUIEngine", "SulvanADVEngine", "CommonSystemData", "BriselLogViewer", "ZCXLoader",
                           "DPAnalysis", "DPVariable", "DPLogViewer", "DPSprite", "DPParts"};
    for (size_t i = 0; i < n; ++i) {
        EXPECT_STREQ(t[i].name, order[i]);
        EXPECT_EQ(t[i].takesInstance, i == 20 || i >= 22) << order[i];
    }
    CComponentManager m;  // no component is part of the build yet: creating succeeds empty
    EXPECT_TRUE(m.CreateComponents(nullptr));
}

TEST(ComponentManager, CreatesInOrderReleasesInReverse) {
    auto slots = MakeSlots(std::make_integer_sequence<int, 27>());
    slots[5].create = nullptr;  // a component not yet in the build is skipped both ways
    g_log.clear();
    g_failAt = -1;
    int handle;
    {
        CComponentManager m(slots.data(), slots.size());
        for (int run = 0; run < 2; ++run) {
            ASSERT_TRUE(m.CreateComponents(&handle));
            m.ReleaseComponents();
            m.ReleaseComponents();  // twice is harmless
        }
        ASSERT_TRUE(m.CreateComponents(&handle));
    }  // the destructor releases
    std::vector<std::string> want;
    for (int run = 0; run < 3; ++run) {
        for (int i = 0; i < 27; ++i)
            if (i != 5) want.push_back("create " + std::to_string(i) + (i == 20 || i >= 22 ? " +h" : ""));
        for (int i = 26; i >= 0; --i)
            if (i != 5) want.push_back("release " + std::to_string(i));
    }
    EXPECT_EQ(g_log, want);
}

TEST(ComponentManager, FirstFailureStopsAndKeepsCreated) {
    auto slots = MakeSlots(std::make_integer_sequence<int, 27>());
    g_log.clear();
    g_failAt = 2;
    CComponentManager m(slots.data(), slots.size());
    EXPECT_FALSE(m.CreateComponents(nullptr));
    EXPECT_EQ(g_log, (std::vector<std::string>{"create 0", "create 1", "create 2"}));
    g_log.clear();
    m.ReleaseComponents();
    EXPECT_EQ(g_log, (std::vector<std::string>{"release 2", "release 1", "release 0"}));
    g_failAt = -1;
}

TEST(InterfaceMap, OnlyTheMainSystem) {
    EXPECT_EQ(GetGlobalInterface(IID_MainSystem), nullptr);
    EXPECT_EQ(RegisterGlobalInterface(IID_MainSystem), nullptr);
    ASSERT_TRUE(CreateInterfaceMap());
    int sys;
    *RegisterGlobalInterface(IID_MainSystem) = &sys;
    EXPECT_EQ(GetGlobalInterface(IID_MainSystem), &sys);
    EXPECT_EQ(GetGlobalInterface(MakeID("{B995A758-BFB0-4F7A-9F17-D23A0FB48A09}")), nullptr);
    ASSERT_TRUE(CreateInterfaceMap());  // a new map starts empty
    EXPECT_EQ(GetGlobalInterface(IID_MainSystem), nullptr);
    DestroyInterfaceMap();
}

TEST(InterfaceID, Order) {
    EXPECT_TRUE(InterfaceIDLess(MakeID("{00000000-FFFF-0000-0000-000000000000}"),
                                MakeID("{00000001-0000-0000-0000-000000000000}")));
    EXPECT_TRUE(InterfaceIDLess(MakeID("{00000000-0000-0000-7F00-000000000000}"),
                                MakeID("{00000000-0000-0000-8000-000000000000}")));
    EXPECT_FALSE(InterfaceIDLess(IID_MainSystem, IID_MainSystem));
}

// A counted object for the supplier's reference rules.
struct Counted final : IInterface {
    int refs = 1;
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
};
Counted g_decode;
int g_made = 0;
void* GetDecode(const InterfaceID&) { return g_decode.AddRef(), &g_decode; }
void* GetGraph(const InterfaceID&) { return &g_decode; }
void* MakeNew(const InterfaceID&) {
    ++g_made;
    return new Counted;
}

TEST(ComponentSupplier, RowsAndReferenceRules) {
    size_t n;
    const SupplierRow* rows = BuiltInSupplierRows(&n);
    ASSERT_EQ(n, 13u);
    std::vector<SupplierRow> mine(rows, rows + n);
    mine[0].get = GetDecode;
    mine[1].get = GetDecode;
    mine[2].get = GetGraph;
    mine[8].get = MakeNew;

    auto* s = new CComponentSupplier(mine.data(), mine.size());
    EXPECT_EQ(s->GetComponent(MakeID("{49DFC85D-8828-4A86-958C-4A6B37DF1FE9}")), &g_decode);
    EXPECT_EQ(s->GetComponent(MakeID("{B69DA3CA-91BD-42F2-95FD-775D66B5CBAF}")), &g_decode);
    EXPECT_EQ(g_decode.refs, 3);
    EXPECT_EQ(s->GetComponent(MakeID("{58AD7D01-4DAE-11D4-BEB2-00C0F6B0E9BE}")), &g_decode);
    EXPECT_EQ(g_decode.refs, 3);
    auto* a = static_cast<Counted*>(s->GetComponent(MakeID("{EDC55CD4-613C-43B9-A515-EC5472F5690C}")));
    auto* b = static_cast<Counted*>(s->GetComponent(MakeID("{EDC55CD4-613C-43B9-A515-EC5472F5690C}")));
    EXPECT_NE(a, b);
    EXPECT_EQ(a->refs, 1);
    delete a;
    delete b;
    // Rows whose component is not built, and unknown identifiers, answer null.
    EXPECT_EQ(s->GetComponent(MakeID("{46F1EC26-82CD-4A69-A0BF-8F7D6975ABDA}")), nullptr);
    EXPECT_EQ(s->GetComponent(IID_MainSystem), nullptr);

    EXPECT_EQ(s->GetMainSystem(), nullptr);  // no map
    CreateInterfaceMap();
    int sys;
    *RegisterGlobalInterface(IID_MainSystem) = &sys;
    EXPECT_EQ(static_cast<void*>(s->GetMainSystem()), &sys);
    DestroyInterfaceMap();

    EXPECT_EQ(s->AddRef(), 2);
    EXPECT_EQ(s->Release(), 1);
    EXPECT_EQ(s->Release(), 0);  // deleted (LeakSanitizer watches)
}

TEST(LibraryRegistry, BuiltInNames) {
    LibraryBinding b;
    for (const char* name : {"MainSystem", "DecodeCG", "Math", "InstallInfo", "ViewTransition", "DecodeZFF"}) {
        EXPECT_TRUE(IsBuiltInLibrary(name, &b)) << name;
        EXPECT_EQ(b.name, name);
        EXPECT_EQ(b.module, nullptr);
    }
    // Names are exact, and no module of the process is taken by its name.
    for (const char* name : {"math", "Math ", "libc.so.6", "libc", "kernel32", ""}) EXPECT_FALSE(IsBuiltInLibrary(name, &b)) << name;
    ASSERT_TRUE(IsBuiltInLibrary("DecodeCG", &b));
    EXPECT_EQ(GetBuiltInLibraryFunction(b, "Anything"), nullptr);
    ASSERT_TRUE(IsBuiltInLibrary("Math", &b));
    EXPECT_EQ(GetBuiltInLibraryFunction(b, "Math_Sin"), nullptr);  // its table joins with its library
}

}  // namespace
}  // namespace startup

namespace startup {
namespace {

// The components that are part of the build, through the real table and supplier.
TEST(BuiltInComponents, SurfaceFactoryAndDecoderThroughTheSupplier) {
    CComponentManager m;
    ASSERT_TRUE(m.CreateComponents(nullptr));
    auto* s = new CComponentSupplier();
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

}  // namespace
}  // namespace startup

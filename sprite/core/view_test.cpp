// Frames in both view modes, the view-mode switch and its rollback, the
// previous view, the transition calls and the view rendered into a sprite.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sprite/core/engine_fixture_test_support.h"
#include "tests/support/shown_messages.h"

namespace dravel {
namespace {

using testing::TestSurface;

// What the fake Direct3D parts were asked to do, across objects.
struct D3DLog {
    int pluginsMade = 0, pluginsGone = 0, shutdowns = 0, viewsMade = 0, viewsGone = 0;
    int builds = 0, transitionsTaken = 0, begins = 0, updates = 0, ends = 0, removals = 0;
    int lastAntialias = -1;
    bool registerOk = true, makeView = true, buildOk = true, endOk = true, removeOk = true;
    std::vector<std::string> order;
};
D3DLog g_log;

class FakePlugin final : public DXPluginPart {
public:
    FakePlugin() { ++g_log.pluginsMade; }
    ~FakePlugin() override {
        ++g_log.pluginsGone;
        g_log.order.push_back("plugin gone");
    }
    bool Register() override { return g_log.registerOk; }
    void Shutdown() override {
        ++g_log.shutdowns;
        g_log.order.push_back("shutdown");
    }
};

class FakeView final : public D3DViewPart {
public:
    FakeView() { ++g_log.viewsMade; }
    ~FakeView() override {
        ++g_log.viewsGone;
        if (transition_) transition_->Release();
    }
    void SetTransition(IInterface* t) override {
        ++g_log.transitionsTaken;
        transition_ = t;
    }
    bool HasTransition() override { return transition_ != nullptr; }
    bool Build(int32_t, int32_t, SpriteSet&, SpriteSet&) override {
        ++g_log.builds;
        return g_log.buildOk;
    }
    bool BeginTransition(int32_t, int32_t aa) override {
        ++g_log.begins;
        g_log.lastAntialias = aa;
        return true;
    }
    bool UpdateTransition(SpriteSet&, int32_t, int32_t, SpriteSet&, float) override {
        ++g_log.updates;
        return true;
    }
    bool EndTransition() override {
        ++g_log.ends;
        return g_log.endOk;
    }
    void CombineTexture() override {}
    void ReleaseCombinedTexture() override {}
    bool RemovePluginObject(IInterface*) override {
        ++g_log.removals;
        return g_log.removeOk;
    }

private:
    IInterface* transition_ = nullptr;
};

DXPluginPart* MakePlugin(CSpriteManager*) { return new FakePlugin; }
D3DViewPart* MakeView(ISurfaceFactory*, IGraph3*, int32_t, int32_t) {
    return g_log.makeView ? new FakeView : nullptr;
}
const Direct3DParts kParts{MakePlugin, MakeView};

// The transitions component: a counted object for the Direct3D identifier
// when d3dTransition is set, a recording software one for the other.
struct CountedObject final : IInterface {
    int AddRef() override { return ++count; }
    int Release() override { return --count; }
    int count = 1;
};
CountedObject g_d3dTransition;
bool g_haveD3DTransition = true;

class RecordingTransition final : public IViewTransition {
public:
    RecordingTransition() : before(64, 48, false), after(64, 48, false) {}
    int AddRef() override { return ++count; }
    int Release() override { return --count; }
    bool Create(int, int) override { return true; }
    bool Begin(int type) override {
        began = type;
        running = true;
        return true;
    }
    bool End() override {
        const bool was = running;
        running = false;
        return was;
    }
    bool Update(ISurface*, float) override { return running; }
    ISurface* GetBeforeSurface() override { return &before; }
    ISurface* GetAfterSurface() override { return &after; }
    bool IsRunning() override { return running; }
    TestSurface before, after;
    int count = 1, began = -1;
    bool running = false;
};
RecordingTransition* g_soft = nullptr;

IInterface* Transitions(const InterfaceID& id) {
    if (id == IID_ViewTransitionD3D9 && g_haveD3DTransition) {
        g_d3dTransition.AddRef();
        return &g_d3dTransition;
    }
    if (id == IID_ViewTransition && g_soft) {
        g_soft->AddRef();
        return static_cast<IViewTransition*>(g_soft);
    }
    return nullptr;
}

class ViewTest : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_log = D3DLog{};
        g_d3dTransition.count = 1;
        g_haveD3DTransition = true;
        g_soft = &soft;
        SetViewTransitionSource(Transitions);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        g_soft = nullptr;
    }
    // A pixel-only sprite of one colour.
    void Solid(int n, int w, int h, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        ASSERT_TRUE(Manager().CreatePixelOnly(n, w, h));
        graph::GetInterface(IID_Graph3)->Fill(Manager().Current().Find(n)->surface, 0, 0, w, h, r, g, b);
        Engine().SP_SetPos(n, x, y);
    }
    uint32_t ViewAt(int x, int y) { return main.surface.At(x, y) & 0xFFFFFF; }
    RecordingTransition soft;
};

TEST_F(ViewTest, ModeOneSwitchValidatesRollsBackAndCreatesOnce) {
    ASSERT_TRUE(Init());
    CSpriteManager& m = Manager();
    // No Direct3D parts in the program: the software view stays.
    EXPECT_FALSE(m.SetViewMode(1));
    EXPECT_EQ(m.ViewMode(), 0);
    EXPECT_FALSE(m.SetViewMode(2));
    EXPECT_FALSE(m.SetViewMode(-1));
    SetDirect3DParts(&kParts);

    // The plug-in cannot register: nothing stays, no view is made.
    g_log.registerOk = false;
    EXPECT_FALSE(m.SetViewMode(1));
    EXPECT_EQ(m.ViewMode(), 0);
    EXPECT_EQ(g_log.pluginsMade, 1);
    EXPECT_EQ(g_log.pluginsGone, 1);
    EXPECT_EQ(g_log.viewsMade, 0);
    g_log.registerOk = true;

    // No Direct3D transition: the registered plug-in is shut down and released, the view destroyed.
    g_haveD3DTransition = false;
    EXPECT_FALSE(m.SetViewMode(1));
    EXPECT_EQ(m.ViewMode(), 0);
    EXPECT_EQ(g_log.pluginsGone, 2);
    EXPECT_EQ(g_log.shutdowns, 1);
    EXPECT_EQ(g_log.viewsMade, 1);
    EXPECT_EQ(g_log.viewsGone, 1);
    EXPECT_EQ(m.Direct3DPlugin(), nullptr);
    EXPECT_EQ(m.Direct3DView(), nullptr);
    // ... and software frames go on.
    EXPECT_TRUE(m.DrawFrame());
    EXPECT_EQ(g_log.builds, 0);
    g_haveD3DTransition = true;

    ASSERT_TRUE(m.SetViewMode(1));
    EXPECT_EQ(m.ViewMode(), 1);
    EXPECT_EQ(g_log.transitionsTaken, 1);
    EXPECT_EQ(g_d3dTransition.count, 2);
    // A second switch to the same mode makes nothing.
    EXPECT_TRUE(m.SetViewMode(1));
    EXPECT_EQ(g_log.pluginsMade, 3);
    EXPECT_EQ(g_log.viewsMade, 2);
    // A bad value is refused before anything is torn down: mode 1 keeps working.
    EXPECT_FALSE(m.SetViewMode(7));
    EXPECT_EQ(m.ViewMode(), 1);
    ASSERT_NE(m.Direct3DView(), nullptr);
    EXPECT_TRUE(m.DrawFrame());
    EXPECT_EQ(g_log.builds, 1);
    // Back to the software view: plug-in and view go, with the transition.
    EXPECT_TRUE(m.SetViewMode(0));
    EXPECT_EQ(m.ViewMode(), 0);
    EXPECT_EQ(g_log.pluginsGone, 3);
    EXPECT_EQ(g_log.viewsGone, 2);
    EXPECT_EQ(g_d3dTransition.count, 1);
}

// RemovePlugin reaches the Direct3D view when there is one, and answers its result.
TEST_F(ViewTest, RemovePluginTellsTheDirect3DView) {
    ASSERT_TRUE(Init());
    CDrawD3DPluginManager& plugins = Manager().D3DPlugins();
    TestSurface object(1, 1);
    EXPECT_TRUE(plugins.RemovePlugin(&object));  // software view: nobody else to tell
    EXPECT_EQ(g_log.removals, 0);
    SetDirect3DParts(&kParts);
    ASSERT_TRUE(Manager().SetViewMode(1));
    EXPECT_TRUE(plugins.RemovePlugin(&object));
    g_log.removeOk = false;
    EXPECT_FALSE(plugins.RemovePlugin(&object));
    EXPECT_EQ(g_log.removals, 2);
}

TEST_F(ViewTest, PresentResultFailsOnlyTheDirect3DFrame) {
    ASSERT_TRUE(Init());
    CSpriteManager& m = Manager();
    main.updateResult = false;
    const int asked = main.resultsAsked;
    EXPECT_TRUE(m.DrawFrame());  // asked, and ignored
    EXPECT_EQ(main.resultsAsked, asked + 1);
    SetDirect3DParts(&kParts);
    ASSERT_TRUE(m.SetViewMode(1));
    EXPECT_FALSE(m.DrawFrame());
    main.updateResult = true;
    EXPECT_TRUE(m.DrawFrame());
    // A failed build is shown in the program's error box.
    g_log.buildOk = false;
    TakeShownMessages();
    EXPECT_FALSE(m.DrawFrame());
    EXPECT_EQ(TakeShownMessages(), std::vector<std::string>{"Direct3Dビューの構築に失敗しました"});
    // The per-run release reaches the plug-in; the mode stays.
    Engine().Finalizer()->Release();
    EXPECT_EQ(g_log.shutdowns, 1);
    EXPECT_EQ(m.ViewMode(), 1);
}

TEST_F(ViewTest, Direct3DTransitionsGoThroughTheView) {
    ASSERT_TRUE(Init());
    CSpriteManager& m = Manager();
    SetDirect3DParts(&kParts);
    ASSERT_TRUE(m.SetViewMode(1));
    EXPECT_TRUE(m.BeginTransition(3));
    EXPECT_EQ(g_log.lastAntialias, 0);  // no option service in this system
    const int presented = main.surface.presented;
    EXPECT_TRUE(m.UpdateTransition(0.5f));
    EXPECT_EQ(g_log.updates, 1);
    EXPECT_EQ(main.surface.presented, presented + 1);
    main.updateResult = false;
    EXPECT_FALSE(m.UpdateTransition(0.5f));  // its presentation decides in this mode
    main.updateResult = true;
    g_log.endOk = false;
    EXPECT_FALSE(m.EndTransition());
    EXPECT_EQ(g_log.builds, 0);  // no frame after a refused end
    g_log.endOk = true;
    EXPECT_TRUE(m.EndTransition());
    EXPECT_EQ(g_log.builds, 1);
}

TEST_F(ViewTest, PreviousViewIsRenewedOnlyByDrawnFrames) {
    ASSERT_TRUE(Init());
    CSpriteManager& m = Manager();
    Solid(1, 8, 8, 0, 0, 255, 0, 0);
    ASSERT_TRUE(m.DrawFrame());
    ASSERT_NE(m.Previous().Find(1), nullptr);
    EXPECT_EQ(m.Previous().Find(1)->surface, m.Current().Find(1)->surface);  // shared, not copied
    EXPECT_NE(m.Previous().Find(1), m.Current().Find(1));
    // A transition leaves the previous view as the last frame had it.
    Solid(2, 4, 4, 10, 0, 0, 255, 0);
    ASSERT_TRUE(m.BeginTransition(1));
    EXPECT_EQ(soft.began, 1);
    ASSERT_TRUE(m.UpdateTransition(0.5f));
    EXPECT_EQ(m.Previous().Find(2), nullptr);
    EXPECT_EQ(soft.before.At(10, 0) & 0xFFFFFF, 0x00FF00u);  // the current view
    EXPECT_EQ(soft.after.At(10, 0) & 0xFFFFFF, 0u);          // the previous view
    EXPECT_EQ(soft.after.At(0, 0) & 0xFFFFFF, 0xFF0000u);
    // The end draws one normal frame, which renews it.
    const int presented = main.surface.presented;
    ASSERT_TRUE(m.EndTransition());
    EXPECT_EQ(main.surface.presented, presented + 1);
    EXPECT_NE(m.Previous().Find(2), nullptr);
    EXPECT_EQ(ViewAt(10, 0), 0x00FF00u);
    // An end without a running transition draws nothing.
    EXPECT_FALSE(m.EndTransition());
    EXPECT_EQ(main.surface.presented, presented + 1);
    // Switched off, the previous view is emptied and a transition starts from nothing.
    m.SetKeepPreviousView(false);
    EXPECT_EQ(m.Previous().Count(), 0u);
    ASSERT_TRUE(m.DrawFrame());
    EXPECT_EQ(m.Previous().Count(), 0u);
    ASSERT_TRUE(m.BeginTransition(1));
    ASSERT_TRUE(m.UpdateTransition(0.25f));
    EXPECT_EQ(soft.after.At(0, 0) & 0xFFFFFF, 0u);
    EXPECT_TRUE(m.EndTransition());
}

// The whole current set goes into sprite 3's own surface, sprite 3 included:
// it and the sprite that takes it as a clipper read the picture it had before
// the render. The target's alpha plane is left as the clear leaves it: only a
// sprite drawn by the unweighted normal method writes alpha bytes.
TEST_F(ViewTest, RenderViewDrawsTheWholeSetIntoTheSpriteAndKeepsItsAlpha) {
    ASSERT_TRUE(Init());
    CSpriteManager& m = Manager();
    CPLAX& e = Engine();
    IGraph3* graph = graph::GetInterface(IID_Graph3);
    Solid(1, 64, 48, 0, 0, 0, 0, 200);  // background, weighted: the alpha bytes stay
    e.SP_SetBlendRate(1, 250);
    Solid(2, 8, 8, 4, 4, 255, 255, 255);  // unweighted: its own alpha bytes land
    e.SP_SetZ(2, 1);
    ASSERT_TRUE(e.SP_Create(3, 16, 16, 10, 120, 30, 200));
    for (int y = 0; y < 16; ++y) graph->Fill(m.Current().Find(3)->surface, 0, y, 16, 1, 10, 120, 8 * y);
    e.SP_SetPos(3, 6, 5);
    e.SP_SetZ(3, 2);
    // Sprite 4 shows sprite 3's surface too (a shared CG would look the same).
    ISurface* shared = m.Current().Find(3)->surface;
    ASSERT_TRUE(m.SetSpriteSurface(4, shared));
    e.SP_SetPos(4, 12, 0);
    e.SP_SetZ(4, 3);
    Solid(5, 6, 6, 9, 9, 250, 40, 40);
    m.Current().Find(5)->alphaClipper = 3;
    e.SP_SetZ(5, 4);
    // What the set looks like before the call, rendered elsewhere.
    ISurface* want = surfacefactory::GetInterface(IID_SurfaceFactoryShared)->Create(16, 16, 32);
    ASSERT_NE(want, nullptr);
    graph->FillAMap(want, 0, 0, 16, 16, 200);
    ASSERT_TRUE(m.Renderer()->RenderView(want, m.OffsetX(), m.OffsetY(), m.Current()));

    ASSERT_TRUE(e.SP_RenderView(3));
    ISurface* own = m.Current().Find(3)->surface;
    EXPECT_NE(own, shared);  // sprite 3 got its own copy; sprite 4 keeps the old one
    EXPECT_EQ(m.Current().Find(4)->surface, shared);
    int differing = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint8_t* p = own->GetPixelAddress(x, y);
            const uint8_t* q = want->GetPixelAddress(x, y);
            if (std::memcmp(p, q, 4) != 0) ++differing;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(own->GetPixelAddress(0, 0)[3], 200);
    EXPECT_EQ(own->GetPixelAddress(15, 15)[3], 200);
    EXPECT_EQ(own->GetPixelAddress(4, 4)[3], want->GetPixelAddress(4, 4)[3]);
    // Sprite 3 itself is in the picture, blended at its alpha over sprite 2.
    const uint8_t* drawn = own->GetPixelAddress(7, 6);
    EXPECT_NE(drawn[0], 255);
    EXPECT_NE(drawn[2], 0);
    EXPECT_EQ(shared->GetPixelAddress(0, 15)[0], 120);  // the old picture is untouched
    EXPECT_TRUE(m.Current().Find(3)->show);
    want->Release();
    EXPECT_FALSE(e.SP_RenderView(9));  // no such sprite
}

}  // namespace
}  // namespace dravel

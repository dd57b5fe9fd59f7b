#pragma once
// An initialised sprite engine on the fake main system, its components made
// for one test, with a sleeper that records every sleep of the pacing.
#include <gtest/gtest.h>

#include <vector>

#include "base/interface_map.h"
#include "include/shell_services.h"
#include "sprite/core/engine_test_support.h"
#include "sprite/core/plax.h"
#include "platform/responder.h"

namespace dravel::testing {

class RecordingSleeper final : public ISleep {
public:
    void Sleep(int ms) override {
        sleeps.push_back(ms);
        if (timer && advance) timer->now += uint32_t(ms);
    }
    std::vector<int> sleeps;
    FakeTimer* timer = nullptr;
    bool advance = false;  // sleeping moves the clock on, as the headless one does
};

class EngineFixture : public ::testing::Test {
protected:
    explicit EngineFixture(int w = 64, int h = 48) : main(w, h) {}
    void SetUp() override {
        surfacefactory::CreateComponent();
        graph::CreateComponent();
        drawpluginmanager::CreateComponent();
        CreateComponent();
        base::CreateInterfaceMap();
        *base::RegisterGlobalInterface(IID_MainSystem) = static_cast<IMainSystem*>(&main);
        platform::responder::Reset();
        sleeper.timer = &main.timer;
    }
    void TearDown() override {
        DestroyComponent();
        drawpluginmanager::DestroyComponent();
        graph::DestroyComponent();
        surfacefactory::DestroyComponent();
        SetViewTransitionSource(nullptr);
        SetDirect3DParts(nullptr);
        base::DestroyInterfaceMap();
    }
    CPLAX& Engine() { return *CurrentEngine(); }
    CSpriteManager& Manager() { return *Engine().SpriteManager(); }
    // Init, with the recording sleeper in place of the platform's.
    bool Init() {
        if (!Engine().Init(&main)) return false;
        Engine().SetSleeper(&sleeper);
        return true;
    }

    FakeEngineSystem main;
    RecordingSleeper sleeper;
};

}  // namespace dravel::testing

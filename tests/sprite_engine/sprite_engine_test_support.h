#pragma once
// The components the sprite engine needs, made for one test, and an engine
// initialised on the fake main system of the engine's unit tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/interface_map.h"
#include "include/drawpluginmanager.h"
#include "include/graph.h"
#include "include/sprite_engine.h"
#include "include/surface.h"
#include "platform/window/headless.h"
#include "sprite/core/engine_test_support.h"
#include "sprite/core/plax.h"
#include "tests/support/golden_test_support.h"

class SpriteEngineFixture : public ::testing::Test {
protected:
    explicit SpriteEngineFixture(int w = 64, int h = 48) : main(w, h) {}
    void SetUp() override {
        surfacefactory::CreateComponent();
        graph::CreateComponent();
        drawpluginmanager::CreateComponent();
        dravel::CreateComponent();
        base::CreateInterfaceMap();
        *base::RegisterGlobalInterface(IID_MainSystem) = static_cast<IMainSystem*>(&main);
    }
    void TearDown() override {
        dravel::DestroyComponent();
        drawpluginmanager::DestroyComponent();
        graph::DestroyComponent();
        surfacefactory::DestroyComponent();
        base::DestroyInterfaceMap();
    }
    dravel::CPLAX& Engine() { return *dravel::CurrentEngine(); }

    dravel::testing::FakeEngineSystem main;
};

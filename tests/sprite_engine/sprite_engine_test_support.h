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

// A rendered picture against its golden PNG under tests/fixtures/, compared by
// Pillow; MOORVALE_UPDATE_GOLDENS=1 writes the golden instead.
inline void ExpectMatchesGolden(const uint8_t* bgra, int pitch, int width, int height, const std::string& fixture,
                                const std::string& outName) {
    const char* src = std::getenv("MOORVALE_SOURCE_DIR");
    const std::string golden = std::string(src ? src : ".") + "/tests/fixtures/" + fixture;
    const std::string out = ::testing::TempDir() + outName;
    ASSERT_TRUE(platform::win::headless::WritePng(out, width, height, bgra, pitch));
    if (const char* update = std::getenv("MOORVALE_UPDATE_GOLDENS"); update && *update == '1') {
        ASSERT_TRUE(platform::win::headless::WritePng(golden, width, height, bgra, pitch));
    }
    const char* py = std::getenv("MOORVALE_PYTHON");
    const std::string cmd = std::string(py ? py : "python3") +
                            " -c \"import sys; from PIL import Image; "
                            "a = Image.open(sys.argv[1]).convert('RGBA'); b = Image.open(sys.argv[2]).convert('RGBA'); "
                            "sys.exit(0 if a.size == b.size and a.tobytes() == b.tobytes() else 1)\" " +
                            out + " " + golden;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "differs from " << golden << ": see " << out;
}

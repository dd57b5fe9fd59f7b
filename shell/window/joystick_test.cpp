// The game controllers on the headless back end's scripted controllers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/joystick/joystick.h"
#include "platform/window/headless.h"
#include "shell/window/joystick.h"
#include "shell/window/main_window.h"

namespace hl = platform::win::headless;
namespace js = platform::joystick::headless;
using orvane::CJoystick;

namespace {

TEST(JoystickMapping, DirectionThresholdsButtonsAndAxes) {
    // The cases sit on both sides of each threshold: 21844 is left and 21845 is not, 43691 is
    // right and 43690 is not. The other axis stays at 32768, which scales to 0 and cannot cause
    // activity by itself.
    struct Case {
        int32_t x, y;
        int left, right, up, down;
    } cases[] = {
        {21844, 32768, 1, 0, 0, 0}, {21845, 32768, 0, 0, 0, 0}, {43690, 32768, 0, 0, 0, 0},
        {43691, 32768, 0, 1, 0, 0}, {32768, 0, 0, 0, 1, 0},     {32768, 65535, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        platform::joystick::State s;
        s.x = c.x;
        s.y = c.y;
        CJoystick::Device d;
        const bool activity = CJoystick::MapState(s, d);
        EXPECT_EQ(d.values[1], c.left) << c.x;
        EXPECT_EQ(d.values[2], c.right) << c.x;
        EXPECT_EQ(d.values[3], c.up) << c.y;
        EXPECT_EQ(d.values[4], c.down) << c.y;
        EXPECT_TRUE(activity) << c.x << " " << c.y;  // every case is a direction or a deflected axis
    }
    // A centred stick: a hair below zero, nothing held, no activity.
    platform::joystick::State centred;
    // 32767 lies in the middle third and scales to -1/32768, far inside the 0.1 limit for
    // activity.
    centred.x = centred.y = centred.z = centred.rz = 32767;
    CJoystick::Device d;
    EXPECT_FALSE(CJoystick::MapState(centred, d));
    EXPECT_FLOAT_EQ(d.x, -1.0f / 32768.0f);
    for (int v : d.values) EXPECT_EQ(v, 0);
    // A button is its state byte shifted right by seven.
    platform::joystick::State pressed;
    // 0x80 >> 7 is 1 and 0x7F >> 7 is 0. Button 0 lands in slot 5 and button 31 in slot 36, the
    // last of the 37.
    pressed.buttons[0] = 0x80;
    pressed.buttons[31] = 0x7F;  // not pressed: the low bits are not a press
    EXPECT_TRUE(CJoystick::MapState(pressed, d));
    EXPECT_EQ(d.values[5], 1);
    EXPECT_EQ(d.values[36], 0);
    EXPECT_EQ(d.values[0], 0);
}

// Drives a CMainWindow on the headless back ends. Their state is global, so it is reset before and
// after each test; in TearDown the window goes first, while the back end it uses still has its
// state.
class JoystickWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        hl::Reset();
        js::Reset();
    }
    void TearDown() override {
        win.reset();
        hl::Reset();
        js::Reset();
    }
    // The script is added before the window is created, because the controllers are listed at
    // creation and an attach at time 0 has to be in place by then.
    void Create(bool useJoypad, const std::string& script) {
        std::string err;
        ASSERT_TRUE(hl::AddScript(script, &err)) << err;
        win = std::make_unique<orvane::CMainWindow>();
        orvane::MainWindowParams p;
        p.useJoypad = useJoypad;
        ASSERT_TRUE(win->CreateMainWindow(p));
        win->PumpMessages();
    }
    // Sleeps in steps of 1 and pumps at each step; the last pump handles what falls due at t
    // itself.
    void RunUntil(uint64_t t) {
        while (hl::Now() < t) {
            win->PumpMessages();
            platform::win::Sleep(1);
        }
        win->PumpMessages();
    }
    // GetService has already added a reference to the joystick, so the tests adopt the pointer
    // instead of adding another.
    IJoystick* Service() { return static_cast<IJoystick*>(win->GetService(IID_Joystick)); }
    std::unique_ptr<orvane::CMainWindow> win;
};

TEST_F(JoystickWindowTest, DisabledOrAbsentMeansNoControllers) {
    // Two ways to an empty list: support off with a controller attached, then support on with
    // none.
    for (bool use : {false, true}) {
        Create(use, use ? "" : "at 0 joystick attach 0");
        Ref<IJoystick> j = Ref<IJoystick>::Adopt(Service());
        ASSERT_TRUE(j);
        EXPECT_TRUE(j->Update());
        EXPECT_EQ(j->GetDeviceCount(), 0);
        EXPECT_FALSE(j->IsButtonDown(0, 5));
        EXPECT_EQ(j->GetAxis(0, 0), 0.0f);
        // Our reference goes before the window, and the reset removes the controller of the first
        // round so that the second starts with none.
        j.Reset();
        win.reset();
        js::Reset();
    }
}

TEST_F(JoystickWindowTest, ScriptedControllerThroughUnplugAndALateArrival) {
    Create(true,
           "at 0 joystick attach 0\n"
           "at 100 joystick 0 button 2 down\n"
           "at 100 joystick 0 axis z 0\n"
           "at 200 joystick 0 button 2 up\n"
           "at 200 joystick 0 axis x 65535\n"
           "at 300 joystick detach 0\n"
           "at 300 joystick attach 1\n");
    Ref<IJoystick> j = Ref<IJoystick>::Adopt(Service());
    ASSERT_EQ(j->GetDeviceCount(), 1);
    EXPECT_EQ(j->AddRef(), 3);  // the window's, ours, this one
    EXPECT_EQ(j->Release(), 2);

    RunUntil(100);
    j->Update();
    // Button 2 is slot 5 + 2 = 7.
    EXPECT_TRUE(j->IsButtonDown(0, 7));
    EXPECT_FALSE(j->IsButtonDown(0, 0));
    // 37 is one past the last slot and device 1 is not in the list; both give false.
    EXPECT_FALSE(j->IsButtonDown(0, 37));
    EXPECT_FALSE(j->IsButtonDown(1, 7));
    // Axis 2 is z, where raw 0 scales to -1. Axes 3 and 4 have no source and read 0.
    EXPECT_EQ(j->GetAxis(0, 2), -1.0f);
    EXPECT_EQ(j->GetAxis(0, 3), 0.0f);
    EXPECT_EQ(j->GetAxis(0, 4), 0.0f);
    EXPECT_TRUE(win->DisableScreensaver().IsSet());

    RunUntil(200);
    j->Update();
    EXPECT_FALSE(j->IsButtonDown(0, 7));
    EXPECT_TRUE(j->IsButtonDown(0, 2));  // right
    // (65535 - 32768) / 32768 is 32767 / 32768.
    EXPECT_NEAR(j->GetAxis(0, 0), 32767.0 / 32768.0, 1e-6);

    // Unplugged: nothing held, the axes keep their last values; a controller
    // plugged in after the window opened is not listed.
    RunUntil(300);
    j->Update();
    EXPECT_FALSE(j->IsButtonDown(0, 2));
    EXPECT_NEAR(j->GetAxis(0, 0), 32767.0 / 32768.0, 1e-6);
    EXPECT_EQ(j->GetDeviceCount(), 1);
    EXPECT_EQ(js::PollCount(1), 0);
}

TEST_F(JoystickWindowTest, ActivityHoldsTheScreensaverThirtySecondsAfterTheLastUpdateThatSawIt) {
    Create(true, "at 0 joystick attach 0\nat 10 joystick 0 button 0 down\nat 20 joystick 0 button 0 up\n");
    Ref<IJoystick> j = Ref<IJoystick>::Adopt(Service());
    RunUntil(10);
    j->Update();
    RunUntil(20);
    j->Update();  // no activity now: the hold counts from the update at 10
    // From 20 this reaches 30005, short of 10 + 30000; the next 10 reach 30015, past it. A hold
    // counted from the update at 20 would last until 30020 and fail the final check.
    hl::Advance(29985);
    EXPECT_TRUE(win->DisableScreensaver().IsSet());
    hl::Advance(10);
    EXPECT_FALSE(win->DisableScreensaver().IsSet());
}

TEST(JoystickScript, BadLinesAreRefused) {
    // Among the lines are a value above 65535 and button 32, one past the last. A refused line
    // must also leave a reason in err.
    for (const char* line : {"at 0 joystick attach", "at 0 joystick 0 axis w 5", "at 0 joystick 0 axis x 70000",
                             "at 0 joystick 0 button 32 down", "at 0 joystick 0 button 1 sideways", "at 0 joystick x"}) {
        std::string err;
        EXPECT_FALSE(hl::AddScript(line, &err)) << line;
        EXPECT_FALSE(err.empty());
    }
    hl::Reset();
    js::Reset();
}

}  // namespace

// The libraries' behaviour over a main system of fakes, called through their
// native thunks as the machine calls them.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "include/istring.h"
#include "include/output_log.h"
#include "include/service_libraries.h"
#include "include/torvik.h"
#include "tests/service_libraries/service_fakes_test_support.h"

namespace {

// Drives the native function tables the way the machine does: small helpers wrap the arguments,
// Call looks the function up by name and runs its thunk, and the test reads the result and the
// fakes. The Libraries fixture creates five components before each test and releases them after
// it, with sys standing in for the main system. Fields of sys both feed the libraries and record
// what reached the services. Setting sys.missing withholds a service, which brings out the
// fallback results and shows that a later call tries to bind again.
NativeArg Int(int32_t v) {
    NativeArg a;
    a.i = v;
    return a;
}
NativeArg Flt(float v) {
    NativeArg a;
    a.f = v;
    return a;
}
// Out parameters go by address, so the variable behind p must live until the call returns and then
// holds what the library wrote.
NativeArg Slot(int32_t* p) {
    NativeArg a;
    a.slot = p;
    return a;
}
NativeArg Str(IString* s) {
    NativeArg a;
    a.string = s;
    return a;
}

// Runs one library function by name. The arguments are copied because an initializer_list holds
// const elements and the thunk gets a plain array pointer. The result starts zeroed, so an unknown
// name is reported as a failed check and then reads as 0 instead of calling through null.
NativeRet Call(const NativeLibrary& lib, const char* name, std::initializer_list<NativeArg> args = {}) {
    const NativeFunction* f = FindNativeFunction(lib, name);
    EXPECT_NE(f, nullptr) << name;
    std::vector<NativeArg> v(args);
    NativeRet r{};
    if (f) f->thunk(v.data(), &r);
    return r;
}

// A script string for the tests. It keeps its own copy of the text; the pointer from Get holds
// only until the next Set, and Set needs a non-null pointer because it assigns to a std::string.
struct Text : IString {
    explicit Text(std::string s = "") : t(std::move(s)) {}
    const char* Get() override { return t.c_str(); }
    void Set(const char* s) override { t = s; }
    std::string t;
};

// Creates the components before each test and releases them after it. sys is a member, so it
// exists before SetUp and is still there when TearDown reads the reference counts after the
// releases.
class Libraries : public ::testing::Test {
protected:
    void SetUp() override {
        for (const ComponentDescriptor* c : {&kMathComponent, &kTorvikModelEngineComponent,
                                             &kQuenorInputEngineComponent, &kInputStringComponent,
                                             &kSystemServiceComponent})
            ASSERT_TRUE(c->create(nullptr)) << c->name;
    }
    void TearDown() override {
        for (const ComponentDescriptor* c : {&kMathComponent, &kTorvikModelEngineComponent,
                                             &kQuenorInputEngineComponent, &kInputStringComponent,
                                             &kSystemServiceComponent})
            c->release();
        // Each library gave back the references it took.
        EXPECT_EQ(sys.joystick.RefCount(), 2);
        EXPECT_EQ(sys.keyState.RefCount(), 2);
    }
    servicefakes::MainSystem sys;
};

TEST_F(Libraries, MathValuesAndEdges) {
    // The angles are degrees: the cosine of 60 and the sine of 30 are both 0.5.
    EXPECT_FLOAT_EQ(Call(kMathLibrary, "Cos", {Flt(60)}).f, 0.5f);
    EXPECT_FLOAT_EQ(Call(kMathLibrary, "Sin", {Flt(30)}).f, 0.5f);
    // The positive value of INT32_MIN does not fit in 32 bits, so it comes back unchanged.
    EXPECT_EQ(Call(kMathLibrary, "Abs", {Int(INT32_MIN)}).i, INT32_MIN);
    EXPECT_EQ(Call(kMathLibrary, "Ceil", {Flt(-0.5f)}).i, 0);
    EXPECT_EQ(Call(kMathLibrary, "Ceil", {Flt(2.0f)}).i, 2);
    EXPECT_EQ(Call(kMathLibrary, "Ceil", {Flt(NAN)}).i, INT32_MIN);
    EXPECT_EQ(Call(kMathLibrary, "Min", {Int(3), Int(-2)}).i, -2);
    EXPECT_EQ(Call(kMathLibrary, "Max", {Int(3), Int(-2)}).i, 3);
    // a when b > a, else b: a NaN on either side gives b.
    EXPECT_EQ(Call(kMathLibrary, "MinF", {Flt(NAN), Flt(1)}).f, 1.0f);
    EXPECT_TRUE(std::isnan(Call(kMathLibrary, "MinF", {Flt(1), Flt(NAN)}).f));
    int32_t a = 1, b = 2;
    Call(kMathLibrary, "Swap", {Slot(&a), Slot(&b)});
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);

    // The first draw after creation is word 0 after four refreshes; SetSeed(0) replays it.
    std::vector<int32_t> first;
    for (int i = 0; i < 523; ++i) first.push_back(Call(kMathLibrary, "Rand").i);
    for (int32_t v : first) EXPECT_GE(v, 0);
    Call(kMathLibrary, "SetSeed", {Int(0)});
    for (int i = 0; i < 523; ++i) ASSERT_EQ(Call(kMathLibrary, "Rand").i, first[i]) << i;
    // A restart makes the state again, seeded with 0.
    kMathComponent.release();
    // The component has to exist again before the next Rand, and TearDown will release it once
    // more.
    kMathComponent.create(nullptr);
    EXPECT_EQ(Call(kMathLibrary, "Rand").i, first[0]);
}

// A model that records its id in a log shared by the models of a test, so the log shows the order
// of the updates. ok is the result Update gives, which lets one model stop the run.
struct Model : ITorvikModel {
    Model(std::vector<int>* log, int id, bool ok = true) : log(log), id(id), ok(ok) {}
    bool Update() override {
        log->push_back(id);
        return ok;
    }
    std::vector<int>* log;
    int id;
    bool ok;
};

TEST_F(Libraries, TorvikOrderRemoveAndStop) {
    ITorvikModelEngine* reg = torvik::GetInterface(IID_TorvikModelEngine);
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(torvik::GetInterface(IID_MainSystem), nullptr);
    EXPECT_EQ(kTorvikModelEngineComponent.supplierRowCount, 1u);
    EXPECT_EQ(kTorvikModelEngineComponent.supplierRows[0].get(IID_TorvikModelEngine), reg);
    EXPECT_EQ(Call(kTorvikModelEngineLibrary, "Update").i, 1);  // empty list
    std::vector<int> log;
    Model p1(&log, 1), p2(&log, 2), p3(&log, 3, false), p4(&log, 4);
    reg->Add(&p1);
    reg->Add(&p2);
    // Adding p1 a second time moves it behind p2 instead of listing it twice, so the update order
    // is 2, 1.
    reg->Add(&p1);
    EXPECT_EQ(Call(kTorvikModelEngineLibrary, "Update").i, 1);
    EXPECT_EQ(log, (std::vector<int>{2, 1}));
    EXPECT_FALSE(reg->Remove(&p4));
    reg->Add(&p3);
    // p4 is added behind the failing p3 to show that it is not updated.
    reg->Add(&p4);
    log.clear();
    EXPECT_EQ(Call(kTorvikModelEngineLibrary, "Update").i, 0);
    EXPECT_EQ(log, (std::vector<int>{2, 1, 3}));  // stops at the first false
    EXPECT_TRUE(reg->Remove(&p3));
}

TEST_F(Libraries, QuenorKeysWheelAndOnePollPerCapture) {
    sys.keyState.down[1] = true;
    sys.keyState.down[3] = true;
    sys.input.hasCursor = false;
    EXPECT_EQ(Call(kQuenorInputEngineLibrary, "Key_IsDown", {Int(1)}).i, 0);  // a mouse button needs the cursor
    EXPECT_EQ(Call(kQuenorInputEngineLibrary, "Key_IsDown", {Int(3)}).i, 1);
    sys.input.hasCursor = true;
    EXPECT_EQ(Call(kQuenorInputEngineLibrary, "Key_IsDown", {Int(1)}).i, 1);

    sys.wheel.forward = 3;
    sys.wheel.back = 256;  // the result is the back count's word: low byte 0
    int32_t f = -1, b = -1;
    EXPECT_EQ(Call(kQuenorInputEngineLibrary, "MouseWheel_GetCount", {Slot(&f), Slot(&b)}).i & 0xFF, 0);
    EXPECT_EQ(f, 3);
    EXPECT_EQ(b, 256);
    EXPECT_EQ(Call(kQuenorInputEngineLibrary, "MouseWheel_ClearCount").i, 0);  // the reset's 0
    EXPECT_EQ(sys.wheel.resets, 1);

    EXPECT_EQ(Call(kQuenorInputEngineLibrary, "Joystick_GetNumofDevice").i, 2);
    EXPECT_FLOAT_EQ(Call(kQuenorInputEngineLibrary, "Joystick_GetAxis", {Int(1), Int(5)}).f, -0.5f);
    EXPECT_EQ(Call(kQuenorInputEngineLibrary, "Joystick_IsKeyDown", {Int(0), Int(7)}).i, 1);
    EXPECT_EQ(sys.joystick.updates, 1);  // two queries, one poll
    // Clearing the flag is what allows a new poll; without it, the joystick queries go on using
    // the state already captured.
    Call(kQuenorInputEngineLibrary, "Joystick_ClearCaptureFlag");
    Call(kQuenorInputEngineLibrary, "Joystick_GetAxis", {Int(0), Int(0)});
    EXPECT_EQ(sys.joystick.updates, 2);
    // A failed poll leaves the flag clear: the next query polls again.
    Call(kQuenorInputEngineLibrary, "Joystick_ClearCaptureFlag");
    sys.joystick.updateOk = false;
    EXPECT_EQ(Call(kQuenorInputEngineLibrary, "Joystick_IsKeyDown", {Int(0), Int(7)}).i, 0);
    EXPECT_EQ(Call(kQuenorInputEngineLibrary, "Joystick_IsKeyDown", {Int(0), Int(7)}).i, 0);
    EXPECT_EQ(sys.joystick.updates, 4);

    int32_t x = 0, y = 0;
    sys.input.cx = 12;
    sys.input.cy = 34;
    EXPECT_EQ(Call(kQuenorInputEngineLibrary, "Mouse_GetPos", {Slot(&x), Slot(&y)}).i, 1);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(Call(kQuenorInputEngineLibrary, "Mouse_HideCursorByGame", {Int(1)}).i, 1);
    EXPECT_TRUE(sys.hide.hidden);
    EXPECT_EQ(Call(kQuenorInputEngineLibrary, "Mouse_MovePosImmediately", {Int(5), Int(6)}).i, 1);
    EXPECT_EQ(sys.cursorPos.moves.back(), (std::pair<int, int>{5, 6}));
    EXPECT_EQ(sys.Asked(IID_InputDevice), 1);  // fetched once
}

TEST_F(Libraries, QuenorWithoutTheKeyStateFailsAndRetries) {
    sys.missing = {IID_KeyState};
    Call(kQuenorInputEngineLibrary, "Joystick_ClearCaptureFlag");  // before any acquire: only the flag
    EXPECT_EQ(sys.Asked(IID_InputDevice), 0);
    EXPECT_EQ(Call(kQuenorInputEngineLibrary, "Key_IsDown", {Int(3)}).i, 0);
    // The joystick itself is not withheld, but the services are bound together, so the missing key
    // state fails this call as well.
    EXPECT_EQ(Call(kQuenorInputEngineLibrary, "Joystick_GetNumofDevice").i, 0);
    // Each of the two failed calls started the binding over and asked for the input device again.
    EXPECT_EQ(sys.Asked(IID_InputDevice), 2);
    sys.missing.clear();
    sys.keyState.down[3] = true;
    EXPECT_EQ(Call(kQuenorInputEngineLibrary, "Key_IsDown", {Int(3)}).i, 1);
}

TEST_F(Libraries, InputStringForwardsAndKeepsItsResultText) {
    Text face("ＭＳ ゴシック");
    EXPECT_EQ(Call(kInputStringLibrary, "SetFont", {Int(24), Str(&face), Int(400)}).i, 1);
    // The fake writes the three arguments into one string, which checks their values and their
    // order at once.
    EXPECT_EQ(sys.inputString.font, "24ＭＳ ゴシック400");
    auto* r = Call(kInputStringLibrary, "GetResultString").string;
    EXPECT_STREQ(r->Get(), "");
    // The text is fetched from the service at each call, so a changed result shows at once.
    sys.inputString.result = "日本";
    EXPECT_STREQ(Call(kInputStringLibrary, "GetResultString").string->Get(), "日本");
    Call(kInputStringLibrary, "ClearResultString");
    EXPECT_STREQ(Call(kInputStringLibrary, "GetResultString").string->Get(), "");
    sys.inputString.composing = true;
    EXPECT_EQ(Call(kInputStringLibrary, "Inputs").i, 1);
    EXPECT_EQ(Call(kInputStringLibrary, "Converts").i, 0);
}

TEST_F(Libraries, InputStringWithoutTheObjectFailsAndFetchesAgain) {
    sys.missing = {IID_InputString};
    EXPECT_EQ(Call(kInputStringLibrary, "Inputs").i, 0);
    EXPECT_EQ(Call(kInputStringLibrary, "Converts").i, 0);
    EXPECT_EQ(Call(kInputStringLibrary, "Begin").i, 0);
    // The failures above are not remembered: Begin works as soon as the object can be fetched.
    sys.missing.clear();
    EXPECT_EQ(Call(kInputStringLibrary, "Begin").i, 1);
    EXPECT_TRUE(sys.inputString.collecting);
}

// A log viewer that records instead of showing. Page numbers are indexes into names, starting at
// 0, and a line is stored as its page number followed by the text, so "line" on page 0 becomes
// "0line".
struct Pages : IOutputLogPages {
    int CreatePage(const char* n) override {
        names.push_back(n);
        return static_cast<int>(names.size()) - 1;
    }
    void Output(int p, const char* t) override { lines.push_back(std::to_string(p) + t); }
    void Clear(int) override {}
    bool Save(int, const char*) override { return true; }
    bool EnableAutoSave(int, const char*) override { return true; }
    bool DisableAutoSave(int) override { return true; }
    std::vector<std::string> names, lines;
};

TEST_F(Libraries, OutputLogWithAndWithoutTheLogViewer) {
    Text name("page"), text("line"), file("log.txt");
    // Without a viewer Create answers -1, which is no page number, and Output has to return
    // quietly.
    EXPECT_EQ(Call(kOutputLogLibrary, "Create", {Str(&name)}).i, -1);
    Call(kOutputLogLibrary, "Output", {Int(0), Str(&text)});
    EXPECT_EQ(Call(kOutputLogLibrary, "Save", {Int(0), Str(&file)}).i, 0);
    EXPECT_EQ(Call(kOutputLogLibrary, "DisableAutoSave", {Int(0)}).i, 0);
    Pages pages;
    outputlog::SetLogViewer(&pages);
    EXPECT_EQ(Call(kOutputLogLibrary, "Create", {Str(&name)}).i, 0);
    Call(kOutputLogLibrary, "Output", {Int(0), Str(&text)});
    EXPECT_EQ(pages.lines, std::vector<std::string>{"0line"});
    EXPECT_EQ(Call(kOutputLogLibrary, "Save", {Int(0), Str(&file)}).i, 1);
    // The viewer pointer is held outside the test, while pages is a local. It must be withdrawn
    // before the test returns, and since the checks above are EXPECTs, a failed one does not skip
    // this line.
    outputlog::SetLogViewer(nullptr);
}

TEST_F(Libraries, SystemServiceMixerRangeAndForwards) {
    // Three channels give the numbers 0 to 2, so -1 and 3 lie just outside on either side.
    sys.volume.SetChannelCount(3);
    sys.volume.SetChannelName(1, "BGM");
    Text out("unchanged");
    EXPECT_EQ(Call(kSystemServiceLibrary, "GetMixerNumof").i, 3);
    EXPECT_EQ(Call(kSystemServiceLibrary, "GetMixerName", {Int(-1), Str(&out)}).i, 0);
    EXPECT_EQ(Call(kSystemServiceLibrary, "GetMixerName", {Int(3), Str(&out)}).i, 0);
    EXPECT_EQ(Call(kSystemServiceLibrary, "GetMixerName", {Int(0), Str(&out)}).i, 0);  // no name
    EXPECT_EQ(out.t, "unchanged");
    EXPECT_EQ(Call(kSystemServiceLibrary, "GetMixerName", {Int(1), Str(&out)}).i, 1);
    EXPECT_EQ(out.t, "BGM");
    // Listeners get the raw 150, but reading channel 2 back below gives 100, the top of the range.
    EXPECT_EQ(Call(kSystemServiceLibrary, "SetMixerVolume", {Int(2), Int(150)}).i, 1);
    EXPECT_EQ(sys.volume.told.back(), (std::pair<int, int>{2, 150}));  // listeners hear it at once
    EXPECT_EQ(Call(kSystemServiceLibrary, "SetMixerVolume", {Int(3), Int(50)}).i, 0);
    int32_t v = -1, mute = -1;
    EXPECT_EQ(Call(kSystemServiceLibrary, "GetMixerVolume", {Int(2), Slot(&v)}).i, 1);
    EXPECT_EQ(v, 100);
    EXPECT_EQ(Call(kSystemServiceLibrary, "SetMixerMute", {Int(0), Int(1)}).i, 1);
    EXPECT_EQ(Call(kSystemServiceLibrary, "GetMixerMute", {Int(0), Slot(&mute)}).i, 1);
    EXPECT_EQ(mute, 1);

    Text name, folder;
    Call(kSystemServiceLibrary, "GetGameName", {Str(&name)});
    EXPECT_EQ(name.t, "試験");
    Call(kSystemServiceLibrary, "GetGameFolderPath", {Str(&folder)});
    EXPECT_EQ(folder.t, "C:\\game\\");
    EXPECT_EQ(Call(kSystemServiceLibrary, "GetGameVersion").i, 102);
    EXPECT_EQ(Call(kSystemServiceLibrary, "ChangeFullScreen").i, 1);
    EXPECT_EQ(Call(kSystemServiceLibrary, "IsFullScreen").i, 1);
    EXPECT_EQ(Call(kSystemServiceLibrary, "GetAntiAliasingMode").i, 4);
    EXPECT_EQ(Call(kSystemServiceLibrary, "SetWaitVSyncMode", {Int(0)}).i, 1);
    EXPECT_EQ(Call(kSystemServiceLibrary, "GetWaitVSyncMode").i, 0);
    // With every service there, the window setting answers its own result.
    int32_t w = -1;
    EXPECT_EQ(Call(kSystemServiceLibrary, "GetWindowSetting", {Int(9), Slot(&w)}).i, 0);
    EXPECT_EQ(Call(kSystemServiceLibrary, "SetWindowSetting", {Int(1), Int(7)}).i, 1);
    EXPECT_EQ(Call(kSystemServiceLibrary, "GetWindowSetting", {Int(1), Slot(&w)}).i, 1);
    EXPECT_EQ(w, 7);
    // A refused read leaves the script's variable as it was.
    w = -1;
    // w was set back to -1 because the read above left 7 in it, so an unwanted write would show.
    EXPECT_EQ(Call(kSystemServiceLibrary, "GetWindowSetting", {Int(9), Slot(&w)}).i, 0);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(Call(kSystemServiceLibrary, "GetMouseCursorConfig", {Int(3), Slot(&w)}).i, 0);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(Call(kSystemServiceLibrary, "RestrainScreensaver").i, 1);
    EXPECT_EQ(sys.screensaver.sets, 1);
    EXPECT_EQ(Call(kSystemServiceLibrary, "InitMainWindowPosAndSize").i, 1);
}

TEST_F(Libraries, SystemServiceFallbacksWhileAServiceIsMissing) {
    // One missing service is enough: the binding takes all thirteen or none, so functions that
    // have nothing to do with this one fall back too.
    sys.missing = {IID_DXOption};  // the sixth of thirteen
    Text name("x");
    int32_t w = 5;
    struct Want {
        const char* fn;
        int32_t result;
    } rows[] = {{"GetMixerNumof", 0},       {"GetGameVersion", 0},        {"IsFullScreen", 0},
                {"GetUsePower2Texture", 1}, {"GetHideMouseCursorByGame", 0}, {"RestrainScreensaver", 0},
                {"GetAntiAliasingMode", 0}};
    for (const Want& r : rows) EXPECT_EQ(Call(kSystemServiceLibrary, r.fn).i, r.result) << r.fn;
    // The setting calls report 1 without their services, yet leave w alone: it is still 5 below. A
    // result of 1 therefore does not prove that a value was written.
    EXPECT_EQ(Call(kSystemServiceLibrary, "SetWindowSetting", {Int(1), Int(7)}).i, 1);
    EXPECT_EQ(Call(kSystemServiceLibrary, "GetWindowSetting", {Int(1), Slot(&w)}).i, 1);
    EXPECT_EQ(Call(kSystemServiceLibrary, "GetMouseCursorConfig", {Int(0), Slot(&w)}).i, 1);
    EXPECT_EQ(w, 5);
    // Unlike w, the name is overwritten: "x" becomes empty text.
    Call(kSystemServiceLibrary, "GetGameName", {Str(&name)});
    EXPECT_EQ(name.t, "");
    // The RestrainScreensaver call in the table did not reach the service.
    EXPECT_EQ(sys.screensaver.sets, 0);
    // Binding starts again at the next call and succeeds once the service is there.
    sys.missing.clear();
    EXPECT_EQ(Call(kSystemServiceLibrary, "GetAntiAliasingMode").i, 4);
}

}  // namespace

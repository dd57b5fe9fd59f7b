// Modal kit dialogs and the common dialogs, worked by clicks and keys on the
// headless back end, or answered by the responder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/controls/dialog.h"
#include "platform/controls/resources.h"
#include "platform/dialogs/dialogs_kit.h"
#include "platform/pathmap.h"
#include "platform/responder.h"
#include "platform/window/headless.h"

namespace pw = platform::win;
namespace hl = platform::win::headless;
namespace fs = std::filesystem;

namespace {

// Typed text arrives from the desktop as UTF-8, whatever the program's own literals are.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Runs real modal dialogs on the headless back end and checks what they return and leave behind.
// DialogBoxIndirectParam blocks until its dialog ends, so a test sets a dialog hook or queues a
// responder answer first and then makes the call. The hook receives the dialog's handle and number
// and supplies the clicks and keys. Hooks and procedures here capture nothing, so what they see
// comes back through g_seen or static variables. The fixture resets the back end and makes a fresh
// owner window with a running timer for each of its tests.
int g_ownerTimers = 0;
pw::LResult OwnerProc(pw::WindowHandle w, uint32_t msg, pw::WParam wp, pw::LParam lp) {
    if (msg == pw::WM_TIMER) ++g_ownerTimers;
    return pw::DefWindowProc(w, msg, wp, lp);
}

// Filled in by SettingsProc. ownerEnabled starts true, so finding it false proves that
// WM_INITDIALOG ran and saw a disabled owner.
struct Seen {
    std::string text;
    bool checked = false;
    bool ownerEnabled = true;
    int nested = 0;
};
Seen g_seen;
pw::WindowHandle g_owner = nullptr;

constexpr int kEditId = 10, kCheckId = 11, kComboId = 12, kNestId = 13;

// The order of the items matters to the tests: the edit is the first tab stop, the check box the
// second, and items[3] is the button that opens the nested dialog. The id lets a hook tell dialogs
// apart.
pw::DialogTemplate Table(int id) {
    pw::DialogTemplate t;
    t.id = id;
    t.caption = "設定";
    t.width = 260;
    t.height = 150;
    t.items = {
        {pw::kEditClass, "初め", kEditId, pw::WS_TABSTOP, 10, 10, 160, 22, pw::WS_EX_CLIENTEDGE},
        {pw::kButtonClass, "折り返す", kCheckId, pw::WS_TABSTOP | pw::BS_AUTOCHECKBOX, 10, 40, 160, 20, 0},
        {pw::kComboBoxClass, "", kComboId, pw::WS_TABSTOP | pw::CBS_DROPDOWNLIST, 10, 66, 160, 22, 0},
        {pw::kButtonClass, "もう一つ", kNestId, pw::WS_TABSTOP, 180, 40, 70, 24, 0},
        {pw::kButtonClass, "OK", pw::IDOK, pw::WS_TABSTOP | pw::BS_DEFPUSHBUTTON, 90, 116, 76, 24, 0},
        {pw::kButtonClass, "キャンセル", pw::IDCANCEL, pw::WS_TABSTOP, 174, 116, 76, 24, 0},
    };
    return t;
}

// Cancel is left unanswered on purpose of the default path: the 0 at the end lets DialogWndProc
// end the dialog with IDCANCEL.
intptr_t SettingsProc(pw::WindowHandle dlg, uint32_t msg, pw::WParam wp, pw::LParam) {
    if (msg == pw::WM_INITDIALOG) {
        // CB_ADDSTRING gets the address of a string_view here, not of characters; s outlives the
        // call because SendMessage returns before the next round.
        for (std::string_view s : {std::string_view("小"), std::string_view("大")})
            pw::SendMessage(pw::GetDlgItem(dlg, kComboId), pw::CB_ADDSTRING, 0, reinterpret_cast<pw::LParam>(&s));
        g_seen.ownerEnabled = pw::IsWindowEnabled(g_owner);
        return 1;
    }
    if (msg == pw::WM_COMMAND && pw::LoWord(wp) == pw::IDOK) {
        // The controls are read now because they are gone once DialogBoxIndirectParam returns.
        g_seen.text = pw::GetDlgItemText(dlg, kEditId);
        g_seen.checked = pw::IsDlgButtonChecked(dlg, kCheckId);
        pw::EndDialog(dlg, pw::IDOK);
        return 1;
    }
    // Handling this command does not return until the nested dialog has ended, so the outer loop
    // stands still meanwhile. With a null procedure the nested dialog has the default handling
    // alone.
    if (msg == pw::WM_COMMAND && pw::LoWord(wp) == kNestId) {
        // A dialog over the dialog: answered by the responder's next answer.
        g_seen.nested = static_cast<int>(pw::DialogBoxIndirectParam(dlg, Table(77), nullptr, 0));
        return 1;
    }
    return 0;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        hl::Reset();
        g_seen = {};
        g_ownerTimers = 0;
        // Clears a class left registered under this name, which would make the registration below
        // fail.
        pw::UnregisterClass("DialogTestOwner");
        pw::WindowClass c;
        c.name = "DialogTestOwner";
        c.proc = &OwnerProc;
        ASSERT_TRUE(pw::RegisterClass(c));
        g_owner = pw::CreateWindowEx(0, "DialogTestOwner", "owner", pw::WS_OVERLAPPEDWINDOW | pw::WS_VISIBLE, 0, 0, 640,
                                     480, nullptr, 0, nullptr);
        ASSERT_NE(g_owner, nullptr);
        pw::SetTimer(g_owner, 1, 100);
    }
    void TearDown() override {
        // The window goes before its class, since a class with living windows cannot be
        // unregistered.
        pw::DestroyWindow(g_owner);
        pw::UnregisterClass("DialogTestOwner");
        hl::Reset();
    }
};

// In client coordinates, as Click takes them: a button of 70 by 24 gives {35, 12}.
pw::Point Centre(pw::WindowHandle w) {
    pw::Rect r;
    pw::GetClientRect(w, r);
    return {r.Width() / 2, r.Height() / 2};
}

TEST_F(DialogTest, ModalDialogIsWorkedByKeysAndClicksWhileOtherTimersRun) {
    hl::SetDialogHook([](pw::WindowHandle dlg, int id) {
        EXPECT_EQ(id, 42);
        // The edit has the focus with its text selected: typing replaces it.
        hl::TypeText(dlg, U8(u8"新しい"));
        hl::PressKey(dlg, "Tab");    // to the check box
        hl::PressKey(dlg, "Space");  // checks it
        hl::SetInputDelay(350);      // the owner's timer keeps running meanwhile
        hl::Click(pw::GetDlgItem(dlg, pw::IDOK), {10, 10});
    });
    const intptr_t r = pw::DialogBoxIndirectParam(g_owner, Table(42), &SettingsProc, 0);
    EXPECT_EQ(r, pw::IDOK);
    EXPECT_EQ(g_seen.text, "新しい");
    EXPECT_TRUE(g_seen.checked);
    EXPECT_FALSE(g_seen.ownerEnabled);
    EXPECT_TRUE(pw::IsWindowEnabled(g_owner));
    // The timer's period is 100 and the click on OK is held back by 350, so ticks at 100, 200 and
    // 300 fit in between.
    EXPECT_GE(g_ownerTimers, 3);
    const auto recs = platform::responder::Records();
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs.back().dialogId, 42);
    EXPECT_EQ(recs.back().result, pw::IDOK);
    EXPECT_EQ(recs.back().items.at(kEditId), "新しい");
}

TEST_F(DialogTest, EscapeCancelsAndNestedDialogsTakeTheResponder) {
    hl::SetDialogHook([](pw::WindowHandle dlg, int id) {
        if (id != 42) return;  // the nested one is left to the responder below
        // Removed before the click, so the nested dialog finds no hook and takes the queued
        // answer. Escape then closes the outer dialog.
        hl::SetDialogHook(nullptr);
        hl::Click(pw::GetDlgItem(dlg, kNestId), Centre(pw::GetDlgItem(dlg, kNestId)));
        hl::PressKey(dlg, "Escape");
    });
    // Queued beforehand because the next call does not return until both dialogs are done.
    platform::responder::QueueAnswer(pw::IDOK);
    EXPECT_EQ(pw::DialogBoxIndirectParam(g_owner, Table(42), &SettingsProc, 0), pw::IDCANCEL);
    EXPECT_EQ(g_seen.nested, pw::IDOK);
}

TEST_F(DialogTest, UnansweredDialogsAreCancelledAndBadTablesMakeNone) {
    // With neither a hook nor a queued answer, the dialog is cancelled.
    EXPECT_EQ(pw::DialogBoxIndirectParam(g_owner, Table(42), &SettingsProc, 0), pw::IDCANCEL);
    EXPECT_EQ(pw::DialogBoxParam(g_owner, 99999, &SettingsProc, 0), -1);
    pw::DialogTemplate bad = Table(43);
    // The unknown class comes last, so the six good controls already exist and the failure has to
    // take them down again.
    bad.items.push_back({"NoSuchControl", "", 50, 0, 0, 0, 10, 10, 0});
    EXPECT_EQ(pw::DialogBoxIndirectParam(g_owner, bad, &SettingsProc, 0), -1);
    bad = Table(44);
    // 1 << 20 is 1048576 pixels, beyond the limit, so the table is refused before any window is
    // made.
    bad.width = 1 << 20;
    EXPECT_EQ(pw::DialogBoxIndirectParam(g_owner, bad, &SettingsProc, 0), -1);
    // Each failed start above must leave the owner usable.
    EXPECT_TRUE(pw::IsWindowEnabled(g_owner));
}

TEST_F(DialogTest, ADialogNothingWillWorkIsCancelledAfterAMinuteOfVirtualTime) {
    hl::SetDialogHook([](pw::WindowHandle, int) {});  // takes it on, then does nothing
    const uint64_t start = hl::Now();
    EXPECT_EQ(pw::DialogBoxIndirectParam(g_owner, Table(42), &SettingsProc, 0), pw::IDCANCEL);
    // The lower bound shows that the dialog is not given up early, the upper one that it does not
    // wait much longer. The difference is taken because the clock need not start at 0 here.
    EXPECT_GE(hl::Now() - start, 60000u);
    EXPECT_LT(hl::Now() - start, 70000u);
}

TEST_F(DialogTest, AltAndAMnemonicPressesTheButton) {
    pw::DialogTemplate t = Table(45);
    // The letter after & is the mnemonic, so Alt+N is to press this button.
    t.items[3].text = "もう一つ(&N)";
    hl::SetDialogHook([](pw::WindowHandle dlg, int id) {
        if (id != 45) return;
        hl::SetDialogHook(nullptr);
        std::string err;
        // The four events share one time and rely on their order: Alt has to be down before N for
        // N to arrive as a system key.
        ASSERT_TRUE(hl::AddScript("at " + std::to_string(hl::Now()) + " key down alt\nat " + std::to_string(hl::Now()) +
                                      " key down N\nat " + std::to_string(hl::Now()) + " key up N\nat " +
                                      std::to_string(hl::Now()) + " key up alt\n",
                                  &err))
            << err;
        // Puts Escape after the scripted keys, so that the nested dialog is opened first.
        hl::SetInputDelay(10);
        hl::PressKey(dlg, "Escape");
    });
    platform::responder::QueueAnswer(pw::IDCANCEL);  // for the nested dialog
    EXPECT_EQ(pw::DialogBoxIndirectParam(g_owner, t, &SettingsProc, 0), pw::IDCANCEL);
    // nested starts at 0, so IDCANCEL can only have come from the inner dialog's return.
    EXPECT_EQ(g_seen.nested, pw::IDCANCEL);  // the nested dialog did open
}

// A label's letter goes to the field made after it: Alt+N on "名前(&N):" puts
// the focus into the edit that follows, past the check box that had it.
TEST_F(DialogTest, AltAndALabelsLetterFocusesItsField) {
    pw::DialogTemplate t;
    t.id = 46;
    t.caption = "名前";
    t.width = 260;
    t.height = 100;
    t.items = {
        {pw::kButtonClass, "折り返す", kCheckId, pw::WS_TABSTOP | pw::BS_AUTOCHECKBOX, 10, 10, 160, 20, 0},
        {pw::kStaticClass, "名前(&N):", 0, 0, 10, 40, 70, 20, 0},
        {pw::kEditClass, "", kEditId, pw::WS_TABSTOP, 90, 40, 160, 22, pw::WS_EX_CLIENTEDGE},
        {pw::kButtonClass, "OK", pw::IDOK, pw::WS_TABSTOP | pw::BS_DEFPUSHBUTTON, 90, 70, 76, 24, 0},
    };
    // Static so that the captureless lambdas can reach it; the assignment below clears it again
    // when the test is repeated in one process.
    static bool editFocused = false;
    editFocused = false;
    hl::SetDialogHook([](pw::WindowHandle dlg, int) {
        std::string err;
        const std::string at = "at " + std::to_string(hl::Now());
        ASSERT_TRUE(hl::AddScript(at + " key down alt\n" + at + " key down N\n" + at + " key up N\n" + at + " key up alt\n", &err))
            << err;
        hl::SetInputDelay(10);
        hl::TypeText(dlg, "abc");
        // The focused edit is no push button, so Enter goes on to the default button, whose click
        // sends IDOK.
        hl::PressKey(dlg, "Return");
    });
    // Returns 0 for WM_INITDIALOG too, so the kit does not focus the first tab stop itself. Alt+N
    // has to bring the focus to the edit.
    auto proc = [](pw::WindowHandle dlg, uint32_t msg, pw::WParam wp, pw::LParam) -> intptr_t {
        if (msg == pw::WM_COMMAND && pw::LoWord(wp) == pw::IDOK) {
            editFocused = pw::GetFocus() == pw::GetDlgItem(dlg, kEditId) && pw::GetDlgItemText(dlg, kEditId) == "abc";
            pw::EndDialog(dlg, pw::IDOK);
            return 1;
        }
        return 0;
    };
    EXPECT_EQ(pw::DialogBoxIndirectParam(g_owner, t, proc, 0), pw::IDOK);
    // The delay and the hook belong to the back end, not to this test, and would otherwise stay
    // set.
    hl::SetInputDelay(0);
    hl::SetDialogHook(nullptr);
    EXPECT_TRUE(editFocused);
}

// The boxes the kit draws for the SDL back end: Return takes the default
// button, Escape the escape button, or -1 for a box that has none.
TEST_F(DialogTest, KitBoxesAnswerReturnAndEscape) {
    struct Case {
        const char* key;
        std::vector<platform::KitBoxButton> buttons;
        int want;
    };
    // The last row makes the second button the default, so Return must give 2 and not the first
    // button's 1.
    const std::vector<Case> cases = {
        {"Return", {{6, "はい", true, false}, {7, "いいえ", false, true}}, 6},
        {"Escape", {{6, "はい", true, false}, {7, "いいえ", false, true}}, 7},
        {"Escape", {{1, "OK", true, false}}, -1},
        {"Return", {{1, "OK", false, false}, {2, "キャンセル", true, true}}, 2},
    };
    for (const Case& c : cases) {
        // A static, because the hook captures nothing; it is set anew before each box opens.
        static std::string key;
        key = c.key;
        hl::SetDialogHook([](pw::WindowHandle dlg, int) { hl::PressKey(dlg, key); });
        EXPECT_EQ(platform::ShowKitBox(nullptr, "箱", "一行目\r\n二行目", c.buttons), c.want) << c.key;
    }
    hl::SetDialogHook(nullptr);
}

// mkdtemp writes the unique name into the array, which therefore must be writable. The destructor
// removes the folder even when a failed ASSERT leaves the test early. There is one file for each
// filter of the save test.
struct TempFolder {
    TempFolder() {
        char tmpl[] = "/tmp/kitdlgXXXXXX";
        path = mkdtemp(tmpl);
        fs::create_directory(path / "sub");
        std::ofstream(path / "a.txt") << "a";
        std::ofstream(path / "b.png") << "b";
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

// The list's row of an entry: ".." first, then folders, then files.
pw::Point Row(int row) { return {60, row * pw::kTreeRowHeight + 9}; }

TEST_F(DialogTest, SaveFileDialogBrowsesFoldersAndTakesATypedName) {
    TempFolder tmp;
    platform::SaveFileRequest req;
    req.filters = {{"テキスト (*.txt)", "*.txt"}, {"画像 (*.png)", "*.png"}};
    req.defaultExtension = "txt";
    req.initialFolder = platform::ToProgramPath(tmp.path.string());
    hl::SetDialogHook([](pw::WindowHandle dlg, int id) {
        EXPECT_EQ(id, pw::kSaveFileDialogTable);
        pw::WindowHandle list = pw::GetDlgItem(dlg, pw::kDlgFileList);
        // "..", "[sub]", "a.txt" (b.png is of the other type).
        EXPECT_EQ(pw::SendMessage(list, pw::TVM_GETCOUNT, 0, 0), 3);
        // Row 0 is "..", so row 1 is the folder "sub". Two clicks on the same spot with no delay
        // between them count as a double click.
        hl::Click(list, Row(1));
        hl::Click(list, Row(1));  // a double click opens the folder
        hl::Click(pw::GetDlgItem(dlg, pw::kDlgFileName), {5, 5});
        // Typed without an extension; defaultExtension turns it into out.txt.
        hl::TypeText(dlg, "out");
        hl::PressKey(dlg, "Return");
    });
    ASSERT_TRUE(pw::GetSaveFileName(g_owner, req));
    std::string native;
    ASSERT_TRUE(platform::MapPath(req.fileName, &native));
    EXPECT_EQ(fs::path(native), tmp.path / "sub" / "out.txt");
    // Filters count from 1, and the first one was never changed.
    EXPECT_EQ(req.filterIndex, 1);
}

// No hook and no answer cancel the dialog, and the caller's file name must survive that.
TEST_F(DialogTest, SaveFileDialogCancelledLeavesTheRequest) {
    platform::SaveFileRequest req;
    req.fileName = "keep.txt";
    EXPECT_FALSE(pw::GetSaveFileName(g_owner, req));
    EXPECT_EQ(req.fileName, "keep.txt");
}

TEST_F(DialogTest, ColourChooserTakesAClickedSwatchOrTypedValues) {
    hl::SetDialogHook([](pw::WindowHandle dlg, int) {
        // Black sets all three fields to 0. End and Backspace then delete the red field's single
        // digit, so typing 200 gives 200, 0, 0. The starting 1, 2, 3 would show through in green
        // and blue had the click done nothing.
        hl::Click(pw::GetDlgItem(dlg, pw::kDlgColorGrid), {22 * 0 + 10, 18 * 0 + 8});  // black, the first
        hl::Click(pw::GetDlgItem(dlg, pw::kDlgRed), {30, 10});
        hl::PressKey(dlg, "End");
        hl::PressKey(dlg, "Backspace");
        hl::TypeText(dlg, "200");
        hl::PressKey(dlg, "Return");
    });
    pw::ColorRef c = pw::Rgb(1, 2, 3);
    ASSERT_TRUE(pw::ChooseColor(g_owner, &c));
    EXPECT_EQ(c, pw::Rgb(200, 0, 0));
}

TEST_F(DialogTest, FolderChooserOpensAFolderByDoubleClick) {
    TempFolder tmp;
    hl::SetDialogHook([](pw::WindowHandle dlg, int) {
        pw::WindowHandle list = pw::GetDlgItem(dlg, pw::kDlgFileList);
        hl::Click(list, Row(1));
        hl::Click(list, Row(1));
        hl::Click(pw::GetDlgItem(dlg, pw::IDOK), {10, 10});
    });
    // Serves both ways: the folder to start in, then the one chosen.
    std::string folder = platform::ToProgramPath(tmp.path.string());
    ASSERT_TRUE(pw::BrowseForFolder(g_owner, "フォルダを選んでください", &folder));
    std::string native;
    ASSERT_TRUE(platform::MapPath(folder, &native));
    EXPECT_EQ(fs::path(native), tmp.path / "sub");
}

TEST(Resources, TablesAreKeyedByTypeAndId) {
    EXPECT_TRUE(pw::HasResource(pw::ResourceType::Icon, pw::kMainWindowIcon));
    // Has to come before the bitmap is added below: the same number under another type is a
    // different entry.
    EXPECT_FALSE(pw::HasResource(pw::ResourceType::Bitmap, pw::kMainWindowIcon));
    EXPECT_TRUE(pw::AddPictureTable(pw::ResourceType::Bitmap, pw::kMainWindowIcon, {{"ab", "ba"}, {{'a', pw::Rgb(1, 2, 3)}}}));
    // A second table for the same type and number is refused, and the first one stays.
    EXPECT_FALSE(pw::AddPictureTable(pw::ResourceType::Bitmap, pw::kMainWindowIcon, {{"a"}, {}}));
    // Rows of unequal length are accepted when added; it is LoadBitmap that gives null for them.
    EXPECT_TRUE(pw::AddPictureTable(pw::ResourceType::Bitmap, 9001, {{"ab", "b"}, {}}));  // ragged
    EXPECT_EQ(pw::LoadBitmap(9001), nullptr);
    pw::GdiObject b = pw::LoadBitmap(pw::kMainWindowIcon);
    pw::BitmapInfo bi;
    ASSERT_TRUE(pw::GetBitmapInfo(b, &bi));
    EXPECT_EQ(bi.width, 2);
    // The first pixel is 'a', Rgb(1, 2, 3), so its blue value 3 is the first byte.
    EXPECT_EQ(bi.bits[0], 3);  // blue first
    pw::DeleteObject(b);
    // The icon under the same number is still 32 by 32, untouched by the 2 pixel wide bitmap.
    pw::GdiObject icon = pw::LoadIcon(pw::kMainWindowIcon);
    ASSERT_TRUE(pw::GetBitmapInfo(icon, &bi));
    EXPECT_EQ(bi.width, 32);
    EXPECT_EQ(bi.height, 32);
    pw::DeleteObject(icon);
    EXPECT_TRUE(pw::AddMenuTable(5, {{"&File", 0, 0, {{"&Open", 100, 0, {}}, {"", 0, 0, {}}, {"E&xit", 101, 0, {}}}}}));
    platform::menu::MenuHandle m = pw::LoadMenu(5);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(platform::menu::GetMenuItemCount(platform::menu::GetSubMenu(m, 0)), 3);
    platform::menu::DestroyMenu(m);
    EXPECT_EQ(pw::LoadMenu(6), nullptr);
}

}  // namespace

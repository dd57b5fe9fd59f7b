/*
 * Runs the status dialog over a real worker and a small package in a temporary game folder, with
 * the responder standing in for the user and recording what was shown. One test lets the update
 * finish, one cancels it in both ways, and the last pins the dialog's layout.
 */
#include "updater/status_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/fixtures/update_writers.h"
#include "tests/support/responder_access.h"
#include "tests/support/temp_game.h"

namespace updater {
namespace {

const char kKey[] = "Software\\Velqsoft\\Orvane\\GameA";

// A worker that takes its time over each entry, so the dialog's timer sees it run.
class StatusDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty but readable list is needed: the worker's last phase fails when it cannot read
        // one.
        tmp_.Put("install\\InstallInfo\\InstallFiles.ini", "#InstallFileList {\r\n}\r\n");
        tmp_.Put("install\\a.dat", "old");
        fixtures::IfoPackage p;
        ASSERT_TRUE(fixtures::WriteUpdatePackage(tmp_.GameDir() + "/pkg", p,
                                                 {{"CommonFiles\\a.dat", "new a"}, {"CommonFiles\\b.dat", "new b"},
                                                  {"CommonFiles\\c.dat", "new c"}}));
        UpdatePackage read;
        ASSERT_TRUE(ReadUpdatePackage(tmp_.GameDir() + "/pkg/UpdateFiles/Update.ifo", &read));
        // Set before Start, because the worker thread calls the hook. Three entries sleep 100 ms
        // in each of two phases, 600 ms in all, so the 250 ms timer fires while the update still
        // runs.
        worker_.SetCheckHookForTest([](CheckPoint where, size_t) {
            if (where == CheckPoint::CopyEntry || where == CheckPoint::VerifyEntry) usleep(100000);
        });
        ASSERT_TRUE(worker_.Start(tmp_.GameDir() + "/install", tmp_.GameDir() + "/pkg", read.entries, kKey));
    }
    platform::responder::Record DialogRecord() const {
        for (const auto& r : responder_.Records())
            if (r.kind == platform::responder::Record::Kind::Dialog) return r;
        ADD_FAILURE() << "no dialog";
        return {};
    }

    ResponderScope responder_;
    TempGameFolder tmp_;
    // Declared last and so destroyed first: its thread ends while the folder object still exists.
    UpdateWorker worker_;
};

TEST_F(StatusDialog, FollowsTheWorkerUntilItEnds) {
    CStatusDlg dialog(&worker_);
    dialog.Run();
    EXPECT_FALSE(worker_.IsRunning());
    // Needed before Failed and Message are read, since the worker thread writes what they report.
    worker_.Join();
    EXPECT_FALSE(worker_.Failed()) << worker_.Message();
    const auto r = DialogRecord();
    EXPECT_EQ(r.dialogId, 103);
    EXPECT_EQ(r.caption, "Updater");
    EXPECT_EQ(r.items.at(kCancelButtonId), "キャンセル");
    ASSERT_FALSE(r.progress.empty());
    // Progress may stand still but never fall, also where copying hands over to verifying at 40.
    for (size_t i = 1; i < r.progress.size(); ++i) EXPECT_LE(r.progress[i - 1], r.progress[i]);
    bool copying = false, percent = false;
    for (const auto& [id, text] : r.shown) {
        // rfind from position 0 tests for a prefix only.
        copying = copying || (id == kStatusTextId && text.rfind("(コピー) ", 0) == 0);
        if (id == kPercentTextId) {
            percent = true;
            EXPECT_EQ(text.size(), 4u) << text;  // "%3d%%"
        }
    }
    EXPECT_TRUE(copying);
    EXPECT_TRUE(percent);
    EXPECT_EQ(MessageBoxOwner(), nullptr);
    EXPECT_EQ(tmp_.Get("install\\a.dat"), "new a");
}

TEST_F(StatusDialog, CancelButtonAndCloseBoxStopTheUpdate) {
    for (int press : {kCancelButtonId, platform::kCommandCancel}) {
        SCOPED_TRACE(press);
        // The fixture has already prepared the first pass; the second needs fresh files and a
        // newly started worker.
        if (press != kCancelButtonId) SetUp();
        responder_.Answer(press);
        CStatusDlg dialog(&worker_);
        dialog.Run();
        EXPECT_FALSE(worker_.IsRunning());
        EXPECT_TRUE(worker_.Failed());
        EXPECT_EQ(worker_.Message().rfind("アップデートを中止しました。", 0), 0u);
        // Copies stay in temporary files until the last phase, so a cancel before it leaves the
        // old content and no new file.
        EXPECT_EQ(tmp_.Get("install\\a.dat"), "old");
        EXPECT_FALSE(tmp_.Exists("install\\b.dat"));
        platform::responder::Reset();
    }
}

TEST(StatusDialogSpec, TheControlsOfDialog103) {
    const auto s = StatusDialogSpec();
    EXPECT_EQ(s.id, 103);
    EXPECT_EQ(s.width, 247);
    EXPECT_EQ(s.height, 61);
    EXPECT_EQ(s.timerMs, 250);
    ASSERT_EQ(s.controls.size(), 4u);
    EXPECT_EQ(s.controls[2].kind, platform::ControlKind::Progress);
    EXPECT_EQ(s.controls[2].x, 6);
    EXPECT_EQ(s.controls[2].w, 195);
}

}  // namespace
}  // namespace updater

/*
 * Shows a running update in a modal dialog and hands the user's cancel to the worker. Run blocks
 * until the dialog ends, while the timer polls the worker for text and progress and closes the
 * dialog once it has stopped.
 */
#include "updater/status_dialog.h"

#include "updater/format_string.h"

namespace updater {
namespace {

// Set by OnInit and cleared after the dialog, so that no message box is given a window that is
// gone.
void* g_boxOwner = nullptr;

}  // namespace

void* MessageBoxOwner() { return g_boxOwner; }

platform::DialogSpec StatusDialogSpec() {
    using platform::ControlKind;
    platform::DialogSpec s;
    s.id = kStatusDialogId;
    s.caption = "Updater";
    s.width = 247;
    s.height = 61;
    s.timerMs = kStatusTimerMs;
    s.controls = {
        {kStatusTextId, ControlKind::Static, "", 6, 6, 234, 12},
        {kCancelButtonId, ControlKind::Button, "キャンセル", 192, 42, 50, 14},
        {kProgressBarId, ControlKind::Progress, "", 6, 24, 195, 14},
        {kPercentTextId, ControlKind::Static, "", 207, 24, 34, 12},
    };
    return s;
}

CStatusDlg::~CStatusDlg() { g_boxOwner = nullptr; }

bool CStatusDlg::OnInit(platform::DialogView& view) {
    g_boxOwner = view.Native();
    return true;
}

void CStatusDlg::OnTimer(platform::DialogView& view) {
    if (!worker_->IsRunning()) {
        view.End(0);
        return;
    }
    const int progress = worker_->Progress();
    view.SetText(kStatusTextId, worker_->Status());
    view.SetProgress(kProgressBarId, progress);
    // Padded to three digits, so 7 gives "  7%" and 100 gives "100%", both four characters.
    view.SetText(kPercentTextId, FormatString("%3d%%", progress));
}

bool CStatusDlg::OnCommand(platform::DialogView& view, int id) {
    if (id != kCancelButtonId && id != platform::kCommandCancel) return false;
    // Waits for the worker thread, so the update has stopped before the dialog goes.
    worker_->Cancel();
    view.End(0);
    return true;
}

bool CStatusDlg::OnClose(platform::DialogView& view) {
    worker_->Cancel();
    view.End(0);
    return true;
}

void CStatusDlg::Run() {
    const platform::DialogSpec spec = StatusDialogSpec();
    platform::RunDialog(nullptr, spec, *this);
    g_boxOwner = nullptr;
}

}  // namespace updater

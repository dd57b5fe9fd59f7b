#pragma once
// The status dialog 103 shown while the worker runs: what it is doing, a
// progress bar with its percentage, and a cancel button; refreshed four times
// a second. Built on the platform's dialogs, kept apart so it can move to a
// window kit unchanged in what it shows.
#include "platform/dialogs/dialogs.h"
#include "updater/update_worker.h"

namespace updater {

inline constexpr int kStatusDialogId = 103;
inline constexpr int kStatusTextId = 1001;
inline constexpr int kCancelButtonId = 104;
inline constexpr int kProgressBarId = 105;
inline constexpr int kPercentTextId = 106;
inline constexpr int kStatusTimerMs = 250;

platform::DialogSpec StatusDialogSpec();

// The owner the updater's message boxes take: the status dialog while it is shown.
void* MessageBoxOwner();

class CStatusDlg final : public platform::DialogHandler {
public:
    explicit CStatusDlg(UpdateWorker* worker) : worker_(worker) {}
    bool OnInit(platform::DialogView& view) override;
    void OnTimer(platform::DialogView& view) override;
    bool OnCommand(platform::DialogView& view, int id) override;
    bool OnClose(platform::DialogView& view) override;
    ~CStatusDlg();

    // Shows the dialog modally until the worker ends or the user cancels.
    void Run();

private:
    UpdateWorker* worker_;
};

}  // namespace updater

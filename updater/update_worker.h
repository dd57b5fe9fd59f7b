#pragma once
// The update itself, on a thread of its own beside the status dialog: copy the
// package's files (progress 0 to 40), verify the copies by CRC-32 (40 to 90),
// record them in the installed-file list (100).
//
// Nothing in the installation changes until every file has been copied and
// verified: each copy goes to a temporary file beside its target, and only
// after the last check are they renamed into place, so a failure, a cancel or
// a crash leaves every file either old or new, never half-written.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/fileio.h"
#include "updater/update_package.h"

namespace updater {

// Entries whose size (or whose file's size) reaches this are refused.
inline constexpr uint64_t kMaxEntrySize = 0x80000000ull;
inline constexpr size_t kChunkSize = 1 << 20;

// The text the worker is doing now, guarded for the dialog's timer.
class LockedString {
public:
    std::string Get() const {
        std::lock_guard<std::mutex> l(mu_);
        return text_;
    }
    void Set(std::string_view t) {
        std::lock_guard<std::mutex> l(mu_);
        text_.assign(t);
    }

private:
    mutable std::mutex mu_;
    std::string text_;
};

// Where the worker looks at the cancel request.
// ListPhase only reaches the test hook: the list phase is not interrupted.
enum class CheckPoint { CopyEntry, CopyChunk, VerifyEntry, VerifyChunk, ListPhase };

class UpdateWorker {
public:
    UpdateWorker() = default;
    ~UpdateWorker();
    UpdateWorker(const UpdateWorker&) = delete;
    UpdateWorker& operator=(const UpdateWorker&) = delete;

    bool Start(std::string_view installFolder, std::string_view packageFolder,
               const std::vector<UpdateFileEntry>& entries, std::string_view installationKey);
    bool IsRunning() const;
    // The user's cancel: asks the worker to stop, waits for it, and leaves the
    // cancel message, unless the thread had already finished every phase.
    void Cancel();
    // Asks the worker to stop and waits for it; progress returns to 0.
    void Stop();
    // Waits for the thread to end by itself.
    void Join();

    bool Failed() const { return failed_; }
    const std::string& Message() const { return message_; }
    int Progress() const { return progress_.load(std::memory_order_relaxed); }
    std::string Status() const { return status_.Get(); }

    // Tests: called at every place the cancel request is looked at (on the
    // worker thread), and at every change of progress.
    void SetCheckHookForTest(std::function<void(CheckPoint, size_t entry)> hook) { checkHook_ = std::move(hook); }
    void SetProgressHookForTest(std::function<void(int)> hook) { progressHook_ = std::move(hook); }
    // The cancel request alone, without waiting (the hook may call it).
    void SignalCancel() { cancel_.store(true); }

private:
    struct Target {
        bool taken = false;
        std::string relative, source, destination;
    };
    void Run();
    bool CheckEntries();
    bool CopyPhase();
    bool VerifyPhase();
    bool ListPhase();
    bool CopyFile(size_t i, int start, int end);
    bool FileCrc(size_t i, int start, int end, uint32_t* crc);
    bool Cancelled(CheckPoint where, size_t entry);
    void SetProgress(int p);
    void Fail(std::string message);
    void DropStaged();

    std::thread thread_;
    std::atomic<bool> running_{false};
    std::string installFolder_, packageFolder_, installationKey_;
    std::vector<UpdateFileEntry> entries_;
    std::vector<Target> targets_;
    std::vector<std::unique_ptr<platform::OutputFile>> staged_;
    std::vector<uint8_t> buffer_;
    bool failed_ = false;
    bool finished_ = false;  // every phase ran to its end
    std::string message_;
    std::atomic<int> progress_{0};
    LockedString status_;
    std::atomic<bool> cancel_{false};
    std::function<void(CheckPoint, size_t)> checkHook_;
    std::function<void(int)> progressHook_;
};

// The standard reflected CRC-32 (as in zlib and PNG), continued from crc.
uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t n);
// Tests: true makes Crc32 take zlib's path only.
bool& CrcFallbackForTest();

}  // namespace updater

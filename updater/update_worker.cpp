/*
 * Applies an update on a background thread in four phases: check all entries, copy them to
 * temporary files, verify the copies, then write the installed-file list and move everything into
 * place. The phases share entries_, targets_ and staged_ under one index, and the first to fail
 * ends the run. Progress goes from 0 to 40 while copying, to 90 while verifying and to 100 at the
 * end. The caller follows and cancels the run through atomics, and takes its result after Join.
 */
#include "updater/update_worker.h"

#include "platform/fileio.h"
#include "updater/format_string.h"
#include "updater/install_list.h"
#include "updater/path_routines.h"

namespace updater {
namespace {

const char kCancelMessage[] =
    "アップデートを中止しました。\n\nコピー中だったファイルは破損している可能性が高いため、\n"
    "再度アップデートすることをおすすめします";
// Takes the destination first and the source second; callers must keep that order.
const char kCopyFailed[] = "コピー先【 %s 】\nコピー元【 %s 】\nファイルのコピーに失敗しました";
const char kBadPath[] = "アップデートファイル【 %s 】\nのパスが正しくないため、アップデートできません";
const char kTooLarge[] = "アップデートファイル【 %s 】\nは2GB以上あるため、アップデートできません";
const char kCrcFailed[] = "コピー先ファイル【 %s 】のCRC取得に失敗しました";
const char kCrcMismatch[] = "コピー先ファイル【 %s 】のCRCが一致しませんでした\nファイルの書き込みに失敗した可能性があります";
const char kListRead[] = "インストールファイル情報リストファイル\n【 %s 】\nの読み込みに失敗しました";
const char kListWrite[] = "インストールファイル情報リストファイル\n【 %s 】\nの保存に失敗しました";

// Every component present, none "." or "..", and no ':' or '/' anywhere: the
// path stays inside the folder it is put under.
bool IsSafeRelativePath(std::string_view p) {
    size_t begin = 0;
    // Goes one step past the last byte, so the end closes the last component as a backslash does.
    // "a\..\b" fails at its second part, "a\" at the empty part after the backslash, and an empty
    // path at once.
    for (size_t i = 0; i <= p.size(); ++i) {
        if (i < p.size()) {
            const auto c = static_cast<unsigned char>(p[i]);
            // Skipping the pair keeps a trail byte of 0x5C from splitting a name in two.
            if (IsLeadByte(c)) {
                if (i + 1 >= p.size()) return false;  // a lead byte without its trail byte
                ++i;
                continue;
            }
            if (c == ':' || c == '/') return false;
            if (c != '\\') continue;
        }
        const std::string_view part = p.substr(begin, i - begin);
        if (part.empty() || part == "." || part == "..") return false;
        begin = i + 1;
    }
    return true;
}

bool FolderExists(const std::string& path) {
    platform::FolderEntry e;
    return !path.empty() && platform::FindEntry(path, platform::EntryFilter::FoldersOnly, &e);
}

}  // namespace

// Needed because destroying a std::thread that is still joinable terminates the program.
UpdateWorker::~UpdateWorker() { Stop(); }

bool UpdateWorker::Start(std::string_view installFolder, std::string_view packageFolder,
                         const std::vector<UpdateFileEntry>& entries, std::string_view installationKey) {
    // Must come first: a running thread still reads the members set below, and assigning to a
    // joinable std::thread terminates the program.
    Stop();
    installFolder_ = installFolder;
    packageFolder_ = packageFolder;
    entries_ = entries;
    installationKey_ = installationKey;
    failed_ = false;
    finished_ = false;
    message_.clear();
    cancel_.store(false);
    try {
        // Set before the thread exists. Set afterwards, it could overwrite the false of a run that
        // had already ended, and IsRunning would stay true.
        running_.store(true);
        thread_ = std::thread([this] { Run(); });
    } catch (...) {
        running_.store(false);
        return false;
    }
    return true;
}

bool UpdateWorker::IsRunning() const { return thread_.joinable() && running_.load(); }

void UpdateWorker::Join() {
    if (thread_.joinable()) thread_.join();
}

// Blocks until the worker reaches its next check and ends. A run that has already ended keeps its
// own result and message.
void UpdateWorker::Cancel() {
    if (!IsRunning()) return;
    SignalCancel();
    Join();
    // A run that finished every phase while we waited did the whole update.
    if (finished_) return;
    message_ = kCancelMessage;
    failed_ = true;
}

void UpdateWorker::Stop() {
    SignalCancel();
    Join();
    // Reset only after Join, when no thread is left that could miss the request or store progress
    // again.
    cancel_.store(false);
    progress_.store(0);
}

bool UpdateWorker::Cancelled(CheckPoint where, size_t entry) {
    // The hook goes first, so a cancel it requests is seen at this very check.
    if (checkHook_) checkHook_(where, entry);
    // Taken when seen, as an auto-reset event is.
    return cancel_.exchange(false);
}

void UpdateWorker::SetProgress(int p) {
    // Relaxed is enough: the number is only displayed, and no other data is read on the strength
    // of it.
    progress_.store(p, std::memory_order_relaxed);
    if (progressHook_) progressHook_(p);
}

void UpdateWorker::Fail(std::string message) {
    message_ = std::move(message);
    failed_ = true;
}

void UpdateWorker::DropStaged() { staged_.clear(); }  // each drops its temporary file

void UpdateWorker::Run() {
    const bool ok = CheckEntries() && CopyPhase() && VerifyPhase() && ListPhase();
    // After a full success nothing is left to drop, since ListPhase releases each copy once
    // committed. After a failure or a cancel this discards the rest.
    DropStaged();
    finished_ = ok;
    // Last, so that the result and the message are in place once IsRunning turns false.
    running_.store(false);
}

// Before anything is written: every entry this run takes must stay inside its
// folder, fit the 2 GiB the progress arithmetic allows, and have a folder to go
// into, so that no check can fail once files have begun to change.
bool UpdateWorker::CheckEntries() {
    // A key "Software\X\GameA" gives "GameA", so entries under "CommonFiles" or "GameA" are taken.
    // The others are skipped without any check and never reach the list.
    const std::string gameKey = GetFileNamePart(installationKey_);
    const std::string install = AddTrailingBackslash(installFolder_);
    const std::string files = AddTrailingBackslash(packageFolder_) + "UpdateFiles\\Files\\";
    targets_.assign(entries_.size(), Target{});
    staged_.clear();
    staged_.resize(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
        const UpdateFileEntry& e = entries_[i];
        const std::string owner = GetFirstPathComponent(e.path);
        Target& t = targets_[i];
        t.taken = owner == "CommonFiles" || owner == gameKey;
        if (!t.taken) continue;
        // The first component only selects the entry: "CommonFiles\data\a.dat" is read from that
        // path under the package's Files folder but goes to "data\a.dat" in the installation.
        t.relative = StripFirstPathComponent(e.path);
        t.source = files + e.path;
        t.destination = install + t.relative;
        if (!IsSafeRelativePath(e.path)) {
            Fail(FormatString(kBadPath, e.path.c_str()));
            return false;
        }
        // The size the package states is tested here, the size of the actual source file just
        // below. A source that does not open passes this point and is reported by CopyFile.
        if (e.size >= kMaxEntrySize) {
            Fail(FormatString(kTooLarge, e.path.c_str()));
            return false;
        }
        platform::InputFile in;
        if (in.Open(t.source) && in.Size() >= kMaxEntrySize) {
            Fail(FormatString(kTooLarge, e.path.c_str()));
            return false;
        }
        const std::string folder = RemoveTrailingBackslash(GetDirectoryPart(t.destination));
        // Missing folders are not created, and a folder that bears the file's name is refused.
        if (!FolderExists(folder) || FolderExists(t.destination) || platform::IsReadOnly(t.destination)) {
            Fail(FormatString(kCopyFailed, t.destination.c_str(), t.source.c_str()));
            return false;
        }
    }
    return true;
}

bool UpdateWorker::CopyPhase() {
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        // Comes before the taken test, so a cancel is noticed among skipped entries too.
        if (Cancelled(CheckPoint::CopyEntry, i)) return false;
        // Each entry gets an equal share of the 40, whatever its size: the second of three runs
        // from 40 / 3 = 13 to 80 / 3 = 26.
        const int start = int(uint32_t(i) * 40u / uint32_t(n));
        const int end = int(uint32_t(i + 1) * 40u / uint32_t(n));
        SetProgress(start);
        const Target& t = targets_[i];
        if (!t.taken) continue;
        status_.Set(FormatString("(コピー) %s", t.relative.c_str()));
        if (!CopyFile(i, start, end)) {
            // A cancel seen inside CopyFile also ends up here; Cancel puts its own message over
            // this one after Join.
            Fail(FormatString(kCopyFailed, t.destination.c_str(), t.source.c_str()));
            return false;
        }
    }
    return true;
}

bool UpdateWorker::CopyFile(size_t i, int start, int end) {
    const Target& t = targets_[i];
    platform::InputFile in;
    if (!in.Open(t.source) || platform::IsReadOnly(t.destination)) return false;
    auto out = std::make_unique<platform::OutputFile>();
    if (!out->Open(t.destination)) return false;
    const uint64_t size = in.Size();
    uint64_t copied = 0;
    // An empty file skips the loop, and with it the division by size.
    while (copied < size) {
        if (Cancelled(CheckPoint::CopyChunk, i)) return false;
        // Worked out in 64 bits, as 40 times nearly 2 GiB overflows an int. With a range of 13 to
        // 26 and half the file copied this gives 13 + 6 = 19.
        SetProgress(int(start + int64_t(end - start) * int64_t(copied) / int64_t(size)));
        const size_t chunk = size - copied < kChunkSize ? size_t(size - copied) : kChunkSize;
        if (!out->CopyFrom(in, chunk)) return false;
        copied += chunk;
    }
    SetProgress(end);
    int64_t seconds = 0;
    int32_t nanoseconds = 0;
    if (in.GetWriteTime(&seconds, &nanoseconds)) out->SetWriteTime(seconds, nanoseconds);  // a failure is ignored
    // The copy is read back and verified before it replaces anything; waiting
    // for each file to reach the disk would make the update many times slower
    // than a plain copy, so its write-back is left to the system.
    if (!out->Seal(platform::OutputFile::Flush::Deferred) || !in.Close()) return false;
    // Handed over only when complete; on any earlier return the unfinished output is destroyed
    // with its pointer.
    staged_[i] = std::move(out);
    return true;
}

bool UpdateWorker::VerifyPhase() {
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        if (Cancelled(CheckPoint::VerifyEntry, i)) return false;
        // Verifying takes the 50 points after copying: the second of three entries runs from 40 +
        // 16 = 56 to 40 + 33 = 73.
        const int start = 40 + int(uint32_t(i) * 50u / uint32_t(n));
        const int end = 40 + int(uint32_t(i + 1) * 50u / uint32_t(n));
        SetProgress(start);
        const Target& t = targets_[i];
        if (!t.taken || entries_[i].crc == 0) continue;
        status_.Set(FormatString("(確認) %s", t.relative.c_str()));
        uint32_t crc = 0;
        bool cancelled = false;
        if (!FileCrc(i, start, end, &crc)) {
            // FileCrc returns false for a cancel as well as for a read error; the flag it sets
            // again tells them apart, so a cancel is not reported as a CRC failure.
            cancelled = cancel_.load();
            if (!cancelled) Fail(FormatString(kCrcFailed, t.destination.c_str()));
            return false;
        }
        if (crc != entries_[i].crc) {
            Fail(FormatString(kCrcMismatch, t.destination.c_str()));
            return false;
        }
    }
    return true;
}

// The copy as written to disk, read back in 1 MiB chunks; the cancel request
// is looked at between chunks so a large file never holds the dialog up.
bool UpdateWorker::FileCrc(size_t i, int start, int end, uint32_t* crc) {
    platform::InputFile in;
    if (!staged_[i] || !staged_[i]->OpenWritten(&in)) return false;
    // Allocated at the first file and kept for the ones after it.
    if (buffer_.size() != kChunkSize) buffer_.assign(kChunkSize, 0);
    const uint64_t size = in.Size();
    uint64_t read = 0;
    uint32_t c = 0;
    while (read < size) {
        if (Cancelled(CheckPoint::VerifyChunk, i)) {
            cancel_.store(true);  // seen here, still to be seen by the caller
            return false;
        }
        const size_t chunk = size - read < kChunkSize ? size_t(size - read) : kChunkSize;
        size_t got = 0;
        if (!in.Read(buffer_.data(), chunk, &got) || got != chunk) return false;
        // Each result feeds the next call, so the chunks give the CRC of the whole file. An empty
        // file keeps 0.
        c = Crc32(c, buffer_.data(), chunk);
        read += chunk;
        SetProgress(int(start + int64_t(end - start) * int64_t(read) / int64_t(size)));
    }
    SetProgress(end);
    *crc = c;
    return in.Close();
}

bool UpdateWorker::ListPhase() {
    // Calls the hook without looking at the cancel flag: from here the run goes on to its own end,
    // and a Cancel made meanwhile waits for it.
    if (checkHook_) checkHook_(CheckPoint::ListPhase, 0);
    const std::string listPath = AddTrailingBackslash(installFolder_) + "InstallInfo\\InstallFiles.ini";
    std::vector<UpdateFileEntry> list;
    // Read before anything is replaced, so an unreadable list stops the update with the old files
    // in place.
    if (!ReadInstallFileList(listPath, &list)) {
        Fail(FormatString(kListRead, listPath.c_str()));
        return false;
    }
    for (size_t i = 0; i < entries_.size(); ++i)
        if (targets_[i].taken) SetInstallFileEntry(&list, targets_[i].relative, entries_[i].size, entries_[i].crc);
    // The new list is on disk beside the old one before the first file moves.
    const std::string text = FormatInstallFileList(list);
    platform::OutputFile listFile;
    if (!listFile.Open(listPath) || !listFile.Write(text.data(), text.size()) || !listFile.Seal()) {
        Fail(FormatString(kListWrite, listPath.c_str()));
        return false;
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        // Null for entries that were not taken.
        if (!staged_[i]) continue;
        if (!staged_[i]->Commit()) {
            Fail(FormatString(kCopyFailed, targets_[i].destination.c_str(), targets_[i].source.c_str()));
            return false;
        }
        staged_[i].reset();
    }
    // The list goes last, so it never names new sizes and CRCs for files that are not yet in
    // place.
    if (!listFile.Commit()) {
        Fail(FormatString(kListWrite, listPath.c_str()));
        return false;
    }
    SetProgress(100);
    return true;
}

}  // namespace updater

#include "updater/updater_flow.h"

#include <string>
#include <vector>

#include "platform/dialogs/dialogs.h"
#include "platform/fileio.h"
#include "platform/instance_lock.h"
#include "platform/process/process.h"
#include "platform/settingsstore.h"
#include "platform/window/win.h"
#include "updater/format_string.h"
#include "updater/path_routines.h"
#include "updater/status_dialog.h"
#include "updater/update_package.h"
#include "updater/update_worker.h"

namespace updater {
namespace {

const char kCaption[] = "Updater";
const char kAborted[] = "アップデートを中止しました";
// The query's buffer: a value that does not fit it, with its zero, counts as absent.
constexpr size_t kInstallPathBuffer = 2048;
// A Version.txt larger than this is taken as unreadable.
constexpr uint64_t kMaxVersionFile = 1 << 20;

void Notice(const std::string& text) {
    platform::ShowMessageBox(MessageBoxOwner(), text.substr(0, kFormatBufferSize - 1), kCaption,
                             platform::BoxButtons::Ok);
}

bool Ask(const std::string& text) {
    return platform::win::MessageBox(nullptr, text.substr(0, kFormatBufferSize - 1), kCaption,
                                     platform::win::MB_YESNO) == platform::win::IDYES;
}

bool IsFolder(const std::string& path) {
    platform::FolderEntry e;
    return !path.empty() && platform::FindEntry(path, platform::EntryFilter::FoldersOnly, &e);
}

bool IsFile(const std::string& path) {
    platform::FolderEntry e;
    return !path.empty() && platform::FindEntry(path, platform::EntryFilter::FilesOnly, &e);
}

// "InstallPath" of the first key that gives a non-empty text, as text up to its
// first zero byte, whatever the value's type.
bool FindInstallFolder(const std::vector<std::string>& keys, std::string* folder, std::string* key) {
    for (const std::string& k : keys) {
        if (k.empty()) continue;
        platform::settings::Value v;
        if (!platform::settings::Read(platform::settings::Scope::Machine, k, "InstallPath", &v)) continue;
        std::string data = v.bytes;
        if (v.type == platform::settings::Value::Type::Number)
            for (int i = 0; i < 4; ++i) data += char((v.number >> (8 * i)) & 0xFF);
        const bool terminated = v.type != platform::settings::Value::Type::Text || data.find('\0') != std::string::npos;
        if (data.size() + (terminated ? 0 : 1) > kInstallPathBuffer) continue;
        data = data.substr(0, data.find('\0'));
        if (data.empty()) continue;
        *folder = data;
        *key = k;
        return true;
    }
    return false;
}

// The installed version: Version.txt up to its first zero byte, nothing trimmed;
// "Unknown" when there is none. False when it is there but cannot be read.
bool ReadInstalledVersion(const std::string& installFolder, std::string* version) {
    const std::string path = AddTrailingBackslash(installFolder) + "Version.txt";
    if (!IsFile(path)) {
        *version = "Unknown";
        return true;
    }
    platform::InputFile f;
    if (!f.Open(path) || f.Size() > kMaxVersionFile) return false;
    std::string bytes(size_t(f.Size()), '\0');
    size_t got = 0;
    if (!f.Read(bytes.data(), bytes.size(), &got) || got != bytes.size()) return false;
    *version = bytes.substr(0, bytes.find('\0'));
    return true;
}

}  // namespace

int RunUpdater() {
    // The window layer reads the headless script (the scripted answers) when it starts.
    platform::win::TickCount64();

    const std::string packageFolder = RemoveTrailingBackslash(GetDirectoryPart(platform::GetModulePath()));
    UpdatePackage package;
    if (!ReadUpdatePackage(packageFolder + "\\UpdateFiles\\Update.ifo", &package)) {
        Notice("アップデート情報ファイルの読み込みに失敗しました");
        return -1;
    }
    // Shown as it is: the package's text is no format.
    if (!Ask(package.confirmationText)) {
        Notice(kAborted);
        return -1;
    }
    // The game's own single-instance lock, held from here to the end so the game
    // cannot start while its files change.
    platform::InstanceLock gameLock;
    if (!package.mutexName.empty() && !gameLock.Acquire(package.mutexName) &&
        (gameLock.HeldElsewhere() || platform::IsInstanceRunning(package.mutexName))) {
        Notice("ゲームが実行中なのでアップデートできません。\nアップデートを中止します");
        return -1;
    }
    std::string installFolder, installationKey;
    if (!FindInstallFolder(package.installationKeys, &installFolder, &installationKey)) {
        Notice("インストールフォルダ情報がみつかりませんでした。\nゲームがインストールされていない可能性があります");
        return -1;
    }
    if (!IsFolder(installFolder)) {
        if (!Ask(FormatString("インストールフォルダ\n【 %s 】\nがみつかりませんでした\n\nドライブレターが変更されている"
                              "可能性があります。\n他のドライブを検索してもよろしいですか？",
                              installFolder.c_str()))) {
            Notice(kAborted);
            return -1;
        }
        // Paths here have no drive letters, so no other drive can hold the folder.
        Notice("インストールフォルダは他のドライブにもみつかりませんでした");
        return -1;
    }
    std::string installed;
    if (!ReadInstalledVersion(installFolder, &installed)) {
        Notice("現在のバージョン取得に失敗しました");
        return -1;
    }
    bool accepted = false;
    for (const std::string& v : package.acceptedVersions) accepted = accepted || v == installed;
    if (!accepted) {
        Notice(FormatString("現在のバージョン【 %s 】に\nバージョン【 %s 】をアップデートできません", installed.c_str(),
                            package.newVersion.c_str()));
        return -1;
    }
    if (!Ask(FormatString("インストールフォルダ【 %s 】\nに、バージョン【 %s 】のアップデートファイルをコピーします。"
                          "\n\nよろしいですか？",
                          installFolder.c_str(), package.newVersion.c_str()))) {
        Notice(kAborted);
        return -1;
    }
    UpdateWorker worker;
    if (!worker.Start(installFolder, packageFolder, package.entries, installationKey)) {
        Notice("アップデートの開始に失敗しました");
        return -1;
    }
    {
        CStatusDlg dialog(&worker);
        dialog.Run();
    }
    while (worker.IsRunning()) platform::win::Sleep(10);
    worker.Join();
    if (worker.Failed()) {
        Notice(worker.Message());
        return -1;
    }
    Notice("アップデートに成功しました");
    return 0;
}

}  // namespace updater

/*
 * Finds and opens a game's movie archive and turns its entries into plain movie bytes. Open builds
 * the loader and decoder from scratch and asks the main system for the folder and code name;
 * LoadMovie then uses both objects for each request. Debug mode is read anew in each call, so a
 * change takes effect without reopening.
 */
#include "parts/flash/flash_archive.h"

#include <new>

#include "base/fileutil.h"
#include "base/usernotice.h"
#include "include/component.h"
#include "include/interface_map.h"
#include "include/shell_services.h"

namespace fenna {

namespace {

IMainSystem* MainSystem() { return static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem)); }

// A main system without the debug interface counts as debug mode off.
bool DebugMode(IMainSystem* sys) {
    auto* debug = static_cast<IDebugMode*>(sys->GetInterface(IID_DebugMode));
    return debug && debug->IsDebugMode();
}

}  // namespace

void FlashArchive::Release() {
    decoder_ = nullptr;
    loader_ = nullptr;
}

bool FlashArchive::Open() {
    Release();
    loader_ = Ref<IZFALoader>::Adopt(zfaloader::CreateInterface(IID_ZFALoader));
    decoder_ = Ref<IDecodeZFF>::Adopt(decodezff::CreateInterface(IID_DecodeZFF));
    if (!loader_ || !decoder_) return false;
    IMainSystem* sys = MainSystem();
    if (!sys) return false;
    const bool debug = DebugMode(sys);
    auto* ini = static_cast<IOrvaneIni2*>(sys->GetInterface(IID_OrvaneIni2));
    auto* path = static_cast<IOrvanePath*>(sys->GetInterface(IID_OrvanePath));
    if (!ini || !path) return false;
    const char* folder = path->GetGameFolder();
    const char* code = ini->GetCodeName();
    const std::string file = decodezff::MovieArchivePath(folder ? folder : "", code ? code : "");
    // The loader's result only decides whether the message appears; a game without movies still
    // gets true.
    if (loader_->Open(file.c_str()) && !loader_->IsRebuilt() && !debug)
        // The path is data: it goes in as an argument, so a '%' in it shows as it stands.
        base::ShowErrorMessage("%s%s",
                               "アーカイブファイルがリビルドされていません。\nリビルドで書き出したデータを使ってください。\n",
                               file.c_str());
    return true;
}

bool FlashArchive::LoadMovie(const std::string& name, std::vector<uint8_t>* bytes) {
    IMainSystem* sys = MainSystem();
    if (!sys || !bytes) return false;
    const bool debug = DebugMode(sys);
    // Cleared first, so a failed load cannot leave the previous movie's bytes with the caller.
    bytes->clear();
    if (debug && !base::ReadFileToVector(name, bytes)) bytes->clear();
    if (bytes->empty()) {
        if (!loader_ || !decoder_) return false;
        auto entry = Ref<IMemory>::Adopt(loader_->LoadByName(name.c_str()));
        if (!entry) return false;
        auto movie = Ref<IMemory>::Adopt(decoder_->Decode(entry->GetBuffer(), entry->GetSize()));
        if (!movie) return false;
        const uint8_t* p = movie->GetBuffer();
        try {
            // A null buffer gives an empty range, which the last line reports as failure.
            bytes->assign(p, p + (p ? movie->GetSize() : 0));
        } catch (const std::bad_alloc&) {
            bytes->clear();
            return false;
        }
    }
    return !bytes->empty();
}

}  // namespace fenna

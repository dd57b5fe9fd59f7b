// Preparing a music object by data number: the track's source straight out
// of the music archive's volume file, and its row of the BGI table.
#include <string>

#include "base/fileutil.h"
#include "sound/data/wave_stream.h"
#include "sound/decodeogg/ogg_decoder.h"
#include "sound/music/music.h"

namespace pelko {

namespace {

// The volume file path that GetDataLocation hands back.
struct PathText final : IString {
    std::string text;
    const char* Get() override { return text.c_str(); }
    void Set(const char* t) override { text = t ? t : ""; }
};

}  // namespace

std::string BgiPath(const std::string& volumeFile) {
    // Volume names end in their volume letter: the set's first volume is letter A.
    const size_t dot = volumeFile.rfind('.');
    if (dot == std::string::npos || dot < 1) return std::string();
    return volumeFile.substr(0, dot - 1) + "A.BGI";
}

bool CMusic::Prepare(int32_t number) {
    std::lock_guard<std::mutex> g(control_);
    StopLocked();
    UnprepareLocked();
    if (!archive_) return false;
    PathText path;
    int32_t offset = 0, size = 0;
    if (!archive_->GetDataLocation(number, &path, &offset, &size)) return false;
    Ref<ISoundData> source;
    switch (DetectStreamKind(path.text.c_str(), offset)) {
        case StreamKind::Ogg:
            source = Ref<ISoundData>::Adopt(
                static_cast<ISoundDataOgg*>(decodeogg::CreateInterface(decodeogg::IID_SoundDataOgg)));
            break;
        case StreamKind::Wave: source = Ref<ISoundData>::Adopt(new (std::nothrow) CSoundDataWav()); break;
        case StreamKind::None: break;
    }
    if (!source || !source->Open(path.text.c_str(), offset, size)) return false;
    if (!Adopt(std::move(source)) || !MakeBuffer()) return false;
    // The table is read from disk at every prepare.
    const std::string bgi = BgiPath(path.text);
    if (xxi_ && !bgi.empty() && base::IsFileExist(bgi) && xxi_->Load(bgi.c_str())) {
        const BgiRow row{xxi_->GetDWORD(number, 0), xxi_->GetDWORD(number, 1), xxi_->GetDWORD(number, 2),
                         xxi_->GetDWORD(number, 3), xxi_->GetDWORD(number, 4)};
        return Finish(&row);
    }
    return Finish(nullptr);
}

}  // namespace pelko

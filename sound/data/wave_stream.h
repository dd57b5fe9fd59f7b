#pragma once
// Music sources from a byte range of an archive volume file: the streaming
// WAVE source (the canonical 44-byte header, no chunk walk) and the test
// that tells Ogg from WAVE.
#include <cstdint>

#include "base/fileutil.h"
#include "include/ref.h"
#include "sound/data/sound_data.h"

namespace pelko {

class CSoundDataWav final : public RefCounted<ISoundData> {
public:
    static constexpr uint32_t kHeaderSize = 44;
    CSoundDataWav() = default;
    ~CSoundDataWav() override { Close(); }

    bool Open(const char* path, int32_t offset, int32_t size) override;
    bool Close() override;
    bool Read(void* dst, int32_t bytes, int32_t* delivered) override;
    bool Seek(int32_t position) override;
    bool IsOpen() override { return file_.IsOpen(); }
    bool GetFormat(IWaveFormat* format) override;
    int32_t GetPosition() override;
    int32_t GetSize() override { return int32_t(dataSize_); }

private:
    base::CFileReader file_;
    uint32_t rangeSize_ = 0;
    int64_t rangeStart_ = -1;
    uint32_t dataSize_ = 0;
    int64_t dataStart_ = -1;
    dsound::WaveFormat format_;
    uint32_t position_ = 0;  // in the file
};

enum class StreamKind { None, Ogg, Wave };
StreamKind DetectStreamKind(const char* path, int32_t offset);

}  // namespace pelko

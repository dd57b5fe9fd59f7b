#pragma once
// The sound engine's data objects: the PCM format record, a PCM block, the
// whole-stream decoder and the streaming source. Positions and sizes of a
// source count bytes of decoded PCM, never bytes of the file.
#include <cstdint>

#include "include/byteblock.h"
#include "include/dsound.h"
#include "include/guid.h"
#include "include/imemory.h"
#include "include/interface.h"
#include "include/ref.h"

class IWaveFormat : public IInterface {
public:
    virtual uint16_t GetFormatTag() = 0;
    virtual uint16_t GetChannels() = 0;
    virtual uint32_t GetSamplesPerSec() = 0;
    virtual uint32_t GetAvgBytesPerSec() = 0;
    virtual uint16_t GetBlockAlign() = 0;
    virtual uint16_t GetBitsPerSample() = 0;
    virtual void SetFormatTag(uint16_t v) = 0;
    virtual void SetChannels(uint16_t v) = 0;
    virtual void SetSamplesPerSec(uint32_t v) = 0;
    virtual void SetAvgBytesPerSec(uint32_t v) = 0;
    virtual void SetBlockAlign(uint16_t v) = 0;
    virtual void SetBitsPerSample(uint16_t v) = 0;
protected:
    ~IWaveFormat() = default;
};

// Decodes a whole compressed stream held in memory into 16-bit PCM.
class ISoundDecoder : public IInterface {
public:
    virtual bool Decode(const uint8_t* data, int32_t size, IWaveFormat* format, IMemory* pcm) = 0;
protected:
    ~ISoundDecoder() = default;
};

// PCM delivered on demand from a byte range of a file.
class ISoundData : public IInterface {
public:
    // size -1: the rest of the file.
    virtual bool Open(const char* path, int32_t offset, int32_t size) = 0;
    virtual bool Close() = 0;
    virtual bool Read(void* dst, int32_t bytes, int32_t* delivered) = 0;
    virtual bool Seek(int32_t position) = 0;
    virtual bool IsOpen() = 0;
    virtual bool GetFormat(IWaveFormat* format) = 0;
    virtual int32_t GetPosition() = 0;  // -1 when closed
    virtual int32_t GetSize() = 0;
protected:
    ~ISoundData() = default;
};

class ISoundDataOgg : public ISoundData {
protected:
    ~ISoundDataOgg() = default;
};

namespace pelko {

// The fields of the Windows wave format record.
class CWaveFormat final : public RefCounted<IWaveFormat> {
public:
    static CWaveFormat* Create() noexcept { return new (std::nothrow) CWaveFormat(); }
    uint16_t GetFormatTag() override { return f_.formatTag; }
    uint16_t GetChannels() override { return f_.channels; }
    uint32_t GetSamplesPerSec() override { return f_.samplesPerSec; }
    uint32_t GetAvgBytesPerSec() override { return f_.avgBytesPerSec; }
    uint16_t GetBlockAlign() override { return f_.blockAlign; }
    uint16_t GetBitsPerSample() override { return f_.bitsPerSample; }
    void SetFormatTag(uint16_t v) override { f_.formatTag = v; }
    void SetChannels(uint16_t v) override { f_.channels = v; }
    void SetSamplesPerSec(uint32_t v) override { f_.samplesPerSec = v; }
    void SetAvgBytesPerSec(uint32_t v) override { f_.avgBytesPerSec = v; }
    void SetBlockAlign(uint16_t v) override { f_.blockAlign = v; }
    void SetBitsPerSample(uint16_t v) override { f_.bitsPerSample = v; }
    const dsound::WaveFormat& Record() const { return f_; }

private:
    CWaveFormat() = default;
    dsound::WaveFormat f_;
};

// A PCM block: Alloc gives that many zero bytes.
class CIMemory final : public ByteBlock {
public:
    static CIMemory* Create() noexcept { return new (std::nothrow) CIMemory(); }

private:
    CIMemory() noexcept : ByteBlock(ByteBlockRules{0, false}) {}
};

}  // namespace pelko

namespace decodeogg {

inline constexpr InterfaceID IID_SoundDecoderOgg = MakeID("{94A9C729-5EBE-423E-9342-845D75DD2DA8}");
inline constexpr InterfaceID IID_SoundDataOgg = MakeID("{6BC3FF54-B427-4DFE-803F-51FE20E6EE5B}");

// The decoder component's factory: a new whole-stream decoder or a new
// streaming source (count 1), null for any other identifier.
IInterface* CreateInterface(const InterfaceID& id);

}  // namespace decodeogg

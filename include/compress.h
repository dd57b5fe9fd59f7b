#pragma once
// zlib compressor and decompressor objects, made anew for each request.
#include <cstdint>
#include "include/imemory.h"
#include "include/component_descriptor.h"

class ICompressor : public IInterface {
public:
    // A new block (count 1) holding one complete zlib stream of the source, or null.
    virtual IMemory* Compress(const void* src, int32_t srcLen) = 0;
protected:
    ~ICompressor() = default;
};

class IDecompressor : public IInterface {
public:
    // Inflates the zlib stream in src into dst; the caller passes the known unpacked size.
    virtual bool Decompress(void* dst, int32_t dstLen, const void* src, int32_t srcLen) = 0;
protected:
    ~IDecompressor() = default;
};

inline constexpr InterfaceID IID_Decompressor = MakeID("{EDC55CD4-613C-43B9-A515-EC5472F5690C}");
inline constexpr InterfaceID IID_CompressorDefault = MakeID("{F5AAE46B-53A2-40DF-B6DE-BAD5E407EA57}");
inline constexpr InterfaceID IID_CompressorLevel1 = MakeID("{E581A213-2231-48E6-890D-7C536605BE7C}");
inline constexpr InterfaceID IID_CompressorLevel9 = MakeID("{06B99829-AC15-40B4-BB0A-A5A49846A261}");
inline constexpr InterfaceID IID_CompressorLevel0 = MakeID("{4365362D-691A-4819-BEEF-09AF1FF7EEC6}");

namespace lomba {
// The component's entry: a new object (count 1) for one of the identifiers above, else null.
IInterface* CreateInterface(const InterfaceID& id);
}  // namespace lomba

// The zlib objects of the component supplier; no creation slot.
extern const ComponentDescriptor kZlibComponent;

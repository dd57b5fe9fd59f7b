#pragma once
// The image decoder component: format detection and the dispatch to readers.
#include <cstddef>
#include <cstdint>

#include "include/cgimage.h"
#include "resources/decodecg/image_util.h"

namespace decodecg {

// One row of the format table. Detection tries the rows in order and the first
// whose test holds decides; a format without a reader yet is recognised but
// does not decode. A new format is one new row (and its reader).
struct FormatEntry {
    CGFormat code;
    const char* name;  // for tools: "QNT", "PMS", ...
    bool (*detect)(const uint8_t* data, size_t size);
    ReadFn read;
};

// The table, in detection order.
const FormatEntry* FormatTable(size_t* count);

// The row for a format code, or null.
const FormatEntry* FindFormat(int code);

// Detection without a decoder object (the decoder's GetFormat uses it too).
int DetectFormat(const void* data, int64_t size);

class CDecodeCG final : public IDecodeCG2 {
public:
    CDecodeCG() = default;
    int AddRef() override { return ++refCount_; }
    int Release() override;
    ICGSurface* Decode(const void* data, int32_t size) override;
    int GetFormat(const void* data, int32_t size) override;

private:
    ~CDecodeCG() = default;
    int32_t refCount_ = 1;
};

}  // namespace decodecg

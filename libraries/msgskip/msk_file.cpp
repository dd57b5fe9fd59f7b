#include "libraries/msgskip/msk_file.h"

#include <algorithm>

#include "include/bytereader.h"
#include "libraries/fileimage/file_image_maker.h"

namespace msgskip {

bool ParseMskFile(const std::vector<uint8_t>& file, int32_t messageCount, std::vector<uint8_t>* bits,
                  std::string* identity) {
    ByteReader r(file.data(), file.size());
    std::string tag, id;
    int32_t version, stored, n;
    if (!r.ReadString(&tag) || tag != "MSK" || !r.ReadInt(&version) || version != 0 || !r.ReadString(&id)) return false;
    // The identity counts once read, so a file damaged after it keeps its identity.
    *identity = id;
    if (!r.ReadInt(&stored) || !r.ReadInt(&n) || n <= 0 || r.Remaining() < size_t(n)) return false;
    std::fill(bits->begin(), bits->end(), 0);
    const int64_t k = (int64_t(std::min(stored, messageCount)) + 7) / 8;
    if (k > int64_t(bits->size()) || k > n) return false;
    if (k > 0) std::copy(r.cur, r.cur + k, bits->begin());
    return true;
}

std::vector<uint8_t> BuildMskFile(const std::string& identity, int32_t messageCount, const std::vector<uint8_t>& bits) {
    fileimage::CFileImageMaker image;
    image.AppendString("MSK");
    image.AppendInt32(int32_t(0));
    image.AppendString(identity);
    image.AppendInt32(messageCount);
    image.AppendInt32(int32_t(bits.size()));
    image.AppendBytes(bits.data(), int32_t(bits.size()));
    return image.Bytes();
}

}  // namespace msgskip

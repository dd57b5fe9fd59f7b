/*
 * Unpacks and builds files that carry a tag, a version, two sizes and a compressed body. The
 * reader checks the whole header against the bytes at hand before it makes room for the body. The
 * writer compresses first, because the header holds the packed size. Both have to keep the same
 * order of fields.
 */
#include "libraries/fileimage/packed_file.h"

#include <new>

#include "base/fileutil.h"
#include "common/lomba/lomba.h"
#include "common/zlib_util.h"
#include "include/bytereader.h"
#include "include/ref.h"
#include "libraries/fileimage/file_image_maker.h"

namespace fileimage {

PackedRead ReadPackedFile(const std::vector<uint8_t>& file, std::string_view tag, std::vector<uint8_t>* body) {
    body->clear();
    ByteReader r(file.data(), file.size());
    std::string readTag;
    int32_t version, size, packed;
    if (!r.ReadString(&readTag) || readTag != tag || !r.ReadInt(&version) || version != 0 || !r.ReadInt(&size) ||
        !r.ReadInt(&packed))
        return PackedRead::Failed;
    // Tested ahead of the negative sizes, so a size of 0 with a packed size of -1 is NoBody and
    // not Failed.
    if (size == 0 || packed == 0) return PackedRead::NoBody;
    if (size < 0 || packed < 0 || size > kMaxPackedBodySize) return PackedRead::Failed;
    const size_t start = size_t(r.cur - file.data());
    // The first test keeps the subtraction from wrapping. Bytes after the packed body are allowed
    // and ignored.
    if (start >= file.size() || size_t(packed) > file.size() - start) return PackedRead::Failed;
    // Placed before the resize, so a refused pair of sizes costs no allocation, which could
    // otherwise reach 64 MiB.
    if (!UnpackedSizePlausible(uint64_t(size), uint64_t(packed))) return PackedRead::Failed;
    try {
        body->resize(size_t(size));
    } catch (const std::bad_alloc&) {
        body->clear();
        return PackedRead::Failed;
    }
    // The decompressor is lenient: a stream that ends before the stated size
    // is a body of what it holds, and only those bytes are parsed.
    size_t produced = 0;
    if (!InflateUpTo(body->data(), body->size(), file.data() + start, size_t(packed), &produced)) {
        body->clear();
        return PackedRead::Failed;
    }
    body->resize(produced);
    return PackedRead::Body;
}

bool BuildPackedFile(std::string_view tag, const std::vector<uint8_t>& body, std::vector<uint8_t>* file) {
    // The same limit as in the reader, so a file built here is not refused for its size; it also
    // keeps the casts to int32_t exact.
    if (body.size() > size_t(kMaxPackedBodySize)) return false;
    auto compressor = Ref<ICompressor>::Adopt(static_cast<ICompressor*>(lomba::CreateInterface(IID_CompressorLevel9)));
    if (!compressor) return false;
    auto packed = Ref<IMemory>::Adopt(compressor->Compress(body.data(), int32_t(body.size())));
    if (!packed || packed->GetSize() <= 0 || !packed->GetBuffer()) return false;
    CFileImageMaker image;
    image.AppendString(tag);
    image.AppendInt32(int32_t(0));
    image.AppendInt32(int32_t(body.size()));
    image.AppendInt32(packed->GetSize());
    image.AppendBytes(packed->GetBuffer(), packed->GetSize());
    *file = image.Bytes();
    return true;
}

bool KeepBackup(std::string_view path) {
    if (!base::IsFileExist(path)) return true;
    std::vector<uint8_t> old;
    return base::ReadFileToVector(path, &old) && base::WriteVectorToFile(old, std::string(path) + ".bak");
}

}  // namespace fileimage

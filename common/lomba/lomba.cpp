/*
 * Packs and unpacks whole buffers with zlib behind reference-counted objects chosen by identifier.
 * CreateInterface turns an identifier into a new object whose count starts at 1, so the caller
 * owns that count and gives it back with Release. A compressor keeps its level from construction
 * and sets up its own z_stream in every call, so one call leaves no zlib state for the next. The
 * decompressor holds only its count and leaves the work to InflateUpTo.
 */
#include "common/lomba/lomba.h"

#include <zlib.h>

#include <new>

#include "common/zlib_util.h"
#include "include/ref.h"

namespace lomba {

int CZlibCompressor::AddRef() { return ++refs_; }

int CZlibCompressor::Release() {
    if (--refs_ <= 0) {
        delete this;
        return 0;
    }
    return refs_;
}

IMemory* CZlibCompressor::Compress(const void* src, int32_t srcLen) {
    // A negative length names no bytes at all; zlib would read far past the source.
    if (srcLen < 0 || (srcLen > 0 && !src)) return nullptr;
    // The sum is made in 64 bits so that doubling cannot overflow; the longest source that still
    // fits an int32_t block is 1073741311 bytes.
    int64_t capacity = 2 * int64_t(srcLen) + 1024;
    if (capacity <= 0 || capacity > INT32_MAX) return nullptr;
    z_stream zs{};
    if (deflateInit(&zs, level_) != Z_OK) return nullptr;
    auto block = Ref<CIMemory>::Adopt(new (std::nothrow) CIMemory);
    if (!block || !block->Resize(int32_t(capacity))) {
        deflateEnd(&zs);
        return nullptr;
    }
    zs.next_in = static_cast<Bytef*>(const_cast<void*>(src));
    zs.avail_in = uInt(srcLen);
    zs.next_out = block->GetBuffer();
    zs.avail_out = uInt(capacity);
    // One call is enough, because the buffer exceeds what zlib adds to incompressible data.
    int rc = deflate(&zs, Z_FINISH);
    if ((rc != Z_STREAM_END && rc != Z_OK) || zs.total_out == 0) {
        deflateEnd(&zs);
        return nullptr;
    }
    block->Resize(int32_t(zs.total_out));
    if (deflateEnd(&zs) != Z_OK) return nullptr;
    // Detach passes the block's count to the caller; on the earlier returns the Ref drops it.
    return block.Detach();
}

int CZlibDecompressor::AddRef() { return ++refs_; }

int CZlibDecompressor::Release() {
    if (--refs_ <= 0) {
        delete this;
        return 0;
    }
    return refs_;
}

bool CZlibDecompressor::Decompress(void* dst, int32_t dstLen, const void* src, int32_t srcLen) {
    if (dstLen < 0 || srcLen < 0) return false;
    // A complete stream that fills less than the destination is a success:
    // several formats size the destination generously.
    size_t produced = 0;
    return InflateUpTo(dst, size_t(dstLen), src, size_t(srcLen), &produced);
}

IInterface* CreateInterface(const InterfaceID& id) {
    if (IsEqualInterfaceID(id, IID_Decompressor)) return new (std::nothrow) CZlibDecompressor;
    int level;
    if (IsEqualInterfaceID(id, IID_CompressorDefault)) level = Z_DEFAULT_COMPRESSION;
    else if (IsEqualInterfaceID(id, IID_CompressorLevel1)) level = 1;
    else if (IsEqualInterfaceID(id, IID_CompressorLevel9)) level = 9;
    else if (IsEqualInterfaceID(id, IID_CompressorLevel0)) level = 0;
    else return nullptr;
    return new (std::nothrow) CZlibCompressor(level);
}

}  // namespace lomba

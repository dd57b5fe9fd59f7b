/*
 * Inflates a zlib stream held in memory with a single call. Lengths above UINT_MAX are refused
 * first, because zlib counts in uInt and the cast would cut them short. Once inflateInit succeeds,
 * both functions reach inflateEnd whatever inflate answers.
 */
#include "common/zlib_util.h"

#include <zlib.h>

#include <climits>

bool InflateExact(void* dst, size_t dstLen, const void* src, size_t srcLen) {
    if (dstLen > UINT_MAX || srcLen > UINT_MAX) return false;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return false;
    zs.next_in = static_cast<Bytef*>(const_cast<void*>(src));
    zs.avail_in = uInt(srcLen);
    zs.next_out = static_cast<Bytef*>(dst);
    zs.avail_out = uInt(dstLen);
    int rc = inflate(&zs, Z_FINISH);
    // Z_STREAM_END alone would also accept a stream that ends before dst is full.
    bool ok = rc == Z_STREAM_END && zs.total_out == dstLen;
    inflateEnd(&zs);
    return ok;
}

bool InflateUpTo(void* dst, size_t dstLen, const void* src, size_t srcLen, size_t* produced) {
    *produced = 0;
    if (dstLen > UINT_MAX || srcLen > UINT_MAX) return false;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return false;
    zs.next_in = static_cast<Bytef*>(const_cast<void*>(src));
    zs.avail_in = uInt(srcLen);
    // zlib refuses a null destination even for a stream of nothing.
    Bytef spare = 0;
    zs.next_out = dst ? static_cast<Bytef*>(dst) : &spare;
    zs.avail_out = dst ? uInt(dstLen) : 0;
    const bool ok = inflate(&zs, Z_FINISH) == Z_STREAM_END;
    *produced = zs.total_out;
    // inflateEnd stands first so that it runs even when ok is false.
    return inflateEnd(&zs) == Z_OK && ok;
}

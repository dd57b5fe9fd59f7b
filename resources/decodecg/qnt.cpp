// QNT: 24-bit colour and an optional alpha plane, each predicted from its
// upper and left neighbours and deflated.
#include <zlib.h>

#include <cstring>
#include <vector>

#include "resources/decodecg/encode_cg.h"
#include "resources/decodecg/image_util.h"
#include "common/zlib_util.h"

namespace decodecg {

namespace {

// Undoes the prediction in place on a grid of `channels`-byte samples.
void Unpredict(uint8_t* g, int64_t w2, int64_t h2, int channels) {
    // A byte's neighbours must already hold restored values, so rows go top to bottom and bytes
    // left to right. The left neighbour lies `channels` bytes back, which keeps the colours apart.
    // Results wrap modulo 256.
    const int64_t row = w2 * channels;
    // The very first sample has no neighbour and is stored as its own value, hence the start at
    // `channels`. With one channel, a row of 10, 3 becomes 10, 7.
    for (int64_t x = channels; x < row; ++x) g[x] = uint8_t(g[x - channels] - g[x]);
    for (int64_t y = 1; y < h2; ++y) {
        uint8_t* cur = g + y * row;
        const uint8_t* up = cur - row;
        // Column 0 has no left neighbour, so the sample above is the whole prediction.
        for (int c = 0; c < channels; ++c) cur[c] = uint8_t(up[c] - cur[c]);
        // The sum is computed as int, so it does not wrap before the halving, which rounds down.
        // With 100 above, 51 to the left and a residual of 5, the value is 75 - 5 = 70. Predict
        // must round the same way.
        for (int64_t x = channels; x < row; ++x) cur[x] = uint8_t(((up[x] + cur[x - channels]) >> 1) - cur[x]);
    }
}

}  // namespace

bool ReadQNT(const uint8_t* data, size_t size, CCGSurface* out) {
    if (size < 8) return false;
    const int32_t version = LoadI32(data + 4);
    int64_t headerSize;
    size_t pos;
    // Version 0 has a fixed 48-byte header with its fields at 8. Versions 1 and 2 store the header
    // size at 8, which moves the same fields on to 12.
    if (version == 0) {
        headerSize = 48;
        pos = 8;
    } else if (version == 1 || version == 2) {
        if (size < 12) return false;
        headerSize = LoadI32(data + 8);
        pos = 12;
    } else {
        return false;
    }
    // offset x, offset y, width, height, depth, reserved, colour size, alpha size
    if (size < pos + 32) return false;
    int32_t f[8];
    for (int i = 0; i < 8; ++i) f[i] = LoadI32(data + pos + 4 * i);
    const int32_t ox = f[0], oy = f[1], width = f[2], height = f[3], depth = f[4];
    // A size of zero or less means the plane is absent. Clamping negatives to 0 also keeps the
    // unsigned sum in the range check below from wrapping.
    const int64_t colorSize = f[6] > 0 ? f[6] : 0, alphaSize = f[7] > 0 ? f[7] : 0;
    const bool hasColor = colorSize > 0, hasAlpha = alphaSize > 0;

    // Depth matters unless the file holds alpha alone; a file with neither plane still needs 24.
    if ((hasColor || !hasAlpha) && depth != 24) return false;
    if (!ImageSizeAcceptable(width, height)) return false;
    // Both streams must lie inside the file.
    if (headerSize < 0 || uint64_t(headerSize) + colorSize + alphaSize > size) return false;

    // Planes cover an even number of columns and rows, since colour is stored in 2x2 blocks: a 5x3
    // image has 6x4 cells, so 72 colour bytes and 24 alpha bytes.
    const int64_t w2 = (int64_t(width) + 1) & ~int64_t(1), h2 = (int64_t(height) + 1) & ~int64_t(1);
    const int64_t cells = w2 * h2;
    // Refuse a plane that no honest stream of this length could fill, before allocating.
    if (hasColor && !UnpackedSizePlausible(uint64_t(cells) * 3, uint64_t(colorSize))) return false;
    if (hasAlpha && !UnpackedSizePlausible(uint64_t(cells), uint64_t(alphaSize))) return false;

    // With neither plane the result is a colour surface into which no pixels are copied.
    const SurfaceKind kind = hasColor ? (hasAlpha ? SurfaceKind::ColorAndAlpha : SurfaceKind::ColorOnly)
                                      : (hasAlpha ? SurfaceKind::AlphaOnly : SurfaceKind::ColorOnly);
    ISurface* s = MakeSurface(kind, width, height);
    if (!s) return false;
    // The surface is handed over before any pixel is decoded. The false returns below leave it in
    // `out`, and none of them releases `s`.
    out->SetSurface(s);
    const int64_t pitch = s->GetPitch();
    uint8_t* base = s->GetPixelAddress(0, 0);

    std::vector<uint8_t> plane, grid;
    // A failed allocation is reported as an unreadable file instead of escaping as an exception.
    try {
        if (hasColor) {
            plane.resize(size_t(cells * 3));
            grid.resize(size_t(cells * 3));
        } else if (hasAlpha) {
            grid.resize(size_t(cells));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }

    if (hasColor) {
        if (!InflateExact(plane.data(), plane.size(), data + headerSize, size_t(colorSize))) return false;
        // Planes blue, green, red; in each, 2x2 blocks by row pair then column
        // pair, a block holding (x,y), (x,y+1), (x+1,y), (x+1,y+1).
        for (int c = 0; c < 3; ++c) {
            const uint8_t* p = plane.data() + c * cells;
            for (int64_t y = 0; y < h2; y += 2)
                for (int64_t x = 0; x < w2; x += 2, p += 4) {
                    // g0 is the block's upper row and g1 the one below, both at channel c. For w2
                    // = 4, x = 2, y = 0 and c = 1, the four bytes go to grid offsets 7, 19, 10 and
                    // 22.
                    uint8_t* g0 = grid.data() + (y * w2 + x) * 3 + c;
                    uint8_t* g1 = g0 + w2 * 3;
                    g0[0] = p[0];
                    g1[0] = p[1];
                    g0[3] = p[2];
                    g1[3] = p[3];
                }
        }
        // The padding column and row are restored too, but they cannot affect visible pixels,
        // because prediction looks only up and left.
        Unpredict(grid.data(), w2, h2, 3);
        for (int64_t y = 0; y < height; ++y) {
            const uint8_t* src = grid.data() + y * w2 * 3;
            uint8_t* dst = base + y * pitch;
            for (int64_t x = 0; x < width; ++x, src += 3, dst += 4) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                // Opaque by default; the alpha pass below overwrites this byte when there is an
                // alpha plane, so it has to run second.
                dst[3] = 255;
            }
        }
    }
    if (hasAlpha) {
        // After colour this shrinks the grid to a third, and for alpha alone the size is already
        // right. Neither case allocates, so it can stand outside the try block.
        grid.resize(size_t(cells));
        // Alpha follows the colour stream directly. It is stored in plain row order, not in 2x2
        // blocks, so it can be inflated straight into the grid.
        if (!InflateExact(grid.data(), grid.size(), data + headerSize + colorSize, size_t(alphaSize)))
            return false;
        Unpredict(grid.data(), w2, h2, 1);
        for (int64_t y = 0; y < height; ++y) {
            const uint8_t* src = grid.data() + y * w2;
            uint8_t* dst = base + y * pitch + 3;
            for (int64_t x = 0; x < width; ++x, dst += 4) *dst = src[x];
        }
    }
    out->SetOffset(ox, oy);
    return true;
}

}  // namespace decodecg

namespace encodecg {

namespace {

// Residuals (prediction - value) of a w x h grid of `channels`-byte samples,
// into a w2 x h2 grid whose padding column and row stay 0.
void Predict(const uint8_t* v, int64_t w, int64_t h, int64_t w2, int channels, uint8_t* r) {
    const int64_t row = w * channels, row2 = w2 * channels;
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t* cur = v + y * row;
        // In row 0 `up` is never read; pointing it at `cur` avoids forming an address before the
        // buffer.
        const uint8_t* up = y > 0 ? cur - row : cur;
        uint8_t* res = r + y * row2;
        for (int64_t x = 0; x < row; ++x) {
            int pred;
            if (y == 0)
                pred = x < channels ? 0 : cur[x - channels];
            else
                pred = x < channels ? up[x] : (up[x] + cur[x - channels]) >> 1;
            // Predictions use the original values, which are what Unpredict has restored by the
            // time it needs them. The difference may wrap: prediction 10 and value 250 store 16,
            // and 10 - 16 wraps back to 250.
            res[x] = uint8_t(y == 0 && x < channels ? cur[x] : pred - cur[x]);
        }
    }
}

// Appends the stream to `out` and returns its length in `len`. `n` goes into compress2 as the room
// available and comes back as the bytes used, so the second resize trims the worst-case allowance.
bool Deflate9(const std::vector<uint8_t>& src, std::vector<uint8_t>* out, int64_t* len) {
    uLongf n = compressBound(uLong(src.size()));
    const size_t start = out->size();
    out->resize(start + n);
    if (compress2(out->data() + start, &n, src.data(), uLong(src.size()), 9) != Z_OK) return false;
    out->resize(start + n);
    *len = int64_t(n);
    return true;
}

// Writes little-endian into bytes that must already exist. The unsigned cast makes the shifts well
// defined for negative values.
void PutI32(std::vector<uint8_t>* f, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) (*f)[at + i] = uint8_t(uint32_t(v) >> (8 * i));
}

}  // namespace

bool EncodeQNT(ISurface* src, std::vector<uint8_t>* file) {
    if (!src) return false;
    const int width = src->GetWidth(), height = src->GetHeight(), bpp = src->GetBitsPerPixel();
    const int64_t pitch = src->GetPitch();
    const bool hasColor = src->HasPixel(), hasAlpha = src->HasAMap();
    const uint8_t* base = src->GetPixelAddress(0, 0);
    if (width <= 0 || height <= 0 || !base || !decodecg::ImageSizeAcceptable(width, height)) return false;
    if (hasColor && bpp != 24 && bpp != 32) return false;
    // Alpha is read from the fourth byte of a pixel, so it needs 32 bits, while colour alone may
    // also come from 24-bit pixels.
    if (hasAlpha && bpp != 32) return false;
    const int stride = bpp / 8;

    const int64_t w2 = (int64_t(width) + 1) & ~int64_t(1), h2 = (int64_t(height) + 1) & ~int64_t(1);
    const int64_t cells = w2 * h2;
    // Room for the header comes first so that the streams append behind it; its fields are filled
    // in last, once the stream sizes are known.
    file->assign(68, 0);
    int64_t colorSize = 0, alphaSize = 0;
    try {
        if (hasColor) {
            // Holds the pixels without row padding, because Predict steps through its input by
            // exactly width * channels.
            std::vector<uint8_t> values(size_t(int64_t(width) * height * 3));
            for (int64_t y = 0; y < height; ++y) {
                const uint8_t* p = base + y * pitch;
                uint8_t* v = values.data() + y * width * 3;
                for (int64_t x = 0; x < width; ++x, p += stride, v += 3) std::memcpy(v, p, 3);
            }
            // The zero fill matters: Predict leaves the padding cells untouched, and they are
            // deflated with the rest.
            std::vector<uint8_t> res(size_t(cells * 3), 0), planes(size_t(cells * 3));
            Predict(values.data(), width, height, w2, 3, res.data());
            for (int c = 0; c < 3; ++c) {
                uint8_t* p = planes.data() + c * cells;
                for (int64_t y = 0; y < h2; y += 2)
                    for (int64_t x = 0; x < w2; x += 2, p += 4) {
                        const uint8_t* g0 = res.data() + (y * w2 + x) * 3 + c;
                        const uint8_t* g1 = g0 + w2 * 3;
                        p[0] = g0[0];
                        p[1] = g1[0];
                        p[2] = g0[3];
                        p[3] = g1[3];
                    }
            }
            // Colour must be appended before alpha, since ReadQNT looks for alpha at header size
            // plus colour size.
            if (!Deflate9(planes, file, &colorSize)) return false;
        }
        if (hasAlpha) {
            std::vector<uint8_t> values(size_t(int64_t(width) * height));
            for (int64_t y = 0; y < height; ++y) {
                const uint8_t* p = base + y * pitch + 3;
                for (int64_t x = 0; x < width; ++x, p += 4) values[size_t(y * width + x)] = *p;
            }
            std::vector<uint8_t> res(size_t(cells), 0);
            Predict(values.data(), width, height, w2, 1, res.data());
            if (!Deflate9(res, file, &alphaSize)) return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The buffer address is taken only now, as appending the streams may have moved it. Four bytes
    // include the literal's closing zero.
    std::memcpy(file->data(), "QNT", 4);
    // Ten values fill bytes 4 to 43, and bytes 44 to 67 keep their zeros. The offsets are written
    // as 0.
    const int32_t header[] = {2, 68, 0, 0, width, height, 24, 1, int32_t(colorSize), int32_t(alphaSize)};
    for (size_t i = 0; i < sizeof header / sizeof header[0]; ++i) PutI32(file, 4 + 4 * i, header[i]);
    return true;
}

}  // namespace encodecg

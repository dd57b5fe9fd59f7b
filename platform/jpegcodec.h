#pragma once
// The JPEG codec the engine uses: decoding a JPEG held in memory to 24-bit
// blue-green-red rows, and writing 24-bit blue-green-red rows to a JPEG file.
// Bad data is a false result, never a message, an exit or a jump.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// The image size a JPEG declares, read from its frame header. False when the
// data is not a JPEG this codec decodes (CMYK and YCCK images are refused).
bool ReadJpegSize(const void* data, size_t size, int* width, int* height);

// Decodes the whole image into rows: row y (top first) starts at
// rows + y * stride and holds width pixels of blue, green, red; the bytes
// after them up to the stride are left as they are. width and height must be
// the JPEG's own, and stride at least width * 3. Baseline, progressive and
// greyscale JPEGs decode; data that ends before the image does fails.
bool DecodeJpegBGR(const void* data, size_t size, int width, int height, uint8_t* rows, size_t stride);

// Encodes rows laid out as above as a baseline JFIF file: YCbCr with the
// chroma halved horizontally (4:2:2), at the given quality (1..100).
bool EncodeJpegBGR(const uint8_t* rows, int width, int height, size_t stride, int quality,
                   std::vector<uint8_t>* out);

// The same, written to a program path as a whole (see fileio.h).
inline constexpr int kJpegWriteQuality = 90;
bool WriteJpegFile(std::string_view path, const uint8_t* rows, int width, int height, size_t stride,
                   int quality = kJpegWriteQuality);

}  // namespace platform

#pragma once
// What every image reader shares: the size limits, the surface kinds and the
// reader signature that the decoder's format table holds.
#include <cstddef>
#include <cstdint>

#include "resources/decodecg/cg_surface.h"
#include "include/bytereader.h"

namespace decodecg {

// One cap for every reader: each side at most this many pixels, and the
// product (taken in 64 bits) at most kMaxImagePixels, so that a few header
// bytes can never ask for a surface the size of the address space.
inline constexpr int64_t kMaxImageDimension = 32768;
inline constexpr int64_t kMaxImagePixels = int64_t(1) << 27;

inline bool ImageSizeAcceptable(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageDimension && height <= kMaxImageDimension &&
           width * height <= kMaxImagePixels;
}

enum class SurfaceKind { ColorAndAlpha, ColorOnly, AlphaOnly };

// A zeroed surface of the decoder's factory, or null when the size is refused
// (by the cap or by the factory) or no factory is set.
ISurface* MakeSurface(SurfaceKind kind, int64_t width, int64_t height);
// The same from a given factory (the JPEG reader's surfaces come from the shared one).
ISurface* MakeSurfaceWith(ISurfaceFactory* factory, SurfaceKind kind, int64_t width, int64_t height);

// The factory the readers use (the unshared one), chosen by CreateComponent;
// tests put one of their own in its place (null restores the chosen one).
ISurfaceFactory* DecoderSurfaceFactory();
void SetDecoderSurfaceFactory(ISurfaceFactory* factory);

// A reader decodes data[0..size) into out (SetSurface, SetOffset); false on
// any fault, leaving the caller's bytes untouched.
using ReadFn = bool (*)(const uint8_t* data, size_t size, CCGSurface* out);

// Little-endian fields at a known position; the caller has checked the bounds.
inline int32_t LoadI32(const uint8_t* p) { return int32_t(LoadLE32(p)); }
inline uint16_t LoadU16(const uint8_t* p) { return LoadLE16(p); }

// Readers of the formats this component knows.
bool ReadPMS(const uint8_t* data, size_t size, CCGSurface* out);
bool ReadQNT(const uint8_t* data, size_t size, CCGSurface* out);
bool ReadROU(const uint8_t* data, size_t size, CCGSurface* out);
bool ReadBMP(const uint8_t* data, size_t size, CCGSurface* out);
bool ReadTGA(const uint8_t* data, size_t size, CCGSurface* out);
bool ReadPNG(const uint8_t* data, size_t size, CCGSurface* out);
bool ReadJPEG(const uint8_t* data, size_t size, CCGSurface* out);
bool ReadZJP(const uint8_t* data, size_t size, CCGSurface* out);

}  // namespace decodecg

/*
 * Allocates the 8-bit planes and puts off writes to them. A requested clear and a requested growth
 * are kept as flags and ink rows until something needs the bytes; WriteBytes then writes the clear
 * and after it the ink. Both surface classes pass their size through CheckedBytes before
 * allocating.
 */
#include "sprite/text/raster.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace dravel {

namespace {

// pitch x height (+ extra) in bytes, or -1 when outside the limit.
int64_t CheckedBytes(int width, int height, int64_t extra) {
    if (width <= 0 || height <= 0) return -1;
    // Rounds up to a multiple of 16 in 64 bits, so a width near the int limit cannot overflow: 17
    // gives 32.
    const int64_t pitch = (int64_t(width) + 15) & ~int64_t(15);
    const int64_t bytes = pitch * height + extra;
    return bytes > kMaxRasterBytes ? -1 : bytes;
}

}  // namespace

int CSurface8bpp::Release() {
    const int n = --count_;
    if (n <= 0) {
        Free();
        return 0;
    }
    return n;
}

void CSurface8bpp::Free() {
    clearPending_ = inkPending_ = false;
    ink_ = InkRows();
    buffer_.reset();
    base_ = nullptr;
    width_ = height_ = pitch_ = 0;
}

bool CSurface8bpp::Allocate(int width, int height) {
    Free();
    const int64_t bytes = CheckedBytes(width, height, 40);
    if (bytes < 0) return false;
    buffer_.reset(new (std::nothrow) uint8_t[size_t(bytes)]);
    if (!buffer_) return false;
    const uintptr_t p = reinterpret_cast<uintptr_t>(buffer_.get());
    // Moves up to the next 8-byte boundary, by at most 7 bytes out of the 40 extra: an address
    // ending in 5 moves by 3, an aligned one by 0.
    base_ = buffer_.get() + ((8 - (p & 7)) & 7);
    width_ = width;
    height_ = height;
    pitch_ = (width + 15) & ~15;
    return true;
}

void CSurface8bpp::Prepare(int32_t width, int32_t height) {
    if (!base_) return;
    inkPending_ = false;
    ink_.Reset(0, 0);
    clearPending_ = true;
    clearWidth_ = std::clamp(width, 0, width_);
    clearHeight_ = std::clamp(height, 0, height_);
}

InkRows& CSurface8bpp::GrowInto() {
    // This also ends the pending clear, so PreparedInk answers null from here on: the bytes then
    // hold more than the rows about to be filled.
    if (inkPending_) WriteBytes();
    inkPending_ = base_ != nullptr;
    return ink_;
}

void CSurface8bpp::WriteBytes() {
    // The clear has to come before the ink, or it would wipe what ExpandInk wrote.
    if (base_ && clearPending_)
        for (int64_t y = 0; y < clearHeight_; ++y) std::memset(base_ + y * pitch_, 0, size_t(clearWidth_));
    if (base_ && inkPending_) ExpandInk(base_, pitch_, ink_);
    clearPending_ = inkPending_ = false;
}

int CDIBSurface::Release() {
    bits_.reset();
    width_ = height_ = pitch_ = 0;
    return 0;
}

bool CDIBSurface::Create(int width, int height) {
    Release();
    const int64_t bytes = CheckedBytes(width, height, 0);
    if (bytes < 0) return false;
    bits_.reset(new (std::nothrow) uint8_t[size_t(bytes)]);
    if (!bits_) return false;
    std::memset(bits_.get(), 0, size_t(bytes));
    width_ = width;
    height_ = height;
    pitch_ = (width + 15) & ~15;
    return true;
}

}  // namespace dravel

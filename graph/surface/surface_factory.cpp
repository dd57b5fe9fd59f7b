#include "graph/surface/surface_factory.h"

#include <cstdint>
#include <limits>
#include <new>

namespace surfacefactory {

bool CSurface::Init(int width, int height, bool hasPixel, bool hasAMap) {
    if (width <= 0 || height <= 0) return false;
    // Sizes are computed in 64 bits: a pitch or a buffer that does not fit the
    // int32 fields (or the address space) is refused rather than wrapped.
    const int64_t pitch = PitchFor(width);
    if (pitch > std::numeric_limits<int32_t>::max()) return false;
    const uint64_t bytes = uint64_t(pitch) * uint64_t(height) + kSpareBytes + 7;
    if (bytes > uint64_t(std::numeric_limits<ptrdiff_t>::max())) return false;
    // calloc hands out zero pages lazily, so a large surface costs nothing
    // until it is drawn on; the 7 extra bytes leave room to align the base to 8.
    buffer_.reset(static_cast<uint8_t*>(std::calloc(size_t(bytes), 1)));
    if (!buffer_) return false;
    const uintptr_t start = reinterpret_cast<uintptr_t>(buffer_.get());
    base_ = buffer_.get() + ((8 - (start & 7)) & 7);
    width_ = width;
    height_ = height;
    bitsPerPixel_ = 32;
    bytesPerPixel_ = 4;
    pitch_ = int32_t(pitch);
    hasPixel_ = hasPixel;
    hasAMap_ = hasAMap;
    return true;
}

int CSurface::AddRef() {
    if (!shared_) return refCount_;  // single owner: the count never moves
    std::lock_guard<std::mutex> g(lock_);
    return ++refCount_;
}

int CSurface::Release() {
    if (!shared_) {
        delete this;
        return 0;
    }
    int n;
    {
        std::lock_guard<std::mutex> g(lock_);
        n = --refCount_;
    }
    if (n == 0) delete this;
    return n;
}

int CSurfaceFactory::AddRef() {
    std::lock_guard<std::mutex> g(lock_);
    return ++refCount_;
}

int CSurfaceFactory::Release() {
    std::lock_guard<std::mutex> g(lock_);
    return --refCount_;
}

ISurface* CSurfaceFactory::Make(int width, int height, bool hasPixel, bool hasAMap) {
    CSurface* s = new (std::nothrow) CSurface(shared_);
    if (!s) return nullptr;
    if (!s->Init(width, height, hasPixel, hasAMap)) {
        s->Release();  // count 1: frees it in either counting rule
        return nullptr;
    }
    return s;
}

ISurface* CSurfaceFactory::Create(int width, int height, int bitsPerPixel) {
    if (bitsPerPixel != 32) return nullptr;
    return Make(width, height, true, true);
}

ISurface* CSurfaceFactory::CreatePixelOnly(int width, int height, int bitsPerPixel) {
    if (bitsPerPixel != 32) return nullptr;
    return Make(width, height, true, false);
}

ISurface* CSurfaceFactory::CreateAMapOnly(int width, int height) {
    return Make(width, height, false, true);
}

namespace {
CSurfaceFactory* g_unshared = nullptr;
CSurfaceFactory* g_shared = nullptr;
}  // namespace

bool CreateComponent() {
    DestroyComponent();
    g_unshared = new (std::nothrow) CSurfaceFactory(false);
    g_shared = new (std::nothrow) CSurfaceFactory(true);
    return true;
}

void DestroyComponent() {
    delete g_shared;
    g_shared = nullptr;
    delete g_unshared;
    g_unshared = nullptr;
}

ISurfaceFactory* GetInterface(const InterfaceID& id) {
    if (IsEqualInterfaceID(id, IID_SurfaceFactoryUnshared)) return g_unshared;
    if (IsEqualInterfaceID(id, IID_SurfaceFactoryShared) || IsEqualInterfaceID(id, IID_SurfaceFactoryShared2))
        return g_shared;
    return nullptr;
}

}  // namespace surfacefactory

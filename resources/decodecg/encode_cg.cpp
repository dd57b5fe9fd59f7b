/*
 * Turns surfaces into encoded image files held in reference-counted memory blocks. CreateInterface
 * picks an encoder by identifier, its Encode builds the whole file in a vector, and the bytes are
 * then copied into a block whose single reference belongs to the caller.
 */
#include "resources/decodecg/encode_cg.h"

#include <algorithm>
#include <limits>
#include <new>

namespace encodecg {

IMemory* MemoryFromBytes(const std::vector<uint8_t>& bytes) {
    // Resize takes a 32-bit size and refuses anything below 1.
    if (bytes.empty() || bytes.size() > size_t(std::numeric_limits<int32_t>::max())) return nullptr;
    CIMemory* m = new (std::nothrow) CIMemory();
    if (!m) return nullptr;
    if (!m->Resize(int32_t(bytes.size()))) {
        m->Release();
        return nullptr;
    }
    std::copy(bytes.begin(), bytes.end(), m->GetBuffer());
    return m;
}

int CEncoderBase::AddRef() {
    std::lock_guard<std::mutex> g(lock_);
    return ++refCount_;
}

int CEncoderBase::Release() {
    // The new count is copied out so that the guard is gone before the delete: the mutex is a
    // member and must not be destroyed while locked.
    int n;
    {
        std::lock_guard<std::mutex> g(lock_);
        n = --refCount_;
    }
    if (n <= 0) {
        delete this;
        return 0;
    }
    return n;
}

namespace {
// After a failure the vector may hold part of a file, which is dropped here.
IMemory* Wrap(bool ok, const std::vector<uint8_t>& file) { return ok ? MemoryFromBytes(file) : nullptr; }
}  // namespace

IMemory* CApp::Encode(ISurface* source, ICGPalette*) {
    std::vector<uint8_t> file;
    return Wrap(EncodeQNT(source, &file), file);
}

IMemory* CEncodeCG::Encode(ISurface* source, ICGPalette* palette) {
    std::vector<uint8_t> file;
    return Wrap(EncodePMS(source, palette, &file), file);
}

IMemory* CEncodeROU::Encode(ISurface* source, ICGPalette*) {
    std::vector<uint8_t> file;
    return Wrap(EncodeROU(source, &file), file);
}

IEncodeCG* CreateInterface(const InterfaceID& id) {
    if (IsEqualInterfaceID(id, IID_EncodeQNT)) return new (std::nothrow) CApp();
    if (IsEqualInterfaceID(id, IID_EncodePMS)) return new (std::nothrow) CEncodeCG();
    if (IsEqualInterfaceID(id, IID_EncodeROU)) return new (std::nothrow) CEncodeROU();
    return nullptr;
}

}  // namespace encodecg

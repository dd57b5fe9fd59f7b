/*
 * Recognises an image format from the bytes and decodes it through a table pairing each detector
 * with its reader. Decode looks up the entry for the detected code and lets its reader fill a new
 * CCGSurface. Readers such as ReadBMP get pixel storage from MakeSurface, which uses the shared
 * g_factory. Until CreateComponent or SetDecoderSurfaceFactory has set that factory, MakeSurface
 * returns null.
 */
#include "resources/decodecg/decode_cg.h"
#include "include/ref.h"

#include <cstring>
#include <new>

namespace decodecg {

namespace {

bool Starts(const uint8_t* d, size_t n, const char* magic) {
    const size_t m = std::strlen(magic);
    // The length test comes first so memcmp cannot read past a short input.
    return n >= m && std::memcmp(d, magic, m) == 0;
}

bool IsPMS(const uint8_t* d, size_t n) { return Starts(d, n, "PM"); }
bool IsBMP(const uint8_t* d, size_t n) { return Starts(d, n, "BM"); }
bool IsQNT(const uint8_t* d, size_t n) { return Starts(d, n, "QNT"); }
bool IsROU(const uint8_t* d, size_t n) { return Starts(d, n, "ROU"); }
bool IsZJP(const uint8_t* d, size_t n) { return Starts(d, n, "ZJP"); }

// Only a JPEG that opens with a JFIF application segment is recognised.
bool IsJFIF(const uint8_t* d, size_t n) {
    static const uint8_t soi[4] = {0xFF, 0xD8, 0xFF, 0xE0};
    // Bytes 4 and 5, the segment length, are not checked; n > 10 keeps d[10] in range.
    return n > 10 && std::memcmp(d, soi, 4) == 0 && std::memcmp(d + 6, "JFIF", 4) == 0 && d[10] == 0;
}

bool IsPNG(const uint8_t* d, size_t n) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return n > 8 && std::memcmp(d, sig, 8) == 0;
}

// The TGA 2.0 footer: a NUL-terminated signature that starts 18 bytes before the end.
bool IsTGA(const uint8_t* d, size_t n) {
    // The final zero byte stops both strcmp calls inside the buffer.
    if (n < 18 || d[n - 1] != 0) return false;
    const char* text = reinterpret_cast<const char*>(d + n - 18);
    return std::strcmp(text, "TRUEVISION-TARGA") == 0 || std::strcmp(text, "TRUEVISION-XFILE.") == 0;
}

// Order matters because the first match wins: a file that starts with BM and ends in a TGA footer
// is read as BMP.
const FormatEntry kFormats[] = {
    {kCGFormatPMS, "PMS", IsPMS, ReadPMS},
    {kCGFormatBMP, "BMP", IsBMP, ReadBMP},
    {kCGFormatQNT, "QNT", IsQNT, ReadQNT},
    {kCGFormatROU, "ROU", IsROU, ReadROU},
    {kCGFormatZJP, "ZJP", IsZJP, ReadZJP},
    {kCGFormatJPEG, "JPEG", IsJFIF, ReadJPEG},
    {kCGFormatPNG, "PNG", IsPNG, ReadPNG},
    {kCGFormatTGA, "TGA", IsTGA, ReadTGA},
};

CDecodeCG* g_decoder = nullptr;
ISurfaceFactory* g_factory = nullptr;

}  // namespace

const FormatEntry* FormatTable(size_t* count) {
    *count = sizeof kFormats / sizeof kFormats[0];
    return kFormats;
}

const FormatEntry* FindFormat(int code) {
    for (const FormatEntry& e : kFormats)
        if (e.code == code) return &e;
    return nullptr;
}

int DetectFormat(const void* data, int64_t size) {
    // The lower bound also stops negative sizes before the cast to size_t.
    if (!data || size < 3) return kCGFormatUnknown;
    const uint8_t* d = static_cast<const uint8_t*>(data);
    for (const FormatEntry& e : kFormats)
        if (e.detect(d, size_t(size))) return e.code;
    return kCGFormatUnknown;
}

ISurfaceFactory* DecoderSurfaceFactory() { return g_factory; }

void SetDecoderSurfaceFactory(ISurfaceFactory* factory) {
    g_factory = factory ? factory : surfacefactory::GetInterface(IID_SurfaceFactoryUnshared);
}

ISurface* MakeSurfaceWith(ISurfaceFactory* factory, SurfaceKind kind, int64_t width, int64_t height) {
    // Checked as 64-bit values, before narrowing to int could make a huge size look plausible.
    if (!factory || !ImageSizeAcceptable(width, height)) return nullptr;
    const int w = int(width), h = int(height);
    switch (kind) {
    case SurfaceKind::ColorAndAlpha: return factory->Create(w, h, 32);
    case SurfaceKind::ColorOnly: return factory->CreatePixelOnly(w, h, 32);
    case SurfaceKind::AlphaOnly: return factory->CreateAMapOnly(w, h);
    }
    return nullptr;
}

ISurface* MakeSurface(SurfaceKind kind, int64_t width, int64_t height) {
    return MakeSurfaceWith(g_factory, kind, width, height);
}

// A decoder still held after DestroyComponent keeps g_factory usable until its last reference
// goes.
int CDecodeCG::Release() {
    if (--refCount_ > 0) return refCount_;
    if (g_decoder == this) g_decoder = nullptr;
    if (!g_decoder) g_factory = nullptr;  // a newer decoder keeps using it
    delete this;
    return 0;
}

int CDecodeCG::GetFormat(const void* data, int32_t size) { return DetectFormat(data, size); }

ICGSurface* CDecodeCG::Decode(const void* data, int32_t size) {
    if (!data || size <= 0) return nullptr;
    // The new object starts with a count of one; Ref holds it, so each failure below frees a
    // partly filled image, and Detach passes that count to the caller.
    auto cg = Ref<CCGSurface>::Adopt(new (std::nothrow) CCGSurface());
    if (!cg) return nullptr;
    const FormatEntry* f = FindFormat(static_cast<IDecodeCG2*>(this)->GetFormat(data, size));
    // A reader that reports success without setting a surface still counts as a failure.
    if (!f || !f->read || !f->read(static_cast<const uint8_t*>(data), size_t(size), cg.Get()) || !cg->GetSurface())
        return nullptr;
    return cg.Detach();
}

bool CreateComponent() {
    DestroyComponent();
    g_decoder = new (std::nothrow) CDecodeCG();
    // Decoded images have one owner, so they come from the unshared factory.
    g_factory = g_decoder ? surfacefactory::GetInterface(IID_SurfaceFactoryUnshared) : nullptr;
    return true;
}

void DestroyComponent() {
    CDecodeCG* d = g_decoder;
    // Cleared before Release so that dropping the last reference finds no current decoder and
    // clears the factory too.
    g_decoder = nullptr;
    if (d) d->Release();  // holders of further references keep it alive
}

IDecodeCG2* GetDecoder() { return g_decoder; }

}  // namespace decodecg

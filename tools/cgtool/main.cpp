// cgtool: looks at the system's images from the command line.
//   cgtool decode IN OUT.png      any image the system reads, to PNG
//   cgtool encode-qnt IN.png OUT.qnt
//   cgtool info IN                detected format, size, display offset, planes
//   cgtool list ARCHIVE.zfa       the entries of a packed archive
//   cgtool extract ARCHIVE.zfa NAME-OR-NUMBER OUT.png
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fixtures/archive_writers.h"
#include "include/cgimage.h"
#include "resources/decodecg/decode_cg.h"
#include "resources/decodecg/encode_cg.h"
#include "platform/pathmap.h"
#include "base/strutil.h"
#include "platform/textcodec.h"
#include "resources/zfa/zfa_loader.h"

namespace {

// An empty file counts as read and gives an empty vector; what the vector held before is replaced.
bool ReadFile(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Written beside the target and renamed over it, so a failure never leaves half a file.
bool WriteFile(const std::string& path, const void* data, size_t size) {
    // The temporary name sits in the target's own folder (a.png gives a.png.tmp), because a rename
    // cannot cross file systems.
    const std::string tmp = path + ".tmp";
    {
        // The inner block closes the stream before the rename below.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(static_cast<const char*>(data), std::streamsize(size));
        // Small writes may only reach the disk here, so the stream is tested after the flush; an
        // error met later, in the destructor, would go unnoticed.
        out.flush();
        if (!out) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

int Fail(const std::string& msg) {
    std::fprintf(stderr, "cgtool: %s\n", msg.c_str());
    return 1;
}

// Keeps the surface factory and the decoder alive for one command. Commands declare it first, so
// it is destroyed last, and they release their surfaces by hand before it goes. The destructor
// undoes the constructor in reverse order.
struct Components {
    Components() {
        surfacefactory::CreateComponent();
        decodecg::CreateComponent();
    }
    ~Components() {
        decodecg::DestroyComponent();
        surfacefactory::DestroyComponent();
    }
};

const char* FormatName(int code) {
    const decodecg::FormatEntry* f = decodecg::FindFormat(code);
    return f ? f->name : "unknown";
}

// The caller owns the returned surface and must release it; null means that err holds the message.
ICGSurface* DecodeFile(const std::string& path, int* format, std::string* err) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, &bytes)) {
        *err = "cannot read " + path;
        return nullptr;
    }
    // The decoder takes the length as int32_t, so 2147483647 bytes is the most that fits; one byte
    // more would turn negative in the casts below.
    if (bytes.size() > 0x7FFFFFFF) {
        *err = path + ": too large";
        return nullptr;
    }
    IDecodeCG2* d = decodecg::GetDecoder();
    *format = d->GetFormat(bytes.data(), int32_t(bytes.size()));
    ICGSurface* s = d->Decode(bytes.data(), int32_t(bytes.size()));
    if (!s) *err = path + ": not decoded (format " + FormatName(*format) + ")";
    return s;
}

// Images with colour become RGBA (alpha 255 where the image has none); an
// alpha-only image (a mask) becomes an 8-bit grey image of its alpha.
bool WritePNG(ISurface* s, const std::string& path) {
    // The surface gives four bytes per pixel in the order blue, green, red, alpha. A pixel of 10,
    // 20, 30, 40 is written as 30, 20, 10, 40, or with 255 last when there is no alpha plane; a
    // mask keeps just the 40.
    const int w = s->GetWidth(), h = s->GetHeight();
    const bool mask = !s->HasPixel() && s->HasAMap(), alpha = s->HasAMap();
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(w);
    img.height = png_uint_32(h);
    img.format = mask ? PNG_FORMAT_GRAY : PNG_FORMAT_RGBA;
    const size_t channels = mask ? 1 : 4;
    // The cast comes first so that the whole product is computed in size_t rather than int.
    std::vector<uint8_t> rows(size_t(w) * h * channels);
    for (int y = 0; y < h; ++y) {
        const uint8_t* p = s->GetPixelAddress(0, y);
        uint8_t* o = &rows[size_t(y) * w * channels];
        for (int x = 0; x < w; ++x, p += 4) {
            if (mask) {
                *o++ = p[3];
            } else {
                *o++ = p[2];
                *o++ = p[1];
                *o++ = p[0];
                *o++ = alpha ? p[3] : 255;
            }
        }
    }
    png_alloc_size_t size = 0;
    // With a null buffer libpng only works out the size needed; the second call fills the buffer
    // and sets size to the bytes really written. A row stride of 0 means tightly packed rows,
    // which is how rows was filled.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, rows.data(), 0, nullptr)) return false;
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, rows.data(), 0, nullptr)) return false;
    return WriteFile(path, out.data(), size);
}

// Indexes its arguments unchecked, as the other commands do, because main has already compared
// their number with the table.
int CmdDecode(const std::vector<std::string>& a) {
    Components c;
    int format;
    std::string err;
    ICGSurface* s = DecodeFile(a[0], &format, &err);
    if (!s) return Fail(err);
    const bool ok = WritePNG(s, a[1]);
    s->Release();
    return ok ? 0 : Fail("cannot write " + a[1]);
}

int CmdInfo(const std::vector<std::string>& a) {
    Components c;
    int format;
    std::string err;
    ICGSurface* s = DecodeFile(a[0], &format, &err);
    std::printf("format: %s\n", FormatName(format));
    if (!s) return Fail(err);
    // Colour and alpha are reported separately: "no" and "yes" together mark the mask that
    // WritePNG would turn into a grey image.
    std::printf("size: %d x %d\noffset: %d, %d\ncolour: %s\nalpha: %s\n", s->GetWidth(), s->GetHeight(),
                s->GetOffsetX(), s->GetOffsetY(), s->HasPixel() ? "yes" : "no", s->HasAMap() ? "yes" : "no");
    s->Release();
    return 0;
}

// A PNG file as QNT bytes (alpha kept when the PNG has it); false with err set.
bool PngToQnt(const std::string& path, std::vector<uint8_t>* file, std::string* err) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, &bytes)) {
        *err = "cannot read " + path;
        return false;
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    // Reads the header only. The pixels are taken from bytes in png_image_finish_read, so that
    // vector must stay alive and unchanged until then.
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
        *err = path + ": not a PNG (" + img.message + ")";
        return false;
    }
    // Must be read before the next line, which replaces the file's own format with one that always
    // has the alpha flag.
    const bool alpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // BGRA is the byte order of the surface, so libpng can write straight into it.
    img.format = PNG_FORMAT_BGRA;
    ISurfaceFactory* f = surfacefactory::GetInterface(IID_SurfaceFactoryShared);
    const int w = int(img.width), h = int(img.height);
    // Checked on the header's numbers, before any memory is taken for the pixels.
    if (!decodecg::ImageSizeAcceptable(w, h)) {
        // Leaving between the begin and finish calls means freeing libpng's state by hand;
        // png_image_finish_read frees it itself, whether it succeeds or fails.
        png_image_free(&img);
        *err = path + ": image too large";
        return false;
    }
    // The kind of surface carries the alpha choice. Without alpha, libpng still writes four bytes
    // per pixel, the fourth being 255.
    ISurface* s = alpha ? f->Create(w, h, 32) : f->CreatePixelOnly(w, h, 32);
    if (!s) {
        png_image_free(&img);
        *err = "out of memory";
        return false;
    }
    // The surface's pitch is passed as the row stride, so rows land correctly even if they are
    // padded.
    if (!png_image_finish_read(&img, nullptr, s->GetPixelAddress(0, 0), s->GetPitch(), nullptr)) {
        s->Release();
        *err = path + ": " + img.message;
        return false;
    }
    const bool ok = encodecg::EncodeQNT(s, file);
    s->Release();
    if (!ok) *err = "cannot encode " + path;
    return ok;
}

int CmdEncodeQNT(const std::vector<std::string>& a) {
    Components c;
    std::vector<uint8_t> file;
    std::string err;
    if (!PngToQnt(a[0], &file, &err)) return Fail(err);
    return WriteFile(a[1], file.data(), file.size()) ? 0 : Fail("cannot write " + a[1]);
}

// Packs PNG files as QNT entries numbered from 1, each named by its file name without folder.
int CmdPackZfa(const std::vector<std::string>& a) {
    Components c;
    std::vector<fixtures::ZfaRecord> records;
    // Element 0 is the output archive, so the index of each input is also its entry number:
    // OUT.zfa x/a.png b.png gives 1 "a.png" and 2 "b.png". The names keep .png although the data
    // is QNT. The first PNG that fails ends the command before anything is written.
    for (size_t i = 1; i < a.size(); ++i) {
        fixtures::ZfaRecord r;
        std::string err;
        if (!PngToQnt(a[i], &r.data, &err)) return Fail(err);
        size_t slash = a[i].find_last_of('/');
        r.name = platform::Utf8ToCp932Name(slash == std::string::npos ? a[i] : a[i].substr(slash + 1));
        r.number = int32_t(i);
        records.push_back(std::move(r));
    }
    std::vector<uint8_t> zfa = fixtures::WriteZFA(records);
    return WriteFile(a[0], zfa.data(), zfa.size()) ? 0 : Fail("cannot write " + a[0]);
}

// An archive opened from a native path; null (with the message set) when it does not open.
zfaloader::CZFALoader* OpenArchive(const std::string& nativePath, std::string* err) {
    // The caller releases the loader once it is returned; on a failed open it is released here.
    auto* z = static_cast<zfaloader::CZFALoader*>(zfaloader::CreateInterface(IID_ZFALoader));
    if (!z) {
        *err = "out of memory";
        return nullptr;
    }
    if (!z->Open(platform::ToProgramPath(nativePath).c_str())) {
        z->Release();
        *err = nativePath + ": not a readable ZFA archive";
        return nullptr;
    }
    return z;
}

// One line per entry in the archive's order: number, size, offset, stored name (UTF-8).
int CmdList(const std::vector<std::string>& a) {
    // Needs no Components, since it reads the entry table and decodes no image.
    std::string err;
    zfaloader::CZFALoader* z = OpenArchive(a[0], &err);
    if (!z) return Fail(err);
    std::printf("rebuilt: %s\nentries: %d\n", z->IsRebuilt() ? "yes" : "no", z->GetCount());
    for (int32_t i = 0; i < z->GetCount(); ++i) {
        const ZFAEntry* e = z->EntryAt(i);
        std::printf("%d\t%u\t%llu\t%s\n", e->number, e->size, static_cast<unsigned long long>(e->offset),
                    platform::Cp932ToUtf8(e->name).c_str());
    }
    z->Release();
    return 0;
}

// As the CG manager looks an entry up: by name, else by the name read as a number.
int CmdExtract(const std::vector<std::string>& a) {
    Components c;
    std::string err;
    zfaloader::CZFALoader* z = OpenArchive(a[0], &err);
    if (!z) return Fail(err);
    // Entry names are stored in CP932, so the UTF-8 argument is converted before the lookup.
    const std::string name = platform::Utf8ToCp932(a[1]);
    int32_t number = 0;
    const bool byName = z->ExistByName(name.c_str());
    // A name match wins: "12" first means an entry called "12", and only without one the entry
    // numbered 12.
    const bool byNumber = !byName && base::ParseDecimal(name.c_str(), &number) && z->ExistByNumber(number);
    IMemory* m = byName ? z->LoadByName(name.c_str()) : byNumber ? z->LoadByNumber(number) : nullptr;
    // Kept apart from m so that an entry which exists but fails to load gets a different message
    // from one that is absent.
    const bool found = byName || byNumber;
    // The entry's memory is used after this, so it has to outlive the loader.
    z->Release();
    if (!m) return Fail(found ? a[1] + ": entry cannot be read" : a[1] + ": no such entry");
    ICGSurface* s = decodecg::GetDecoder()->Decode(m->GetBuffer(), m->GetSize());
    const int format = decodecg::GetDecoder()->GetFormat(m->GetBuffer(), m->GetSize());
    // Both the decoding and the format lookup read this buffer, so it is released after the two of
    // them.
    m->Release();
    if (!s) return Fail(a[1] + ": not decoded (format " + FormatName(format) + ")");
    const bool ok = WritePNG(s, a[2]);
    s->Release();
    return ok ? 0 : Fail("cannot write " + a[2]);
}

// Marks a command with an open-ended argument list; no real argument count reaches this value.
constexpr size_t kAtLeastTwo = SIZE_MAX;

// One row of the command table; argc counts the arguments after the command name.
struct Command {
    const char* name;
    const char* args;
    size_t argc;
    int (*run)(const std::vector<std::string>&);
    const char* help;
};

// Both the dispatch in main and the usage text walk this table, so a new command needs just its
// function and a row here.
const Command kCommands[] = {
    {"decode", "IN OUT.png", 2, CmdDecode, "decode any image the system reads to PNG (a mask becomes grey)"},
    {"encode-qnt", "IN.png OUT.qnt", 2, CmdEncodeQNT, "encode a PNG as QNT (alpha kept when the PNG has it)"},
    {"info", "IN", 1, CmdInfo, "print the detected format, size, display offset and planes"},
    {"list", "ARCHIVE.zfa", 1, CmdList, "list a packed archive: number, size, offset and name per entry"},
    {"extract", "ARCHIVE.zfa NAME-OR-NUMBER OUT.png", 3, CmdExtract, "decode one archive entry to PNG"},
    {"pack-zfa", "OUT.zfa IN.png...", kAtLeastTwo, CmdPackZfa, "pack PNG files as QNT entries numbered from 1"},
};

// Returns 2 for a wrong command line, where Fail returns 1 for a command that ran and failed.
int Usage() {
    std::fprintf(stderr, "usage:\n");
    for (const Command& c : kCommands) std::fprintf(stderr, "  cgtool %s %s\n      %s\n", c.name, c.args, c.help);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    for (const Command& c : kCommands) {
        if (std::strcmp(argv[1], c.name) != 0) continue;
        size_t n = size_t(argc - 2);
        // "decode a.qnt" has n = 1 against 2 and gets the usage text, as does "pack-zfa out.zfa"
        // with no input.
        if (c.argc == kAtLeastTwo ? n < 2 : n != c.argc) return Usage();
        // The vector starts after the command name, so a[0] is the command's first argument.
        return c.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    return Usage();
}

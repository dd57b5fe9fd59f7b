// PNG through libpng, from memory: 8-bit grey and palette images as masks,
// RGB at 8 or 16 bits, RGBA at 8 bits; interlaced files too.
#include <png.h>

#include <cstdlib>
#include <cstring>

#include "resources/decodecg/image_util.h"

namespace decodecg {

namespace {

// libpng reports errors by jumping back to the setjmp in ReadRows. Everything
// between holds plain data only (the job, reached through a pointer), so the
// jump skips no destructor; the buffers are freed by hand.
struct PngJob {
    const uint8_t* data;
    size_t size;
    size_t pos;
    png_structp png;
    png_infop info;
    png_infop end;
    png_uint_32 width, height;
    int depth, colorType;
    size_t rowBytes;
    uint8_t* pixels;  // rowBytes x height, malloc'ed
    png_bytep* rows;
};

[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}  // 1.6 warns about colour profiles and the like

void ReadFromMemory(png_structp png, png_bytep dst, png_size_t n) {
    PngJob* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (n > job->size - job->pos) png_error(png, "read past the end of the data");
    std::memcpy(dst, job->data + job->pos, n);
    job->pos += n;
}

bool Accepted(int colorType, int depth) {
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
    case PNG_COLOR_TYPE_RGB_ALPHA: return depth == 8;
    case PNG_COLOR_TYPE_RGB: return depth == 8 || depth == 16;
    default: return false;
    }
}

void FreeJob(PngJob* job) {
    png_destroy_read_struct(&job->png, &job->info, &job->end);
    std::free(job->rows);
    job->rows = nullptr;
}

// Reads the whole image as rows, blue before red; the only transform asked for.
bool ReadRows(PngJob* job) {
    job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!job->png) return false;
    if (setjmp(png_jmpbuf(job->png))) {
        FreeJob(job);
        std::free(job->pixels);
        job->pixels = nullptr;
        return false;
    }
    job->info = png_create_info_struct(job->png);
    job->end = png_create_info_struct(job->png);
    if (!job->info || !job->end) png_error(job->png, "out of memory");
    png_set_user_limits(job->png, png_uint_32(kMaxImageDimension), png_uint_32(kMaxImageDimension));
    png_set_read_fn(job->png, job, ReadFromMemory);
    png_read_info(job->png, job->info);
    int interlace = 0;
    png_get_IHDR(job->png, job->info, &job->width, &job->height, &job->depth, &job->colorType, &interlace,
                 nullptr, nullptr);
    if (!Accepted(job->colorType, job->depth) || !ImageSizeAcceptable(job->width, job->height))
        png_error(job->png, "not an image we read");
    png_set_bgr(job->png);
    png_set_interlace_handling(job->png);
    png_read_update_info(job->png, job->info);
    job->rowBytes = png_get_rowbytes(job->png, job->info);
    // At most 8 bytes per pixel under the size cap: the product fits.
    job->pixels = static_cast<uint8_t*>(std::malloc(job->rowBytes * job->height));
    job->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * job->height));
    if (!job->pixels || !job->rows) png_error(job->png, "out of memory");
    for (png_uint_32 y = 0; y < job->height; ++y) job->rows[y] = job->pixels + y * job->rowBytes;
    png_read_image(job->png, job->rows);
    png_read_end(job->png, job->end);
    FreeJob(job);
    return true;
}

}  // namespace

bool ReadPNG(const uint8_t* data, size_t size, CCGSurface* out) {
    PngJob job;
    std::memset(&job, 0, sizeof job);
    job.data = data;
    job.size = size;
    if (!ReadRows(&job)) return false;
    const int64_t w = job.width, h = job.height;
    const bool mask = job.colorType == PNG_COLOR_TYPE_GRAY || job.colorType == PNG_COLOR_TYPE_PALETTE;
    const SurfaceKind kind = mask ? SurfaceKind::AlphaOnly
                             : job.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? SurfaceKind::ColorAndAlpha
                                                                         : SurfaceKind::ColorOnly;
    ISurface* s = MakeSurface(kind, w, h);
    if (!s) {
        std::free(job.pixels);
        return false;
    }
    out->SetSurface(s);
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t* src = job.pixels + y * job.rowBytes;
        uint8_t* dst = s->GetPixelAddress(0, int(y));
        for (int64_t x = 0; x < w; ++x, dst += 4) {
            if (mask) {
                // A palette index is the alpha as it stands, not looked up.
                dst[0] = dst[1] = dst[2] = 255;
                dst[3] = src[x];
            } else if (job.colorType == PNG_COLOR_TYPE_RGB_ALPHA) {
                std::memcpy(dst, src + x * 4, 4);
            } else if (job.depth == 16) {
                // Samples are big-endian: the first byte of each is the high one.
                const uint8_t* p = src + x * 6;
                dst[0] = p[0];
                dst[1] = p[2];
                dst[2] = p[4];
                dst[3] = 255;
            } else {
                const uint8_t* p = src + x * 3;
                dst[0] = p[0];
                dst[1] = p[1];
                dst[2] = p[2];
                dst[3] = 255;
            }
        }
    }
    std::free(job.pixels);
    out->SetOffset(0, 0);
    return true;
}

}  // namespace decodecg

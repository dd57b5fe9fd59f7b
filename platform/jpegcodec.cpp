#include "platform/jpegcodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <jpeglib.h>
// After jpeglib.h: the message codes.
#include <jerror.h>

#include "platform/fileio.h"

namespace platform {

namespace {

// libjpeg reports a fatal error through error_exit, which must not return.
// It jumps back to the set-up function below. Every function between the
// setjmp and libjpeg holds only plain data (the jobs below, reached through a
// pointer), so the jump skips no destructor; buffers are freed by hand.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void OutputMessage(j_common_ptr) {}  // nothing goes to stderr

// Data that ends early decodes as grey with a mere warning; for us the image
// is then incomplete and the decode fails. Other warnings (stray bytes
// between markers and the like) leave the picture whole and are let pass.
void EmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) ErrorExit(cinfo);
    cinfo->err->num_warnings++;
}

void InstallErrorManager(j_common_ptr cinfo, ErrorManager* err) {
    cinfo->err = jpeg_std_error(&err->pub);
    err->pub.error_exit = ErrorExit;
    err->pub.output_message = OutputMessage;
    err->pub.emit_message = EmitMessage;
}

// A progressive file may hold any number of scans, each a pass over the whole
// image: a few kilobytes could keep the decoder busy for minutes.
constexpr int kMaxScans = 1000;

void CheckScans(j_common_ptr cinfo) {
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        ErrorExit(cinfo);
}

bool ColorSpaceDecodable(J_COLOR_SPACE cs) {
    return cs == JCS_GRAYSCALE || cs == JCS_YCbCr || cs == JCS_RGB;
}

struct DecodeJob {
    const uint8_t* data;
    size_t size;
    bool sizeOnly;
    // In: the expected size and the rows (decode); out: the size (size only).
    int width, height;
    uint8_t* rows;
    size_t stride;
    ErrorManager err;
    jpeg_progress_mgr progress;
    jpeg_decompress_struct cinfo;
};

bool RunDecode(DecodeJob* job) {
    if (job->size == 0 || job->size > std::numeric_limits<unsigned long>::max()) return false;
    jpeg_decompress_struct* cinfo = &job->cinfo;
    InstallErrorManager(reinterpret_cast<j_common_ptr>(cinfo), &job->err);
    if (setjmp(job->err.jump)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_create_decompress(cinfo);
    job->progress.progress_monitor = CheckScans;
    cinfo->progress = &job->progress;
    jpeg_mem_src(cinfo, job->data, static_cast<unsigned long>(job->size));
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK || !ColorSpaceDecodable(cinfo->jpeg_color_space) ||
        cinfo->image_width == 0 || cinfo->image_height == 0 ||
        cinfo->image_width > unsigned(std::numeric_limits<int>::max()) ||
        cinfo->image_height > unsigned(std::numeric_limits<int>::max())) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    if (job->sizeOnly) {
        job->width = int(cinfo->image_width);
        job->height = int(cinfo->image_height);
        jpeg_destroy_decompress(cinfo);
        return true;
    }
    if (cinfo->image_width != unsigned(job->width) || cinfo->image_height != unsigned(job->height) ||
        job->stride < size_t(job->width) * 3) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    cinfo->out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_width != cinfo->image_width || cinfo->output_height != cinfo->image_height ||
        cinfo->output_components != 3) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = job->rows + size_t(cinfo->output_scanline) * job->stride;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return true;
}

// The encoder's output grows in a buffer of our own, so that a failure half
// way can free it (libjpeg's memory destination loses track of it then).
struct OutputBuffer {
    jpeg_destination_mgr pub;
    uint8_t* bytes;
    size_t capacity;
};

constexpr size_t kFirstOutputBlock = 64 * 1024;

void InitDestination(j_compress_ptr cinfo) {
    OutputBuffer* out = reinterpret_cast<OutputBuffer*>(cinfo->dest);
    out->pub.next_output_byte = out->bytes;
    out->pub.free_in_buffer = out->capacity;
}

boolean GrowDestination(j_compress_ptr cinfo) {
    OutputBuffer* out = reinterpret_cast<OutputBuffer*>(cinfo->dest);
    // libjpeg calls this only when the buffer is full.
    const size_t used = out->capacity;
    uint8_t* grown = static_cast<uint8_t*>(std::realloc(out->bytes, out->capacity * 2));
    if (!grown) ErrorExit(reinterpret_cast<j_common_ptr>(cinfo));
    out->bytes = grown;
    out->capacity *= 2;
    out->pub.next_output_byte = grown + used;
    out->pub.free_in_buffer = out->capacity - used;
    return TRUE;
}

void TermDestination(j_compress_ptr) {}

struct EncodeJob {
    const uint8_t* rows;
    int width, height;
    size_t stride;
    int quality;
    OutputBuffer out;  // bytes owned by the job's caller afterwards
    size_t length;
    ErrorManager err;
    jpeg_compress_struct cinfo;
};

bool RunEncode(EncodeJob* job) {
    job->out.bytes = static_cast<uint8_t*>(std::malloc(kFirstOutputBlock));
    if (!job->out.bytes) return false;
    job->out.capacity = kFirstOutputBlock;
    job->out.pub.init_destination = InitDestination;
    job->out.pub.empty_output_buffer = GrowDestination;
    job->out.pub.term_destination = TermDestination;
    jpeg_compress_struct* cinfo = &job->cinfo;
    InstallErrorManager(reinterpret_cast<j_common_ptr>(cinfo), &job->err);
    if (setjmp(job->err.jump)) {
        jpeg_destroy_compress(cinfo);
        std::free(job->out.bytes);
        job->out.bytes = nullptr;
        return false;
    }
    jpeg_create_compress(cinfo);
    cinfo->dest = &job->out.pub;
    cinfo->image_width = JDIMENSION(job->width);
    cinfo->image_height = JDIMENSION(job->height);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(cinfo);  // YCbCr output with a JFIF header
    jpeg_set_quality(cinfo, job->quality, TRUE);
    cinfo->comp_info[0].h_samp_factor = 2;
    cinfo->comp_info[0].v_samp_factor = 1;
    for (int c = 1; c < 3; ++c) cinfo->comp_info[c].h_samp_factor = cinfo->comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        // libjpeg takes non-const rows but only reads them.
        JSAMPROW row = const_cast<uint8_t*>(job->rows + size_t(cinfo->next_scanline) * job->stride);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    job->length = job->out.capacity - job->out.pub.free_in_buffer;
    jpeg_destroy_compress(cinfo);
    return true;
}

}  // namespace

bool ReadJpegSize(const void* data, size_t size, int* width, int* height) {
    if (!data) return false;
    DecodeJob job;
    std::memset(&job, 0, sizeof job);
    job.data = static_cast<const uint8_t*>(data);
    job.size = size;
    job.sizeOnly = true;
    if (!RunDecode(&job)) return false;
    *width = job.width;
    *height = job.height;
    return true;
}

bool DecodeJpegBGR(const void* data, size_t size, int width, int height, uint8_t* rows, size_t stride) {
    if (!data || !rows || width <= 0 || height <= 0) return false;
    DecodeJob job;
    std::memset(&job, 0, sizeof job);
    job.data = static_cast<const uint8_t*>(data);
    job.size = size;
    job.width = width;
    job.height = height;
    job.rows = rows;
    job.stride = stride;
    return RunDecode(&job);
}

bool EncodeJpegBGR(const uint8_t* rows, int width, int height, size_t stride, int quality,
                   std::vector<uint8_t>* out) {
    // JPEG frames hold 16-bit sizes.
    if (!rows || !out || width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION ||
        stride < size_t(width) * 3 || quality < 1 || quality > 100)
        return false;
    EncodeJob job;
    std::memset(&job, 0, sizeof job);
    job.rows = rows;
    job.width = width;
    job.height = height;
    job.stride = stride;
    job.quality = quality;
    if (!RunEncode(&job)) return false;
    bool ok = true;
    try {
        out->assign(job.out.bytes, job.out.bytes + job.length);
    } catch (...) {
        ok = false;
    }
    std::free(job.out.bytes);
    return ok;
}

bool WriteJpegFile(std::string_view path, const uint8_t* rows, int width, int height, size_t stride,
                   int quality) {
    std::vector<uint8_t> bytes;
    return EncodeJpegBGR(rows, width, height, stride, quality, &bytes) &&
           WriteFileAtomic(path, bytes.data(), bytes.size());
}

}  // namespace platform

#include "image_host.h"

#include <cstdarg>
#include <cstdio>

namespace orvanevm {

namespace {
ImageErrorSink& Sink() {
    static ImageErrorSink sink;
    return sink;
}
}  // namespace

void SetImageErrorSink(ImageErrorSink sink) { Sink() = std::move(sink); }

bool ShowImageError(const char* format, ...) {
    char buf[16384];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    if (Sink()) Sink()(buf);
    else std::fprintf(stderr, "%s\n", buf);
    return false;
}

FileReadResult ReadImageFile(const std::string& name, std::vector<uint8_t>* out, uint64_t* size, size_t limit) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return FileReadResult::CannotOpen;
    FileReadResult r = FileReadResult::Failed;
    long len = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) len = std::ftell(f);
    if (len >= 0 && std::fseek(f, 0, SEEK_SET) == 0) {
        if (size) *size = uint64_t(len);
        size_t n = size_t(len) < limit ? size_t(len) : limit;
        out->resize(n);
        if (n == 0 || std::fread(out->data(), 1, n, f) == n) r = FileReadResult::Ok;
    }
    std::fclose(f);
    return r;
}

}  // namespace orvanevm

#include "vm/image/image_host.h"

#include <cstdarg>
#include <cstdio>

#include "base/fileutil.h"
#include "base/usernotice.h"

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
    else base::ShowErrorText(buf);
    return false;
}

FileReadResult ReadImageFile(const std::string& name, std::vector<uint8_t>* out, uint64_t* size, size_t limit) {
    base::CFileReader r;
    if (!r.Open(name)) return FileReadResult::CannotOpen;
    if (size) *size = r.GetSize();
    size_t n = r.GetSize() < limit ? r.GetSize() : limit;
    try {
        out->assign(n, 0);
    } catch (const std::bad_alloc&) {
        out->clear();
        return FileReadResult::Failed;
    }
    bool ok = n == 0 || r.Read(out->data(), uint32_t(n));
    return r.Close() && ok ? FileReadResult::Ok : FileReadResult::Failed;
}

}  // namespace orvanevm

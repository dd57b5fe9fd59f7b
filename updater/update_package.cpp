/*
 * Decodes an update description from a file or from memory. The fields carry no tags or offsets,
 * so the order of the reads is the format itself. One cursor passes through the bytes, and the
 * first read that fails ends the parse.
 */
#include "updater/update_package.h"

#include "platform/fileio.h"

namespace updater {
namespace {

// Every read fails when the bytes it needs lie beyond the end.
class Reader {
public:
    // Holds a reference, so the bytes must outlive the reader.
    explicit Reader(const std::vector<uint8_t>& b) : b_(b) {}
    bool String(std::string* out) {
        for (size_t i = pos_; i < b_.size(); ++i)
            if (b_[i] == 0) {
                out->assign(reinterpret_cast<const char*>(b_.data()) + pos_, i - pos_);
                pos_ = i + 1;
                return true;
            }
        return false;
    }
    bool U32(uint32_t* out) {
        // pos_ never passes the size, so the subtraction cannot wrap. The lowest byte comes first:
        // 01 02 00 00 gives 0x0201 = 513.
        if (b_.size() - pos_ < 4) return false;
        *out = uint32_t(b_[pos_]) | uint32_t(b_[pos_ + 1]) << 8 | uint32_t(b_[pos_ + 2]) << 16 |
               uint32_t(b_[pos_ + 3]) << 24;
        pos_ += 4;
        return true;
    }

private:
    const std::vector<uint8_t>& b_;
    size_t pos_ = 0;
};

bool Strings(Reader& r, std::vector<std::string>* out) {
    uint32_t n = 0;
    if (!r.U32(&n)) return false;
    // Appended one at a time: a count larger than the file ends at its end.
    for (uint32_t i = 0; i < n; ++i) {
        std::string s;
        if (!r.String(&s)) return false;
        out->push_back(std::move(s));
    }
    return true;
}

}  // namespace

bool ParseUpdatePackage(const std::vector<uint8_t>& bytes, UpdatePackage* p) {
    *p = UpdatePackage{};
    Reader r(bytes);
    std::string magic;
    uint32_t version = 0;
    // The text runs to its zero, so a longer word that merely begins with IFO is refused.
    if (!r.String(&magic) || magic != "IFO") return false;
    if (!r.U32(&version) || version != 1) return false;
    if (!Strings(r, &p->acceptedVersions)) return false;
    if (!r.String(&p->newVersion) || !r.String(&p->confirmationText)) return false;
    if (!Strings(r, &p->installationKeys)) return false;
    if (!r.String(&p->mutexName)) return false;
    uint32_t n = 0;
    if (!r.U32(&n)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        UpdateFileEntry e;
        if (!r.String(&e.path) || !r.U32(&e.size) || !r.U32(&e.crc)) return false;
        // Appended only when all three fields were read; a failed parse leaves no half-filled
        // entry.
        p->entries.push_back(std::move(e));
    }
    return true;  // bytes after the last entry are not read
}

bool ReadUpdatePackage(std::string_view path, UpdatePackage* p) {
    *p = UpdatePackage{};
    platform::InputFile f;
    // Tested before the buffer is allocated, so the file's size cannot demand more than 64 MiB.
    if (!f.Open(path) || f.Size() > kMaxPackageFileSize) return false;
    std::vector<uint8_t> bytes(size_t(f.Size()));
    size_t got = 0;
    // A short read counts as a failure, or the zeros left in the buffer would be parsed as data.
    if (!f.Read(bytes.data(), bytes.size(), &got) || got != bytes.size()) return false;
    f.Close();
    return ParseUpdatePackage(bytes, p);
}

}  // namespace updater

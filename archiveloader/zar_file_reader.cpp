/*
 * Tracks a logical offset apart from the file's own: Seek just records the target, and Read moves
 * the file when the two differ. Seek refuses offsets beyond the end, which keeps Size() - pos_
 * from wrapping around in Read.
 */
#include "archiveloader/zar_file_reader.h"
#include "include/bytereader.h"

namespace zarloader {

bool CanOpenForReading(const std::string& path) {
    platform::InputFile f;
    return f.Open(path);
}

bool FileReader::Open(const std::string& path) {
    Close();
    if (!file_.Open(path)) return false;
    pos_ = 0;
    placed_ = true;
    return true;
}

bool FileReader::Seek(uint64_t offset) {
    if (!file_.IsOpen() || offset > file_.Size()) return false;
    if (offset != pos_) placed_ = false;
    pos_ = offset;
    return true;
}

bool FileReader::Read(void* dst, uint64_t n) {
    if (!file_.IsOpen() || n > Size() - pos_) return false;
    if (n == 0) return true;
    if (!placed_ && !file_.Seek(pos_)) return false;
    // Cleared before the read: if it fails or comes up short, the file's own offset is unknown,
    // and the next Read seeks back to pos_.
    placed_ = false;
    size_t got = 0;
    if (!file_.Read(dst, size_t(n), &got) || got != n) return false;
    pos_ += n;
    placed_ = true;
    return true;
}

bool FileReader::ReadU32(uint32_t& value) {
    uint8_t b[4];
    if (!Read(b, 4)) return false;
    value = LoadLE32(b);
    return true;
}

bool FileReader::ReadI32(int32_t& value) {
    uint32_t u;
    if (!ReadU32(u)) return false;
    value = int32_t(u);
    return true;
}

bool FileReader::Close() {
    pos_ = 0;
    placed_ = false;
    return file_.Close();
}

}  // namespace zarloader

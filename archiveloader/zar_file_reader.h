#pragma once
// Files as the archive reader needs them: opened by program path (Shift-JIS,
// '\' separators, mapped by the platform layer) and read with every read
// checked against the file's size.
#include <cstdint>
#include <string>

#include "platform/fileio.h"

namespace zarloader {

// Whether an existing regular file at path can be opened for reading; nothing stays open.
bool CanOpenForReading(const std::string& path);

class FileReader {
public:
    // Opens an existing file, closing one still open; position 0.
    bool Open(const std::string& path);
    bool IsOpen() const { return file_.IsOpen(); }
    uint64_t Size() const { return file_.Size(); }
    uint64_t Position() const { return pos_; }
    uint64_t Remaining() const { return Size() - pos_; }
    // Moves to an offset inside the file (the end included).
    bool Seek(uint64_t offset);
    // Exactly n bytes at the position; false when fewer remain or arrive.
    bool Read(void* dst, uint64_t n);
    bool ReadU32(uint32_t& value);
    bool ReadI32(int32_t& value);
    // True when closed or already closed.
    bool Close();

private:
    platform::InputFile file_;
    uint64_t pos_ = 0;
    bool placed_ = false;  // whether the file's own offset equals pos_
};

}  // namespace zarloader

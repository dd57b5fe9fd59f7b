#pragma once
// The library's only contact with the operating system's files. Paths arrive
// in the program's form (Shift-JIS, '\' separators) and are mapped here.
#include <cstdint>
#include <string>

namespace zarloader {

// Maps a program path to the name the operating system knows: '\' becomes
// '/' except as the second byte of a two-byte character, and the Shift-JIS
// bytes become UTF-8 (a character that does not convert becomes U+FFFD).
// Drive letters and UNC prefixes have no meaning here and are refused.
bool NativePath(const std::string& path, std::string& native);

// Opens an existing regular file for reading, matching each path component
// exactly first and then ignoring ASCII case. -1 when it cannot be opened.
int OpenFileForReading(const std::string& path);

// Whether OpenFileForReading would succeed; nothing stays open.
bool CanOpenForReading(const std::string& path);

// Reads an open file with every read checked against the file's size.
class FileReader {
public:
    FileReader() = default;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    ~FileReader() { Close(); }

    // Opens an existing file, closing one still open; position 0.
    bool Open(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    uint64_t Size() const { return size_; }
    uint64_t Position() const { return pos_; }
    uint64_t Remaining() const { return size_ - pos_; }
    // Moves to an offset inside the file (the end included).
    bool Seek(uint64_t offset);
    // Exactly n bytes at the position; false when fewer remain or arrive.
    bool Read(void* dst, uint64_t n);
    bool ReadU32(uint32_t& value);
    bool ReadI32(int32_t& value);
    // True when closed or already closed.
    bool Close();

private:
    int fd_ = -1;
    uint64_t size_ = 0;
    uint64_t pos_ = 0;
};

}  // namespace zarloader

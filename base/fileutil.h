#pragma once
// Files by program path (CP932, '\' separators; see platform/pathmap.h for
// how they reach the disk). None of these shows a message: each answers
// false and leaves the message to its caller. Every write puts the file in
// place whole (temporary file, flush, rename), so a failure leaves the old file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fileio.h"
#include "include/imemory.h"

namespace base {

// A file open for reading with strict bounds: position counts the bytes read.
class CFileReader {
public:
    CFileReader() = default;
    CFileReader(const CFileReader&) = delete;
    CFileReader& operator=(const CFileReader&) = delete;

    bool Open(std::string_view path);  // files above 4 GiB are refused
    bool Close();
    bool IsOpen() const { return file_.IsOpen(); }
    uint32_t GetPosition() const { return position_; }
    uint32_t GetSize() const { return size_; }

    // False when closed, when position + n passes the size, or when fewer
    // bytes arrive; the position then stays where it was.
    bool Read(void* dst, uint32_t n);
    bool ReadInt(int32_t* out);
    // Bytes up to a zero byte (consumed); false when the size comes first.
    bool ReadString(std::string* out);
    // Exactly four bytes, as a text ending at the first zero among them.
    bool ReadTag(std::string* out);
    // False when closed or at or beyond the size (seeking to the very end fails).
    bool Seek(uint32_t offset);

private:
    bool Fill();

    platform::InputFile file_;
    uint32_t position_ = 0;
    uint32_t size_ = 0;
    // Read-ahead: bytes [position_, position_ + avail) of the file.
    std::vector<uint8_t> buf_;
    size_t bufPos_ = 0;
    size_t bufLen_ = 0;
};

// A file being written: it takes the old one's place at Close (or when the
// record is destroyed) only when every write succeeded.
class CFileWriter {
public:
    CFileWriter() = default;
    CFileWriter(const CFileWriter&) = delete;
    CFileWriter& operator=(const CFileWriter&) = delete;
    ~CFileWriter() { Close(); }

    bool Open(std::string_view path);
    bool Close();  // true when closed or already closed and the file is in place
    void Discard();  // closes without putting anything in place
    bool IsOpen() const { return file_.IsOpen(); }
    uint32_t GetPosition() const { return position_; }

    bool Write(const void* data, uint32_t n);
    bool WriteInt(int32_t v);  // little-endian
    bool WriteZero();
    bool WriteString(std::string_view text, bool terminate);

private:
    platform::OutputFile file_;
    uint32_t position_ = 0;
};

bool ReadFileToVector(std::string_view path, std::vector<uint8_t>* out);
bool WriteVectorToFile(const std::vector<uint8_t>& data, std::string_view path);
bool ReadFileToMemory(std::string_view path, IMemory* block);
bool WriteMemoryToFile(std::string_view path, IMemory* block);

// The program's own resources (the scaling shader, type "PSO" id 106, and
// such) are linked in as bytes and registered at start; Load copies one into
// a block, false when the block refuses its size (a missing one has size 0).
void RegisterResource(std::string_view type, int id, const void* data, size_t size);
bool LoadResourceToMemory(void* module, IMemory* block, std::string_view type = "PSO", int id = 106);

// Attribute tests. IsFileExist and IsDirectoryExist accept '*' and '?' in the
// last component: true when a matching entry of that kind exists.
bool IsFileExist(std::string_view path);
bool IsDirectoryExist(std::string_view path);
bool IsHiddenFile(std::string_view path);  // a dot name
bool IsSystemFile(std::string_view path);  // neither a regular file nor a folder
bool MakeDirectory(std::string_view path);  // one level
bool DeleteFileAt(std::string_view path);

// One search over a folder (pattern with '*' and '?' in its last component).
class CFileFinder {
public:
    bool FindFirst(std::string_view pattern, std::string* name);
    bool FindNext(std::string* name);
    bool Close();
    const platform::FolderEntry* Current() const { return index_ ? &entries_[index_ - 1] : nullptr; }

private:
    std::vector<platform::FolderEntry> entries_;
    size_t index_ = 0;
    bool open_ = false;
};

// Names of the files of a folder, without hidden and system entries, and of
// its folders (hidden ones included); each sorted by bytes.
void ListFilesInFolder(std::string_view folder, std::vector<std::string>* out);
void ListFoldersInFolder(std::string_view folder, std::vector<std::string>* out);

}  // namespace base

#pragma once
// Reads an archive's index through a buffer that is filled at least 4,096
// bytes at a time, so the byte-wise reads of names cost no system call each.
#include <cstdint>
#include <string>
#include <vector>

#include "archiveloader/zar_file_reader.h"

namespace zarloader {

class BufferedFileReader {
public:
    static constexpr uint64_t kMinFill = 4096;

    bool Open(const std::string& path);
    uint64_t Size() const { return size_; }
    // Exactly n bytes; fails at once when more are needed than remain.
    bool Read(void* dst, uint64_t n);
    bool ReadU32(uint32_t& value);
    bool ReadI32(int32_t& value);
    // The bytes up to the next zero byte, without it.
    bool ReadString(std::string& text);
    bool Close();
    // How many reads reached the file so far.
    int FillCount() const { return fills_; }

private:
    bool Fill(uint64_t n);

    FileReader file_;
    uint64_t position_ = 0;  // file offset of the next unbuffered byte
    uint64_t size_ = 0;
    std::vector<uint8_t> buffer_;
    uint64_t consumed_ = 0;
    int fills_ = 0;
};

}  // namespace zarloader

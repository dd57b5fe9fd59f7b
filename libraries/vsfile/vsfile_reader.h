#pragma once
// Reading a value file: "VSF", a zero byte, version 0, then tagged values
// (0 byte, 1 int, 2 float, 3 text and its zero byte) up to the end.
#include <cstdint>
#include <string>
#include <vector>

#include "include/bytereader.h"

namespace vsfile {

enum ValueTag : uint8_t { kTagByte = 0, kTagInt = 1, kTagFloat = 2, kTagText = 3 };

class CValueReader {
public:
    // Takes the whole file and checks its header; false leaves nothing to read.
    bool Open(std::vector<uint8_t> data);
    void Close();

    // Each takes one tag byte, also a wrong one; the payload of a wrong tag
    // stays unread, so the next read starts there.
    bool ReadByte(uint8_t* out);
    bool ReadInt(int32_t* out);
    bool ReadFloat(float* out);
    bool ReadString(std::string* out);

private:
    bool Tag(uint8_t want);

    std::vector<uint8_t> data_;
    ByteReader reader_;
    bool open_ = false;
};

}  // namespace vsfile

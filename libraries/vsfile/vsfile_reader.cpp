/*
 * Checks a value file's header and then hands out its values in file order, each read comparing a
 * tag byte first. Open has to succeed before a read can; reader_ points into data_, so the two are
 * replaced together.
 */
#include "libraries/vsfile/vsfile_reader.h"

#include <utility>

namespace vsfile {

bool CValueReader::Open(std::vector<uint8_t> data) {
    Close();
    data_ = std::move(data);
    reader_ = ByteReader(data_.data(), data_.size());
    std::string tag;
    int32_t version;
    if (!reader_.ReadString(&tag) || tag != "VSF" || !reader_.ReadInt(&version) || version != 0) {
        Close();
        return false;
    }
    open_ = true;
    return true;
}

void CValueReader::Close() {
    open_ = false;
    data_.clear();
    reader_ = ByteReader();
}

// While closed, the test of open_ comes first and no byte is taken.
bool CValueReader::Tag(uint8_t want) {
    uint8_t tag;
    return open_ && reader_.ReadByte(&tag) && tag == want;
}

bool CValueReader::ReadByte(uint8_t* out) { return Tag(kTagByte) && reader_.ReadByte(out); }
bool CValueReader::ReadInt(int32_t* out) { return Tag(kTagInt) && reader_.ReadInt(out); }
bool CValueReader::ReadFloat(float* out) { return Tag(kTagFloat) && reader_.ReadFloat(out); }
bool CValueReader::ReadString(std::string* out) { return Tag(kTagText) && reader_.ReadString(out); }

}  // namespace vsfile

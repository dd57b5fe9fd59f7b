#include "libraries/passregister/psr_file.h"

#include "include/bytereader.h"
#include "libraries/fileimage/file_image_maker.h"
#include "libraries/fileimage/packed_file.h"

namespace passregister {

bool ParsePsrBody(const std::vector<uint8_t>& body, PassSets* sets) {
    sets->numbers.clear();
    sets->texts.clear();
    if (body.empty()) return true;
    ByteReader r(body.data(), body.size());
    int32_t count;
    if (!r.ReadInt(&count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t v;
        if (!r.ReadInt(&v)) return false;
        sets->numbers.insert(v);
    }
    if (!r.ReadInt(&count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        std::string t;
        if (!r.ReadString(&t)) return false;
        sets->texts.insert(std::move(t));
    }
    return true;
}

std::vector<uint8_t> BuildPsrBody(const PassSets& sets) {
    fileimage::CFileImageMaker image;
    image.AppendInt32(int32_t(sets.numbers.size()));
    for (int32_t v : sets.numbers) image.AppendInt32(v);
    image.AppendInt32(int32_t(sets.texts.size()));
    for (const std::string& t : sets.texts) image.AppendString(t);
    return image.Bytes();
}

bool ParsePsrFile(const std::vector<uint8_t>& file, PassSets* sets) {
    std::vector<uint8_t> body;
    switch (fileimage::ReadPackedFile(file, "PSR", &body)) {
    case fileimage::PackedRead::NoBody: return true;
    case fileimage::PackedRead::Failed: return false;
    case fileimage::PackedRead::Body: break;
    }
    return ParsePsrBody(body, sets);
}

bool BuildPsrFile(const PassSets& sets, std::vector<uint8_t>* file) {
    return fileimage::BuildPackedFile("PSR", BuildPsrBody(sets), file);
}

}  // namespace passregister

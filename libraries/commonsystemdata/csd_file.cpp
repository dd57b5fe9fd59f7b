/*
 * Turns a map of typed properties into the bytes of a packed "CSD" file and back. Loading unpacks
 * the file first and then parses the body; saving builds the body first and then packs it. The
 * parser and the builder walk the same layout, so a change to a property type has to be made in
 * both. No state is kept between calls.
 */
#include "libraries/commonsystemdata/csd_file.h"

#include <cstring>

#include "include/bytereader.h"
#include "libraries/fileimage/file_image_maker.h"
#include "libraries/fileimage/packed_file.h"

namespace commonsystemdata {

bool ParseCsdBody(const std::vector<uint8_t>& body, PropertyMap* map) {
    map->clear();
    // A body of no bytes at all counts as an empty map, without even a count.
    if (body.empty()) return true;
    ByteReader r(body.data(), body.size());
    int32_t count;
    if (!r.ReadInt(&count)) return false;
    // A zero or negative count makes no pass and succeeds. A name that occurs twice keeps its
    // later value.
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        CProperty p;
        if (!r.ReadString(&name) || !r.ReadInt(&p.type)) return false;
        int32_t word;
        switch (p.type) {
        case CProperty::kInt:
            if (!r.ReadInt(&p.intValue)) return false;
            break;
        case CProperty::kFloat:
            if (!r.ReadFloat(&p.floatValue)) return false;
            break;
        case CProperty::kString:
            if (!r.ReadString(&p.stringValue)) return false;
            break;
        case CProperty::kBool:
            if (!r.ReadInt(&word)) return false;
            p.boolValue = word != 0;
            break;
        // The length of a value follows from its type, so after an unknown type, kNone included,
        // the next property could not be found.
        default:
            return false;
        }
        (*map)[name] = std::move(p);
    }
    return true;
}

std::vector<uint8_t> BuildCsdBody(const PropertyMap& map) {
    fileimage::CFileImageMaker image;
    image.AppendInt32(int32_t(map.size()));
    for (const auto& [name, p] : map) {
        image.AppendString(name);
        image.AppendInt32(p.type);
        switch (p.type) {
        case CProperty::kInt: image.AppendInt32(p.intValue); break;
        // The bit pattern is written, since converting the value would lose the fraction: 1.5f
        // goes out as 0x3FC00000.
        case CProperty::kFloat: {
            uint32_t bits;
            std::memcpy(&bits, &p.floatValue, 4);
            image.AppendInt32(bits);
            break;
        }
        case CProperty::kString: image.AppendString(p.stringValue); break;
        case CProperty::kBool: image.AppendInt32(int32_t(p.boolValue ? 1 : 0)); break;
        default: break;
        }
    }
    return image.Bytes();
}

CsdLoad ParseCsdFile(const std::vector<uint8_t>& file, PropertyMap* map) {
    std::vector<uint8_t> body;
    switch (fileimage::ReadPackedFile(file, "CSD", &body)) {
    // Returns ahead of ParseCsdBody, which would empty the map.
    case fileimage::PackedRead::NoBody: return CsdLoad::Unchanged;
    case fileimage::PackedRead::Failed: return CsdLoad::Failed;
    case fileimage::PackedRead::Body: break;
    }
    return ParseCsdBody(body, map) ? CsdLoad::Loaded : CsdLoad::Failed;
}

bool BuildCsdFile(const PropertyMap& map, std::vector<uint8_t>* file) {
    return fileimage::BuildPackedFile("CSD", BuildCsdBody(map), file);
}

}  // namespace commonsystemdata

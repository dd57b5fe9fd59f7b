// The script library "VSFile": one file of typed values at a time, written
// whole at Close and read back in the order written.
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/fileutil.h"
#include "include/istring.h"
#include "include/service_libraries.h"
#include "libraries/fileimage/file_image_maker.h"
#include "libraries/vsfile/vsfile_reader.h"

namespace vsfile {
namespace {

struct VSFileState {
    std::optional<fileimage::CFileImageMaker> writer;
    CValueReader reader;
    bool writing = false;
    bool reading = false;
    std::string fileName;
};

std::unique_ptr<VSFileState>& St() {
    static std::unique_ptr<VSFileState> s;
    return s;
}

const char* Text(IString* s) {
    const char* t = s ? s->Get() : nullptr;
    return t ? t : "";
}

bool Close() {
    VSFileState* s = St().get();
    if (!s) return false;
    // A failed write keeps the file open with its image, so nothing is lost.
    if (s->writing && s->writer && !base::WriteVectorToFile(s->writer->Bytes(), s->fileName)) return false;
    s->writing = s->reading = false;
    s->writer.reset();
    s->reader.Close();
    return true;
}

bool OpenForWrite(IString* name) {
    if (!Close()) return false;
    VSFileState* s = St().get();
    s->writer.emplace();
    s->writer->AppendText("VSF");
    s->writer->AppendByte(0);
    s->writer->AppendInt32(int32_t(0));
    s->fileName = Text(name);
    s->writing = true;
    return true;
}

bool OpenForRead(IString* name) {
    if (!Close()) return false;
    VSFileState* s = St().get();
    std::vector<uint8_t> data;
    if (!base::ReadFileToVector(Text(name), &data)) return false;
    if (data.empty()) return true;  // opens, but every read fails
    if (!s->reader.Open(std::move(data))) return false;
    s->fileName = Text(name);
    s->reading = true;
    return true;
}

fileimage::CFileImageMaker* Writer() {
    VSFileState* s = St().get();
    return s && s->writing && s->writer ? &*s->writer : nullptr;
}

bool WriteByte(int value) {
    auto* w = Writer();
    if (!w) return false;
    w->AppendByte(kTagByte);
    w->AppendByte(uint8_t(value));
    return true;
}

bool WriteInt(int value) {
    auto* w = Writer();
    if (!w) return false;
    w->AppendByte(kTagInt);
    w->AppendInt32(int32_t(value));
    return true;
}

bool WriteFloat(float value) {
    auto* w = Writer();
    if (!w) return false;
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    w->AppendByte(kTagFloat);
    w->AppendInt32(bits);
    return true;
}

bool WriteString(IString* text) {
    auto* w = Writer();
    if (!w) return false;
    w->AppendByte(kTagText);
    w->AppendString(Text(text));
    return true;
}

CValueReader* Reader() {
    VSFileState* s = St().get();
    return s && s->reading ? &s->reader : nullptr;
}

bool ReadByte(int* value) {
    uint8_t b;
    auto* r = Reader();
    if (!r || !r->ReadByte(&b)) return false;
    if (value) *value = b;
    return true;
}

bool ReadInt(int* value) {
    int32_t v;
    auto* r = Reader();
    if (!r || !r->ReadInt(&v)) return false;
    if (value) *value = v;
    return true;
}

bool ReadFloat(float* value) {
    float v;
    auto* r = Reader();
    if (!r || !r->ReadFloat(&v)) return false;
    if (value) *value = v;
    return true;
}

bool ReadString(native::StringRef text) {
    std::string v;
    auto* r = Reader();
    if (!r || !r->ReadString(&v)) return false;
    if (text.value) text.value->Set(v.c_str());
    return true;
}

const NativeFunction kFunctions[] = {
    MOORVALE_NATIVE(OpenForWrite), MOORVALE_NATIVE(OpenForRead), MOORVALE_NATIVE(Close),
    MOORVALE_NATIVE(WriteByte),    MOORVALE_NATIVE(WriteInt),    MOORVALE_NATIVE(WriteFloat),
    MOORVALE_NATIVE(WriteString),  MOORVALE_NATIVE(ReadByte),    MOORVALE_NATIVE(ReadInt),
    MOORVALE_NATIVE(ReadFloat),    MOORVALE_NATIVE(ReadString),
};

// Shutdown and restart write a file the script left open.
void DestroyComponent() {
    if (!St()) return;
    Close();
    St().reset();
}

bool CreateComponent(void*) {
    DestroyComponent();
    St() = std::make_unique<VSFileState>();
    return true;
}

}  // namespace
}  // namespace vsfile

const ComponentDescriptor kVSFileComponent{
    .name = "VSFile",
    .create = vsfile::CreateComponent,
    .release = vsfile::DestroyComponent,
};

const NativeLibrary kVSFileLibrary{"VSFile", vsfile::kFunctions, std::size(vsfile::kFunctions)};

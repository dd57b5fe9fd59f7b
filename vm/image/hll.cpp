#include "hll.h"

#include <cstdio>

#include "image_host.h"

namespace orvanevm {

namespace {
// Smallest encodings, to refuse counts that the bytes left cannot hold.
constexpr size_t kMinLibraryBytes = 1 + 4;
constexpr size_t kMinFunctionBytes = 1 + 4 + 4;
constexpr size_t kMinParameterBytes = 1 + 4;

bool CountFits(const ByteReader& r, int32_t count, size_t minBytes) {
    return count <= 0 || uint64_t(count) <= r.Remaining() / minBytes;
}

bool ReadHLLParameter(ByteReader* r, int32_t* type) {
    std::string dropped;
    return r->ReadString(&dropped) && r->ReadInt(type);
}

bool ReadHLLFunction(ByteReader* r, HLLFunctionInfo* f) {
    if (!r->ReadString(&f->name) || !r->ReadInt(&f->returnType) || !r->ReadInt(&f->paramCount)) return false;
    if (f->paramCount <= 0) return true;
    if (!CountFits(*r, f->paramCount, kMinParameterBytes)) return false;
    f->paramTypes.assign(size_t(f->paramCount), 0);
    for (int32_t& t : f->paramTypes)
        if (!ReadHLLParameter(r, &t)) return false;
    return true;
}

bool ReadHLLLibrary(ByteReader* r, HLLLibraryInfo* lib) {
    if (!r->ReadString(&lib->name) || !r->ReadInt(&lib->functionCount)) return false;
    if (lib->functionCount <= 0) return true;
    if (!CountFits(*r, lib->functionCount, kMinFunctionBytes)) return false;
    lib->functions.assign(size_t(lib->functionCount), HLLFunctionInfo{});
    for (auto& f : lib->functions)
        if (!ReadHLLFunction(r, &f)) return false;
    return true;
}
}  // namespace

bool ReadHLLDeclarations(ByteReader* reader, CVdbFile* image) {
    int32_t count;
    if (!reader->ReadInt(&count)) return false;
    image->libraries.clear();
    if (count <= 0) return true;
    if (!CountFits(*reader, count, kMinLibraryBytes)) return false;
    image->libraries.assign(size_t(count), HLLLibraryInfo{});
    for (auto& lib : image->libraries)
        if (!ReadHLLLibrary(reader, &lib)) return false;

    std::string over;
    char line[1024];
    for (const auto& lib : image->libraries)
        for (const auto& f : lib.functions)
            if (f.paramCount < 0 || f.paramCount > kMaxHLLParameters) {
                std::snprintf(line, sizeof line, "HLL [%s] Function [%s] Over NumofParameter [%d]\n",
                              lib.name.c_str(), f.name.c_str(), f.paramCount);
                over += line;
            }
    if (!over.empty()) return ShowImageError("%s", over.c_str());
    return true;
}

bool DeclarationMatches(const HLLFunctionInfo& declared, const NativeSignature& native) {
    return declared.returnType == native.returnType && declared.paramTypes == native.paramTypes;
}

bool BindLibraries(CVdbFile* image, ILibraryRegistry* registry) {
    std::string failed;
    for (auto& lib : image->libraries) {
        HLLBinding binding;
        if (!registry || !registry->IsBuiltInLibrary(lib.name, &binding)) {
            failed += lib.name + "\n";
            continue;
        }
        for (auto& f : lib.functions) {
            NativeSignature sig;
            f.entry = registry->GetBuiltInLibraryFunction(binding, f.name, &sig);
            // A native whose types differ from the declaration would be called
            // with misread arguments, so it counts as not found.
            if (f.entry && !DeclarationMatches(f, sig)) f.entry = nullptr;
            if (!f.entry) failed += lib.name + "." + f.name + "()\n";
        }
    }
    if (!failed.empty()) return ShowImageError("以下のHLL関数アドレス取得に失敗しました\n\n%s", failed.c_str());
    return true;
}

}  // namespace orvanevm

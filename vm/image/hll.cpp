#include "vm/image/hll.h"

#include <cstdio>

#include "vm/image/image_host.h"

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

bool DeclarationMatches(const HLLFunctionInfo& declared, const NativeFunction& native) {
    if (declared.returnType != native.returnType) return false;
    if (declared.paramTypes.size() != size_t(native.paramCount < 0 ? 0 : native.paramCount)) return false;
    for (size_t i = 0; i < declared.paramTypes.size(); ++i)
        if (declared.paramTypes[i] != native.paramTypes[i]) return false;
    return true;
}

namespace {
// "10(11,18)": return code, then the parameter codes.
std::string TypeList(int32_t ret, const int32_t* params, size_t n) {
    std::string s = std::to_string(ret) + "(";
    for (size_t i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(params[i]);
    return s + ")";
}
}  // namespace

bool BindLibraries(CVdbFile* image, ILibraryRegistry* registry) {
    std::string failed;
    for (auto& lib : image->libraries) {
        HLLBinding binding;
        if (!registry || !registry->IsBuiltInLibrary(lib.name, &binding)) {
            failed += lib.name + "\n";
            continue;
        }
        for (auto& f : lib.functions) {
            f.entry = registry->GetBuiltInLibraryFunction(binding, f.name);
            if (!f.entry) {
                failed += lib.name + "." + f.name + "()\n";
            } else if (!DeclarationMatches(f, *f.entry)) {
                // Called anyway, it would misread its arguments: it does not bind.
                failed += lib.name + "." + f.name + "() 型が一致しません 宣言 " +
                          TypeList(f.returnType, f.paramTypes.data(), f.paramTypes.size()) + " 関数 " +
                          TypeList(f.entry->returnType, f.entry->paramTypes,
                                   size_t(f.entry->paramCount < 0 ? 0 : f.entry->paramCount)) + "\n";
                f.entry = nullptr;
            }
        }
    }
    if (!failed.empty()) return ShowImageError("以下のHLL関数アドレス取得に失敗しました\n\n%s", failed.c_str());
    return true;
}

}  // namespace orvanevm

// The script image container (a 16-byte header and one zlib stream) and the
// chunk readers that fill the program image from its payload.
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "include/bytereader.h"
#include "vm/image/hll.h"
#include "vm/image/image_host.h"
#include "vm/image/vdbfile.h"
#include "common/zlib_util.h"
#include "include/value_types.h"

namespace orvanevm {

namespace {

constexpr size_t kHeaderSize = 16;
constexpr int32_t kSupportedVersion = 6;

// Smallest encodings of each record, so that a count the remaining bytes
// cannot hold is refused before anything is allocated for it.
constexpr size_t kMinText = 1;
// 1 + 12 = 13 bytes: the terminator of an empty name, then type, struct number and rank as 32-bit
// words.
constexpr size_t kMinVariable = kMinText + 12;
// 4 + 1 + 20 = 25 bytes. The CRC is not counted, because records read under a version below 4 do
// not have it, and a minimum set too high would refuse good images.
constexpr size_t kMinFunction = 4 + kMinText + 20;
constexpr size_t kMinFunctionType = kMinText + 16;
constexpr size_t kMinStruct = kMinText + 12;
// The group word is left out for the same reason as the CRC: it is there only from version 5 on.
constexpr size_t kMinGlobal = kMinVariable;
// The global's number and the type code take 8 bytes; the value may be as short as one byte, since
// an empty string is just its terminator.
constexpr size_t kMinInitValue = 8 + 1;
constexpr size_t kMinSwitch = 12;
constexpr size_t kMinCase = 8;
constexpr size_t kMinLabel = kMinText + 4;

// Tells whether count records of at least minBytes each can still follow. A count of zero or less
// passes, so a caller that must refuse negative counts has to test for them itself.
bool Fits(const ByteReader& r, int32_t count, size_t minBytes) {
    // Dividing the remaining bytes avoids a product that could overflow. With 12999 bytes left and
    // 13 per variable the limit is 999, so a count of 1000 is refused.
    return count <= 0 || uint64_t(count) <= r.Remaining() / minBytes;
}

uint32_t Word(const uint8_t* p) { return LoadLE32(p); }

// Picks the GSET types whose value is stored as one 32-bit integer, references and arrays among
// them. Float and string are left out because ReadInitialValues reads them in their own form.
bool IntValueType(int32_t t) {
    switch (t) {
    case kTypeInt: case kTypeRefInt: case kTypeRefFloat: case kTypeRefString: case kTypeRefStruct:
    case kTypeRefIntArray: case kTypeRefFloatArray: case kTypeRefStringArray: case kTypeRefStructArray:
    case kTypeIntLike: case kTypeRefIntLikeArray: case kTypeBool: case kTypeRefBool: case kTypeRefBoolArray:
    case kTypeLongInt: case kTypeRefLongInt: case kTypeRefLongIntArray:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Fills one image in fixed steps: CheckContainerHeader, ExpandContainer, ReadChunks, then
// CompleteSwitchTables and CheckStructNesting, which need the finished lists. Each step returns
// false on failure and leaves the image partly filled, so the caller must throw that image away.
class VdbLoader {
public:
    // Keeps a pointer to the image and a reference to the name, so both must outlive the loader.
    VdbLoader(CVdbFile* image, const std::string& name) : img_(image), name_(name) {}

    bool CheckContainerHeader(const uint8_t* data, size_t size) {
        // The size test has to come first: it keeps the tag and word reads inside the buffer, and
        // ExpandContainer relies on it as well.
        return size >= kHeaderSize && std::memcmp(data, "ZI2", 3) == 0 && Word(data + 4) == 0;
    }

    bool ExpandContainer(const uint8_t* data, size_t size, std::vector<uint8_t>* payload) {
        // The header holds the tag at 0, a zero word at 4, the unpacked length at 8 and the packed
        // length at 12, all little-endian.
        uint32_t unpacked = Word(data + 8), packed = Word(data + 12);
        // The subtraction cannot wrap once CheckContainerHeader has passed. A 100-byte file may
        // state up to 84 packed bytes; with fewer, the bytes after the stream are ignored.
        if (packed > size - kHeaderSize || unpacked == 0 || !UnpackedSizePlausible(unpacked, packed)) return false;
        try {
            // A length that looks plausible may still be more than memory can give, so a failed
            // allocation is turned into an ordinary load failure.
            payload->assign(unpacked, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        // The payload must fill exactly the length the header states: a
        // shorter stream would leave zero bytes to be read as chunks.
        return InflateExact(payload->data(), unpacked, data + kHeaderSize, packed);
    }

    // Chunks follow each other as a 4-byte tag and a body without a stored length. Each reader
    // must therefore consume its body exactly, or the next tag is taken from the wrong place; for
    // the same reason an unknown tag ends the load instead of being skipped.
    bool ReadChunks(const std::vector<uint8_t>& payload) {
        ByteReader r(payload.data(), payload.size());
        // Until a VERS chunk is met the version counts as 0, so a FUNC before it is read without
        // CRCs and a GLOB before it without groups.
        img_->version = 0;
        while (!r.AtEnd()) {
            std::string tag;
            // One to three bytes left over at the end of the payload cannot form a tag and fail
            // here.
            if (!r.ReadFixedString(4, &tag))
                return ShowImageError("Ｖｄｂファイル【 %s 】でチャンク解析に失敗しました", name_.c_str());
            bool ok;
            if (tag == "CODE") ok = ReadCode(&r);
            else if (tag == "MSG0") ok = ReadTexts(&r, &img_->messages);
            else if (tag == "FUNC") ok = ReadFunctions(&r);
            else if (tag == "STRT") ok = ReadStructs(&r);
            else if (tag == "MAIN") ok = r.ReadInt(&img_->mainFunction);
            else if (tag == "MSGF") ok = r.ReadInt(&img_->messageFunction);
            else if (tag == "GLOB") ok = ReadGlobals(&r);
            else if (tag == "GSET") ok = ReadInitialValues(&r);
            else if (tag == "HLL0") ok = ReadHLLDeclarations(&r, img_);
            else if (tag == "SWI0") ok = ReadSwitches(&r);
            else if (tag == "SLBL") ok = ReadLabels(&r);
            else if (tag == "STR0") ok = ReadTexts(&r, &img_->strings);
            else if (tag == "FNAM") ok = ReadTexts(&r, &img_->fileNames);
            else if (tag == "OJMP") ok = r.ReadInt(&img_->onJumpFunction);
            else if (tag == "GVER") ok = r.ReadInt(&img_->gameVersion);
            else if (tag == "VERS") {
                ok = r.ReadInt(&img_->version);
                // The value is compared only after a successful read; a cut-short VERS goes on to
                // the common failure exit below.
                if (ok && img_->version != kSupportedVersion)
                    return ShowImageError("このVDBファイルのバージョン【 %d 】は対応していません", img_->version);
            } else if (tag == "FNCT") ok = ReadFunctionTypes(&r);
            else if (tag == "KEYC") ok = r.ReadInt(&img_->keyCode);
            else if (tag == "OBJG") ok = ReadGroups(&r);
            else {
                // The tag may hold a NUL; the message shows what precedes it.
                return ShowImageError("Ｖｄｂファイル【 %s 】の中に解析不能なチャンク【 %s 】が現れました", name_.c_str(),
                                      tag.c_str());
            }
            if (!ok) return false;
        }
        return true;
    }

    // A text switch is stored with string numbers as its keys; this turns them into the strings
    // themselves. It runs after the last chunk because STR0 may come later than SWI0.
    bool CompleteSwitchTables() {
        for (auto& t : img_->switches) {
            if (t.kind != SwitchTableInfo::kText) continue;
            for (const auto& [key, offset] : t.intCases) {
                // The unsigned cast covers negative keys in the same test: -1 becomes 4294967295,
                // which is past the end of the list.
                if (uint32_t(key) >= img_->strings.size()) return ShowImageError("switchテーブル生成に失敗しました");
                // With strings "a" and "b", a case with key 1 and offset 40 becomes "b" to 40. If
                // two keys name equal strings, the one visited later replaces the other.
                t.textCases[img_->strings[size_t(uint32_t(key))]] = offset;
            }
        }
        return true;
    }

    // A struct that holds itself by value, directly or through other structs,
    // could never be built: making its page would recurse without end.
    bool CheckStructNesting() {
        // A depth-first walk over by-value members, with its path kept in a vector so that deep
        // nesting does not use up the call stack.
        const size_t n = img_->structs.size();
        std::vector<uint8_t> state(n, 0);  // 0 unseen, 1 on the current path, 2 done
        std::vector<std::pair<size_t, size_t>> path;  // struct, next member to look at
        for (size_t root = 0; root < n; ++root) {
            if (state[root]) continue;
            state[root] = 1;
            path.push_back({root, 0});
            while (!path.empty()) {
                // These references point into path, and the push further down may move its
                // storage, so they must not be used after it; the next round fetches them anew.
                auto& [s, m] = path.back();
                const auto& members = img_->structs[s].members;
                if (m == members.size()) {
                    // Marking a finished struct as done means that one shared by many others is
                    // walked a single time.
                    state[s] = 2;
                    path.pop_back();
                    continue;
                }
                // The member index moves on before any descent, so the walk resumes at the
                // following member when it comes back to this struct.
                const VariableInfo& v = members[m++];
                // Members of other types do not nest a page by value. A struct number outside the
                // list is passed over here, not refused.
                if (v.type != kStructValueType || v.structType < 0 || size_t(v.structType) >= n) continue;
                const size_t t = size_t(v.structType);
                // A struct still on the path closes a cycle. If A holds B and B holds A, the walk
                // marks A, then B, and then meets A again in state 1.
                if (state[t] == 1)
                    return ShowImageError("Ｖｄｂファイル【 %s 】\n構造体【 %s 】が自分自身をメンバーに含んでいます",
                                          name_.c_str(), img_->structs[t].name.c_str());
                if (state[t] == 0) {
                    state[t] = 1;
                    path.push_back({t, 0});
                }
            }
        }
        return true;
    }

private:
    static constexpr int32_t kStructValueType = 13;

    // Reads the part common to locals, members and globals; the group of a global follows it and
    // is left to ReadGlobals.
    bool ReadVariable(ByteReader* r, VariableInfo* v) {
        return r->ReadString(&v->name) && r->ReadInt(&v->type) && r->ReadInt(&v->structType) && r->ReadInt(&v->rank);
    }

    // A count of zero or less gives an empty list and succeeds, so a function or struct may state
    // a negative count without being refused.
    bool ReadVariables(ByteReader* r, int32_t count, std::vector<VariableInfo>* vars) {
        vars->clear();
        if (count <= 0) return true;
        if (!Fits(*r, count, kMinVariable)) return false;
        vars->assign(size_t(count), VariableInfo{});
        for (auto& v : *vars)
            if (!ReadVariable(r, &v)) return false;
        return true;
    }

    bool ReadCode(ByteReader* r) {
        int32_t n;
        // The sign is tested before the cast, because a negative length would turn into a huge
        // size_t.
        if (!r->ReadInt(&n) || n < 0 || r->Remaining() < size_t(n)) return false;
        if (n == 0) return true;
        img_->code.assign(r->cur, r->cur + n);
        // The bytes were copied straight from the buffer, so the cursor has to be moved by hand to
        // reach the next tag.
        r->cur += n;
        return true;
    }

    // Serves MSG0, STR0 and FNAM. A later chunk of the same tag replaces the list, and a count of
    // zero empties it.
    bool ReadTexts(ByteReader* r, std::vector<std::string>* list) {
        int32_t n;
        if (!r->ReadInt(&n) || n < 0 || !Fits(*r, n, kMinText)) return false;
        list->assign(size_t(n), std::string());
        for (auto& s : *list)
            if (!r->ReadString(&s)) return false;
        return true;
    }

    bool ReadFunction(ByteReader* r, FunctionInfo* f) {
        if (!r->ReadInt(&f->entry) || !r->ReadString(&f->name) || !r->ReadInt(&f->scenario) ||
            !r->ReadInt(&f->returnType) || !r->ReadInt(&f->returnStruct) || !r->ReadInt(&f->argCount) ||
            !r->ReadInt(&f->varCount))
            return false;
        // The CRC is in the record only from version 4; reading it in an older shape would shift
        // the variables by four bytes.
        if (img_->version >= 4) {
            if (!r->ReadUInt(&f->crc)) return false;
        } else {
            f->crc = 0;
        }
        return ReadVariables(r, f->varCount, &f->vars);
    }

    bool ReadFunctions(ByteReader* r) {
        int32_t n;
        if (!r->ReadInt(&n)) return false;
        // An empty FUNC leaves the functions and maps of an earlier one as they were.
        if (n <= 0) return true;
        if (!Fits(*r, n, kMinFunction)) return false;
        img_->functions.assign(size_t(n), FunctionInfo{});
        // The maps describe this chunk's functions only: a later FUNC replaces all.
        img_->functionByName.clear();
        img_->functionByEntry.clear();
        for (int32_t i = 0; i < n; ++i) {
            FunctionInfo& f = img_->functions[size_t(i)];
            // A record cut short would leave this and the following functions
            // half-declared, so the image is refused.
            if (!ReadFunction(r, &f)) return false;
            f.number = i;
            // Functions sharing a name all stay in the list, but the name finds the last of them;
            // the same goes for a shared entry.
            img_->functionByName[f.name] = i;
            img_->functionByEntry[f.entry] = i;
        }
        return true;
    }

    bool ReadFunctionTypes(ByteReader* r) {
        int32_t unused, n;
        // The first word is read just to step over it; the count is the second.
        if (!r->ReadInt(&unused) || !r->ReadInt(&n)) return false;
        if (n <= 0) return true;
        if (!Fits(*r, n, kMinFunctionType)) return false;
        img_->functionTypes.assign(size_t(n), FunctionInfo{});
        for (int32_t i = 0; i < n; ++i) {
            FunctionInfo& f = img_->functionTypes[size_t(i)];
            // A function type has no code, hence entry 0; its CRC stays the default.
            f.entry = 0;
            f.number = i;
            if (!r->ReadString(&f.name) || !r->ReadInt(&f.returnType) || !r->ReadInt(&f.returnStruct) ||
                !r->ReadInt(&f.argCount) || !r->ReadInt(&f.varCount) || !ReadVariables(r, f.varCount, &f.vars))
                return false;
        }
        return true;
    }

    bool ReadStructs(ByteReader* r) {
        // Cleared before the count is read, so an empty STRT removes earlier structs, unlike an
        // empty FUNC.
        img_->structs.clear();
        img_->structByName.clear();
        int32_t n;
        if (!r->ReadInt(&n)) return false;
        if (n <= 0) return true;
        if (!Fits(*r, n, kMinStruct)) return false;
        img_->structs.assign(size_t(n), StructInfo{});
        for (auto& s : img_->structs) {
            int32_t members;
            if (!r->ReadString(&s.name) || !r->ReadInt(&s.constructor) || !r->ReadInt(&s.destructor) ||
                !r->ReadInt(&members) || !ReadVariables(r, members, &s.members))
                return false;
            // If two members share a name, the index of the later one is kept.
            for (size_t m = 0; m < s.members.size(); ++m) s.memberIndex[s.members[m].name] = int32_t(m);
        }
        for (size_t i = 0; i < img_->structs.size(); ++i) img_->structByName[img_->structs[i].name] = int32_t(i);
        return true;
    }

    bool ReadGlobals(ByteReader* r) {
        int32_t n;
        if (!r->ReadInt(&n)) return false;
        img_->globals.clear();
        if (n < 1) return true;
        if (!Fits(*r, n, kMinGlobal)) return false;
        img_->globals.assign(size_t(n), VariableInfo{});
        for (auto& g : img_->globals) {
            if (!ReadVariable(r, &g)) return false;
            if (img_->version >= 5) {
                if (!r->ReadInt(&g.group)) return false;
            } else {
                // -1 marks a global without a group; 0 would be the first entry of groupNames.
                g.group = -1;
            }
        }
        return true;
    }

    bool ReadInitialValues(ByteReader* r) {
        int32_t n;
        if (!r->ReadInt(&n) || n < 0) return false;
        if (n == 0) return true;
        if (!Fits(*r, n, kMinInitValue)) return false;
        img_->initialValues.assign(size_t(n), GlobalInitInfo{});
        for (auto& v : img_->initialValues) {
            if (!r->ReadInt(&v.global) || !r->ReadInt(&v.type)) return false;
            bool ok;
            // The type code decides how many bytes the value takes, so a value of unknown type
            // cannot be skipped and the image is refused.
            if (IntValueType(v.type)) ok = r->ReadInt(&v.intValue);
            else if (v.type == kTypeFloat) ok = r->ReadFloat(&v.floatValue);
            else if (v.type == kTypeString) ok = r->ReadString(&v.text);
            else return ShowImageError("GSETチャンクに未対応の型コード【 %d 】があります", v.type);
            if (!ok) return false;
        }
        return true;
    }

    bool ReadSwitches(ByteReader* r) {
        int32_t n;
        if (!r->ReadInt(&n)) return false;
        if (n <= 0) return true;
        if (!Fits(*r, n, kMinSwitch)) return false;
        img_->switches.assign(size_t(n), SwitchTableInfo{});
        for (auto& t : img_->switches) {
            int32_t cases;
            if (!r->ReadInt(&t.kind) || !r->ReadInt(&t.defaultOffset) || !r->ReadInt(&cases)) return false;
            // A negative case count is refused, although a negative table count simply means no
            // tables.
            if (cases < 0 || !Fits(*r, cases, kMinCase)) return false;
            for (int32_t i = 0; i < cases; ++i) {
                int32_t key, offset;
                if (!r->ReadInt(&key) || !r->ReadInt(&offset)) return false;
                // A repeated key keeps the offset read last. For a text table the key is still a
                // string number at this point.
                t.intCases[key] = offset;
            }
        }
        return true;
    }

    bool ReadLabels(ByteReader* r) {
        int32_t n;
        if (!r->ReadInt(&n)) return false;
        if (n <= 0) return true;
        if (!Fits(*r, n, kMinLabel)) return false;
        for (int32_t i = 0; i < n; ++i) {
            std::string name;
            int32_t value;
            if (!r->ReadString(&name) || !r->ReadInt(&value)) return false;
            // Labels add up over several SLBL chunks; a repeated name takes the newer value.
            img_->labels[name] = {name, value};
        }
        return true;
    }

    bool ReadGroups(ByteReader* r) {
        int32_t n;
        if (!r->ReadInt(&n)) return false;
        if (n <= 0) return true;
        if (!Fits(*r, n, kMinText)) return false;
        for (int32_t i = 0; i < n; ++i) {
            std::string s;
            if (!r->ReadString(&s)) return false;
            // Names are appended, so a second OBJG continues the numbering of the first.
            img_->groupNames.push_back(std::move(s));
        }
        return true;
    }

    CVdbFile* img_;
    const std::string& name_;
};

bool CVdbFile::Load(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    if (ReadImageFile(fileName, &bytes) != FileReadResult::Ok)
        return ShowImageError("Ｖｄｂファイル【 %s 】\nの読み込みに失敗しました", fileName.c_str());
    return LoadFromMemory(fileName, bytes.data(), bytes.size());
}

bool CVdbFile::LoadFromMemory(const std::string& fileName, const uint8_t* data, size_t size) {
    // Everything is read into a fresh image, which replaces this one only
    // when the whole load has succeeded.
    CVdbFile fresh;
    VdbLoader loader(&fresh, fileName);
    if (!loader.CheckContainerHeader(data, size))
        return ShowImageError("Ｖｄｂファイル【 %s 】\nの解析に失敗しました\n旧バージョンのファイルの可能性があります",
                              fileName.c_str());
    std::vector<uint8_t> payload;
    if (!loader.ExpandContainer(data, size, &payload))
        return ShowImageError("Ｖｄｂファイル【 %s 】\nの展開に失敗しました", fileName.c_str());
    // The two checks look things up across chunks, so they must follow ReadChunks.
    if (!loader.ReadChunks(payload) || !loader.CompleteSwitchTables() || !loader.CheckStructNesting()) return false;
    // Binding also works on the fresh image, so a failure here still leaves the current one
    // untouched.
    if (!BindLibraries(&fresh, GetScriptLibraryRegistry())) return false;
    *this = std::move(fresh);
    // The owner table points into this image's own lists, so it is built here.
    BuildOwnerTable();
    funcList.Clear();
    // Names are added in list order, which is also the order of the function numbers.
    for (const auto& f : functions) funcList.Add(f.name);
    return true;
}

}  // namespace orvanevm

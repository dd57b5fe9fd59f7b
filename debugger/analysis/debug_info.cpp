/*
 * Reads a debug-information file into a DebugInfo. ParseDebugInfo checks the fixed header,
 * inflates the payload and hands it to ReadPayload, which takes the tables one after another
 * through PayloadReader. A field that does not fit throws a Failure that unwinds to ParseDebugInfo
 * and becomes the reason text. The order of the reads is the file format itself, so moving one
 * shifts everything after it.
 */
#include "debugger/analysis/debug_info.h"

#include <cstring>
#include <new>

#include "base/fileutil.h"
#include "base/pathutil.h"
#include "common/lomba/lomba.h"
#include "common/zlib_util.h"
#include "include/bytereader.h"
#include "include/compress.h"
#include "include/ref.h"

namespace dpanalysis {

namespace {

// Smallest encodings, for checking a count against the bytes left before
// anything is allocated for it.
constexpr size_t kMinVariable = 4 + 4 + 1 + 1;
// An empty string takes one byte, so the ones stand for strings and the fours for numbers, 27
// bytes here. These must remain lower bounds: a value too large would refuse valid files.
constexpr size_t kMinFunction = 4 + 1 + 4 + 4 + 4 + 1 + 4 + 1 + 4;
constexpr size_t kMinClass = 1 + 1 + 4 + 4;
constexpr size_t kMinOccurrence = 4 + 1 + 4 * 5 + 4 + 4 + 1 + 4;
// 38 bytes for the basic record and 13 more for three numbers and a string.
constexpr size_t kMinOccurrenceExtended = kMinOccurrence + 4 + 4 + 4 + 1;

// Lets the nested read functions go without error checks of their own. The reasons passed in are
// string literals, so the pointer stays valid after unwinding.
struct Failure {
    const char* why;
};

class PayloadReader {
public:
    PayloadReader(const uint8_t* data, size_t size) : r_(data, size) {}

    uint32_t U32(const char* what) {
        uint32_t v;
        if (!r_.ReadUInt(&v)) throw Failure{what};
        return v;
    }
    int32_t I32(const char* what) { return int32_t(U32(what)); }
    float F32(const char* what) {
        float f;
        if (!r_.ReadFloat(&f)) throw Failure{what};
        return f;
    }
    std::string Text(const char* what) {
        std::string s;
        if (!r_.ReadString(&s)) throw Failure{what};
        return s;
    }
    // A count whose records take at least `each` bytes apiece.
    size_t Count(const char* what, size_t each) {
        const uint32_t n = U32(what);
        // Dividing the bytes left, rather than multiplying the count, cannot overflow. With 100
        // bytes left and 27-byte functions, 3 pass and 4 are refused. Passing does not prove that
        // the records fit, so each later read checks again.
        if (each && n > r_.Remaining() / each) throw Failure{what};
        return n;
    }
    // A signed count where 0 or less means none.
    size_t SignedCount(const char* what, size_t each) {
        const int32_t n = I32(what);
        if (n <= 0) return 0;
        if (each && size_t(n) > r_.Remaining() / each) throw Failure{what};
        return size_t(n);
    }
    std::string Bytes(size_t n, const char* what) {
        std::string s;
        if (!r_.ReadFixedString(n, &s)) throw Failure{what};
        return s;
    }
    void Tag(const char* tag, const char* what) {
        // The length test comes first so that the comparison does not read beyond the payload.
        if (r_.Remaining() < 4 || std::memcmp(r_.cur, tag, 4) != 0) throw Failure{what};
        r_.cur += 4;
    }

private:
    ByteReader r_;
};

// Used for free functions and class methods alike, whose records have the same layout.
FunctionInfo ReadFunction(PayloadReader& in) {
    FunctionInfo f;
    f.number = in.U32("function number");
    f.name = in.Text("function name");
    f.hashFlag = in.U32("function hash flag");
    f.returnType = in.U32("function return type");
    f.reserved = in.U32("function reserved value");
    f.returnStruct = in.Text("function return struct");
    const size_t k = in.Count("function variable count", kMinVariable);
    f.variables.resize(k);
    for (VariableInfo& v : f.variables) {
        v.type = in.U32("variable type");
        v.rank = in.U32("variable rank");
        v.structName = in.Text("variable struct");
        v.name = in.Text("variable name");
    }
    f.sourcePath = in.Text("function source path");
    f.line = in.U32("function line");
    return f;
}

// Leaves info partly filled when it throws, so it must be given an object that can be discarded.
void ReadPayload(PayloadReader& in, DebugInfo* info) {
    const size_t n = in.Count("line table count", 4);
    info->lineTables.resize(n);
    for (LineTable& t : info->lineTables) {
        const size_t c = in.SignedCount("line count", 4);
        t.offsets.assign(c, kNoCode);
        for (size_t j = 0; j < c; ++j) {
            const uint32_t off = in.U32("line offset");
            t.offsets[j] = off;
            // Offsets 0, kNoCode, 6 and 12 give lowest 0 and highest 0xFFFFFFFF. A table with no
            // lines keeps lowest above highest, a range that contains no offset.
            if (off < t.lowest) t.lowest = off;
            if (off > t.highest) t.highest = off;
        }
    }
    const size_t m = in.Count("source file count", 1 + 4);
    // If both counts were 0, the equality test alone would let the file pass.
    if (m < 1) throw Failure{"no source file"};
    if (m != n) throw Failure{"line tables and source files differ in number"};
    info->sources.resize(m);
    for (SourceText& s : info->sources) {
        s.fileName = in.Text("source path");
        const size_t l = in.Count("source length", 1);
        s.text = in.Bytes(l, "source text");
    }
    const size_t f = in.Count("function count", kMinFunction);
    info->functions.reserve(f);
    for (size_t i = 0; i < f; ++i) {
        info->functions.push_back(ReadFunction(in));
        // Holds an index, not a pointer, so a copied DebugInfo refers to its own function list.
        info->functionByName[info->functions.back().name] = i;
    }
    const size_t s = in.Count("class count", kMinClass);
    info->classes.resize(s);
    for (ClassInfo& c : info->classes) {
        c.name = in.Text("class name");
        c.sourcePath = in.Text("class source path");
        c.line = in.U32("class line");
        const size_t k = in.Count("method count", kMinFunction);
        c.methods.reserve(k);
        for (size_t i = 0; i < k; ++i) c.methods.push_back(ReadFunction(in));
    }
    in.Tag("VDG2", "symbol block tag");
    info->symbolVersion = in.U32("symbol version");
    // The version sets the record length, so this flag picks both the minimum for the count check
    // and whether the last four fields are read. In version 0 they keep their defaults.
    const bool extended = info->symbolVersion >= 1;
    const size_t p = in.Count("symbol list count", 4);
    // Fewer lists than files are allowed and filled up below; this test keeps that resize from
    // cutting lists off.
    if (p > m) throw Failure{"symbol lists beyond the source files"};
    info->occurrences.resize(p);
    for (auto& list : info->occurrences) {
        const size_t r = in.SignedCount("occurrence count", extended ? kMinOccurrenceExtended : kMinOccurrence);
        list.resize(r);
        for (SymbolOccurrence& o : list) {
            o.kind = in.U32("occurrence kind");
            o.name = in.Text("occurrence name");
            o.firstColumn = in.I32("occurrence column");
            o.line = in.I32("occurrence line");
            o.endColumn = in.I32("occurrence end column");
            o.reserved1 = in.U32("occurrence reserved value");
            o.index = in.I32("occurrence index");
            o.valueType = in.U32("occurrence type");
            o.reserved2 = in.U32("occurrence reserved value");
            o.structType = in.Text("occurrence struct");
            o.function = in.U32("occurrence function");
            if (extended) {
                o.extra = in.U32("occurrence extra value");
                o.intValue = in.I32("occurrence int value");
                o.floatValue = in.F32("occurrence float value");
                o.stringValue = in.Text("occurrence string value");
            }
        }
    }
    // Files without a list of their own have no occurrences.
    info->occurrences.resize(m);
}

bool Fail(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

}  // namespace

// The pointer leads into the functions list, so it is good only while that list is unchanged; an
// unknown name gives null.
const FunctionInfo* DebugInfo::FindFunction(const std::string& name) const {
    auto it = functionByName.find(name);
    return it == functionByName.end() ? nullptr : &functions[it->second];
}

bool ParseDebugInfo(const uint8_t* data, size_t size, DebugInfo* out, std::string* why) {
    // The fixed-position reads below depend on this test: magic at 0, version at 4, key tag at 8,
    // key code at 12, packed size at 16 and unpacked size at 20.
    if (size < kDebugHeaderSize) return Fail(why, "shorter than the header");
    if (std::memcmp(data, "VDBG", 4) != 0) return Fail(why, "magic");
    if (LoadLE32(data + 4) != 3) return Fail(why, "version");
    if (std::memcmp(data + 8, "KEYC", 4) != 0) return Fail(why, "key tag");
    const uint32_t packed = LoadLE32(data + 16);
    const int32_t unpacked = int32_t(LoadLE32(data + 20));
    if (unpacked <= 0) return Fail(why, "unpacked size");
    // The subtraction cannot wrap because size is at least the header's 24 bytes. Bytes behind the
    // packed data are tolerated. The INT32_MAX limit is there because the decompressor takes a
    // signed length.
    if (packed > size - kDebugHeaderSize || packed > uint32_t(INT32_MAX)) return Fail(why, "packed size");
    if (unpacked > kMaxDebugPayload || !UnpackedSizePlausible(uint64_t(unpacked), packed))
        return Fail(why, "unpacked size");
    // An early end of the stream is accepted (the rest stays zero), as the
    // decompressor component promises.
    std::vector<uint8_t> payload;
    try {
        payload.assign(size_t(unpacked), 0);
    } catch (const std::bad_alloc&) {
        return Fail(why, "out of memory");
    }
    auto z = Ref<IDecompressor>::Adopt(static_cast<IDecompressor*>(lomba::CreateInterface(IID_Decompressor)));
    if (!z) return Fail(why, "no decompressor");
    if (!z->Decompress(payload.data(), unpacked, data + kDebugHeaderSize, int32_t(packed)))
        return Fail(why, "zlib stream");
    // Filled apart from *out, so a failure halfway leaves the caller's tables alone.
    DebugInfo info;
    info.keyCode = LoadLE32(data + 12);
    try {
        PayloadReader in(payload.data(), payload.size());
        ReadPayload(in, &info);
    } catch (const Failure& f) {
        return Fail(why, f.why);
    } catch (const std::bad_alloc&) {
        return Fail(why, "out of memory");
    }
    *out = std::move(info);
    return true;
}

bool LoadDebugInfoFile(std::string_view path, DebugInfo* out, std::string* why) {
    std::vector<uint8_t> bytes;
    // An empty file gets the same reason as an unreadable one.
    if (!base::ReadFileToVector(path, &bytes) || bytes.empty()) return Fail(why, "cannot read the file");
    return ParseDebugInfo(bytes.data(), bytes.size(), out, why);
}

// Only the last extension goes and the folder stays: "data\game.x.vdb" gives "data\game.x.DebugA".
std::string DebugInfoFileName(std::string_view imageName) { return base::RemoveExtension(imageName) + ".DebugA"; }

}  // namespace dpanalysis

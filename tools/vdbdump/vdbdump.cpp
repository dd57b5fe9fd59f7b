/*
 * Turns a script image into an indented text listing. DumpVdb checks the 16-byte header, inflates
 * the zlib stream and passes the result to DumpVdbPayload, which runs a Dumper over the chunks in
 * stored order. The Dumper reads through one shared ByteReader, so a chunk branch has to consume
 * exactly its own bytes for the next tag to be found. Damage is thrown as Malformed and caught in
 * DumpVdbPayload, which keeps the text appended so far. VERS has to come before FUNC and GLOB,
 * because its value selects the shape their records are read with.
 */
#include "tools/vdbdump/vdbdump.h"

#include <iconv.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "include/bytereader.h"
#include "vm/image/opcodes.h"
#include "include/value_types.h"

namespace {

// Carries a message from any depth of the chunk parsing to DumpVdbPayload, so the readers in
// between need no error returns. Other exceptions, such as std::bad_alloc, are not caught there.
struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Pure ASCII comes back untouched without opening a converter, and when iconv has no CP932
// converter the original bytes are returned.
std::string ToUtf8(const std::string& s) {
    bool ascii = true;
    for (char c : s)
        if (uint8_t(c) >= 0x80) ascii = false;
    if (ascii) return s;
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == iconv_t(-1)) return s;
    std::string out;
    char* src = const_cast<char*>(s.data());
    size_t left = s.size();
    char buf[256];
    // A round produces at most 256 bytes. E2BIG only means that buf is full: src and left have
    // already moved past what was converted, so the next round continues from there.
    while (left) {
        char* dst = buf;
        size_t room = sizeof buf;
        size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buf, size_t(dst - buf));
        // A lead byte cut off at the end of the text comes here as well as an invalid one.
        // Stepping over one byte by hand is what lets the loop end, as iconv does not advance past
        // it.
        if (r == size_t(-1) && errno != E2BIG) {
            // Keep the undecodable byte visible and go on.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", uint8_t(*src));
            out += hex;
            ++src;
            --left;
        }
    }
    iconv_close(cd);
    return out;
}

// Walks one payload and appends to a string it does not own. The indentation and the version carry
// over from chunk to chunk, so an instance serves a single payload.
class Dumper {
public:
    Dumper(std::string* out, bool utf8) : out_(out), utf8_(utf8) {}

    void Payload(const std::vector<uint8_t>& p) {
        ByteReader r(p.data(), p.size());
        // The loop knows no chunk lengths and relies on Chunk stopping right at the next tag. One
        // to three stray bytes at the end are therefore an error, not padding.
        while (!r.AtEnd()) {
            // Taken before the tag is read, so the listing and the error both name where the chunk
            // starts.
            size_t at = size_t(r.cur - p.data());
            std::string tag;
            if (!r.ReadFixedString(4, &tag)) throw Malformed("chunk tag cut short at payload offset " + std::to_string(at));
            Line("chunk " + Quote(tag) + " at payload offset " + std::to_string(at));
            Chunk(tag, &r);
        }
    }

private:
    void Line(const std::string& s) { *out_ += std::string(depth_ * 2, ' ') + s + "\n"; }
    std::string Quote(const std::string& s) {
        // Conversion comes before escaping, because the second byte of a CP932 character can be
        // 0x5C and would be taken for a backslash.
        std::string t = utf8_ ? ToUtf8(s) : s;
        std::string q = "\"";
        for (char c : t) {
            // Escaping control characters keeps a text on one line of the listing. The casts to
            // uint8_t matter where char is signed: bytes from 0x80 up would be negative there and
            // land in the hex branch.
            if (c == '\n') q += "\\n";
            else if (c == '"' || c == '\\') q += std::string("\\") + c;
            else if (uint8_t(c) < 0x20) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", uint8_t(c));
                q += hex;
            } else q += c;
        }
        return q + "\"";
    }
    int32_t Int(ByteReader* r, const char* what) {
        int32_t v;
        if (!r->ReadInt(&v)) throw Malformed(std::string("cut short reading ") + what);
        return v;
    }
    std::string Text(ByteReader* r, const char* what) {
        std::string s;
        if (!r->ReadString(&s)) throw Malformed(std::string("unterminated text reading ") + what);
        return s;
    }
    // The 64-bit parameter lets signed and unsigned 32-bit values both print unchanged.
    static std::string N(int64_t v) { return std::to_string(v); }
    // Refuses a count that cannot fit before any record is read. min is the size of the smallest
    // possible record, with empty names: 12 bytes left and a min of 5 allow 2 records. Dividing
    // the bytes left avoids the overflow that multiplying n could cause. Zero and negative counts
    // pass, and the callers' loops then run no rounds.
    void CheckCount(const ByteReader& r, int32_t n, size_t min, const char* what) {
        if (n > 0 && uint64_t(n) > r.Remaining() / min) throw Malformed(std::string("count ") + N(n) + " of " + what + " exceeds the bytes left");
    }

    std::string Variable(ByteReader* r) {
        std::string name = Text(r, "variable");
        // Separate declarators are evaluated left to right, so the reads follow the stored order.
        // As operands of one + expression their order would not be fixed, which is why values are
        // read into locals before a line is built.
        int32_t type = Int(r, "variable"), st = Int(r, "variable"), rank = Int(r, "variable");
        return Quote(name) + " type=" + N(type) + " struct=" + N(st) + " rank=" + N(rank);
    }
    void Variables(ByteReader* r, int32_t n) {
        // 13 is the terminator of an empty name plus three 4-byte integers.
        CheckCount(*r, n, 13, "variables");
        ++depth_;
        for (int32_t i = 0; i < n; ++i) Line("var " + N(i) + ": " + Variable(r));
        --depth_;
    }

    // Prints one chunk body and leaves the reader just behind it. A throw skips the lowering of
    // depth_ at the end, which does not matter because parsing stops and the error line is written
    // without indentation.
    void Chunk(const std::string& tag, ByteReader* r) {
        ++depth_;
        if (tag == "VERS") {
            // Kept for later chunks. While it is still 0, FUNC is read without a crc and GLOB
            // without a group.
            version_ = Int(r, tag.c_str());
            Line("version " + N(version_));
        } else if (tag == "KEYC" || tag == "MAIN" || tag == "MSGF" || tag == "OJMP" || tag == "GVER") {
            Line("value " + N(Int(r, tag.c_str())));
        } else if (tag == "CODE") {
            int32_t n = Int(r, "CODE");
            // Checked here because Disassemble gets a bare pointer and relies on the size it is
            // given. A block of 0 bytes is valid and lists no instructions.
            if (n < 0 || r->Remaining() < size_t(n)) throw Malformed("CODE of " + N(n) + " bytes, " + N(r->Remaining()) + " left");
            Line("bytes " + N(n));
            std::string dis;
            Disassemble(r->cur, size_t(n), &dis);
            *out_ += dis;
            // Disassemble does not move the reader, so the block is stepped over here; otherwise
            // its first bytes would be read as the next tag.
            r->cur += n;
        } else if (tag == "MSG0" || tag == "STR0" || tag == "FNAM" || tag == "OBJG") {
            int32_t n = Int(r, tag.c_str());
            Line("count " + N(n));
            CheckCount(*r, n, 1, "texts");
            for (int32_t i = 0; i < n; ++i) Line(N(i) + ": " + Quote(Text(r, tag.c_str())));
        } else if (tag == "SLBL") {
            int32_t n = Int(r, "SLBL");
            Line("count " + N(n));
            CheckCount(*r, n, 5, "labels");
            for (int32_t i = 0; i < n; ++i) {
                std::string name = Text(r, "label");
                Line(Quote(name) + " = " + N(Int(r, "label")));
            }
        } else if (tag == "FUNC") {
            int32_t n = Int(r, "FUNC");
            Line("count " + N(n) + " (shape of version " + N(version_) + ")");
            // 25 is six integers and an empty name's terminator. The crc of later versions only
            // makes a record longer, so this minimum holds for every version.
            CheckCount(*r, n, 25, "functions");
            for (int32_t i = 0; i < n; ++i) {
                int32_t entry = Int(r, "function");
                std::string name = Text(r, "function");
                int32_t scen = Int(r, "function"), ret = Int(r, "function"), rs = Int(r, "function");
                int32_t args = Int(r, "function"), vars = Int(r, "function");
                std::string crc;
                // Stored from version 4 on. The cast prints it unsigned, so a stored -1 shows as
                // 4294967295.
                if (version_ >= 4) crc = " crc=" + N(uint32_t(Int(r, "function")));
                Line("function " + N(i) + ": " + Quote(name) + " entry=" + N(entry) + " scenario=" + N(scen) +
                     " ret=" + N(ret) + " retstruct=" + N(rs) + " args=" + N(args) + " vars=" + N(vars) + crc);
                // The variable records follow their function directly and have to be consumed
                // before the next one. Their number comes from vars; args is only printed.
                Variables(r, vars);
            }
        } else if (tag == "FNCT") {
            int32_t unused = Int(r, "FNCT"), n = Int(r, "FNCT");
            Line("unused " + N(unused) + " count " + N(n));
            // 17 is an empty name's terminator plus four integers, as these records have no entry,
            // scenario or crc.
            CheckCount(*r, n, 17, "function types");
            for (int32_t i = 0; i < n; ++i) {
                std::string name = Text(r, "function type");
                int32_t ret = Int(r, "function type"), rs = Int(r, "function type");
                int32_t args = Int(r, "function type"), vars = Int(r, "function type");
                Line("type " + N(i) + ": " + Quote(name) + " ret=" + N(ret) + " retstruct=" + N(rs) + " args=" + N(args) +
                     " vars=" + N(vars));
                Variables(r, vars);
            }
        } else if (tag == "STRT") {
            int32_t n = Int(r, "STRT");
            Line("count " + N(n));
            CheckCount(*r, n, 13, "structs");
            for (int32_t i = 0; i < n; ++i) {
                std::string name = Text(r, "struct");
                int32_t ctor = Int(r, "struct"), dtor = Int(r, "struct"), members = Int(r, "struct");
                Line("struct " + N(i) + ": " + Quote(name) + " ctor=" + N(ctor) + " dtor=" + N(dtor) + " members=" + N(members));
                Variables(r, members);
            }
        } else if (tag == "GLOB") {
            int32_t n = Int(r, "GLOB");
            Line("count " + N(n) + " (shape of version " + N(version_) + ")");
            // The minimum is that of a plain variable record, since the group is present only from
            // version 5 on.
            CheckCount(*r, n, 13, "globals");
            for (int32_t i = 0; i < n; ++i) {
                std::string v = Variable(r);
                if (version_ >= 5) v += " group=" + N(Int(r, "global"));
                Line("global " + N(i) + ": " + v);
            }
        } else if (tag == "GSET") {
            int32_t n = Int(r, "GSET");
            Line("count " + N(n));
            // 9 is two integers plus the shortest value, an empty text of one byte.
            CheckCount(*r, n, 9, "initial values");
            for (int32_t i = 0; i < n; ++i) {
                int32_t g = Int(r, "initial value"), type = Int(r, "initial value");
                std::string v;
                // The type decides how many bytes the value takes. Every type other than float and
                // string is read as one 4-byte integer.
                if (type == kTypeFloat) {
                    float f;
                    if (!r->ReadFloat(&f)) throw Malformed("cut short reading an initial value");
                    char buf[64];
                    // Nine significant digits are enough to tell any two floats apart.
                    std::snprintf(buf, sizeof buf, "%.9g", double(f));
                    v = buf;
                } else if (type == kTypeString) {
                    v = Quote(Text(r, "initial value"));
                } else {
                    v = N(Int(r, "initial value"));
                }
                Line("global " + N(g) + " type=" + N(type) + " value " + v);
            }
        } else if (tag == "SWI0") {
            int32_t n = Int(r, "SWI0");
            Line("count " + N(n));
            CheckCount(*r, n, 12, "switch tables");
            for (int32_t i = 0; i < n; ++i) {
                int32_t kind = Int(r, "switch"), def = Int(r, "switch"), cases = Int(r, "switch");
                Line("switch " + N(i) + ": kind=" + N(kind) + " default=" + N(def) + " cases=" + N(cases));
                // This count comes from the image too and needs its own check; a case is a key and
                // a target, 8 bytes.
                CheckCount(*r, cases, 8, "cases");
                ++depth_;
                for (int32_t k = 0; k < cases; ++k) {
                    int32_t key = Int(r, "case");
                    Line("case " + N(key) + " -> " + N(Int(r, "case")));
                }
                --depth_;
            }
        } else if (tag == "HLL0") {
            int32_t n = Int(r, "HLL0");
            Line("libraries " + N(n));
            CheckCount(*r, n, 5, "libraries");
            for (int32_t i = 0; i < n; ++i) {
                std::string lib = Text(r, "library");
                int32_t fc = Int(r, "library");
                Line("library " + N(i) + ": " + Quote(lib) + " functions=" + N(fc));
                CheckCount(*r, fc, 9, "library functions");
                ++depth_;
                for (int32_t k = 0; k < fc; ++k) {
                    std::string fn = Text(r, "library function");
                    int32_t ret = Int(r, "library function"), pc = Int(r, "library function");
                    std::string params;
                    CheckCount(*r, pc, 5, "parameters");
                    for (int32_t p = 0; p < pc; ++p) {
                        // The name is read in its own statement so that it is consumed before the
                        // number behind it.
                        std::string pn = Text(r, "parameter");
                        params += (p ? ", " : "") + Quote(pn) + ":" + N(Int(r, "parameter"));
                    }
                    Line("function " + N(k) + ": " + Quote(fn) + " ret=" + N(ret) + " params=" + N(pc) + " (" + params + ")");
                }
                --depth_;
            }
        } else {
            // Nothing tells how long an unknown chunk is, so there is no way to step over it and
            // the listing ends here.
            throw Malformed("unknown chunk " + Quote(tag));
        }
        --depth_;
    }

    std::string* out_;
    bool utf8_;
    int depth_ = 0;
    int32_t version_ = 0;
};

// Reads a little-endian word byte by byte, so it works at any alignment and on any host byte
// order.
uint32_t Word(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

// Decodes in a straight line from offset 0 without following jumps. An instruction is a 2-byte
// opcode followed by 4-byte operands. Bytes that do not decode are listed as raw data, so there is
// no failure to report.
void Disassemble(const uint8_t* code, size_t size, std::string* out) {
    size_t at = 0;
    char buf[128];
    while (at < size) {
        if (size - at < 2) {
            std::snprintf(buf, sizeof buf, "    %08zX  u8 0x%02X\n", at, code[at]);
            *out += buf;
            ++at;
            continue;
        }
        uint16_t opc = uint16_t(code[at] | code[at + 1] << 8);
        const orvanevm::OpcodeInfo* op = orvanevm::FindOpcode(opc);
        // op is tested first because the size is looked up through it. Only the opcode's two bytes
        // are skipped here, so the bytes behind an undefined one are tried as opcodes in turn.
        if (!op || size - at < size_t(orvanevm::InstructionSize(*op))) {
            std::snprintf(buf, sizeof buf, "    %08zX  u16 0x%04X%s\n", at, opc, op ? "  ; operands cut short" : "  ; undefined");
            *out += buf;
            at += 2;
            continue;
        }
        std::snprintf(buf, sizeof buf, "    %08zX  %s", at, op->name);
        *out += buf;
        for (int k = 0; k < op->operandCount; ++k) {
            // Operand 1 of an instruction at 0x10 is read from 0x10 + 2 + 4 = 0x16.
            uint32_t w = Word(code + at + 2 + 4 * k);
            if (op->operands[k] == orvanevm::OperandKind::Float) {
                float f;
                std::memcpy(&f, &w, 4);
                std::snprintf(buf, sizeof buf, " %.9g", double(f));
            } else if (op->operands[k] == orvanevm::OperandKind::CodeOffset) {
                std::snprintf(buf, sizeof buf, " 0x%X", w);
            } else {
                std::snprintf(buf, sizeof buf, " %d", int32_t(w));
            }
            *out += buf;
        }
        *out += "\n";
        at += size_t(orvanevm::InstructionSize(*op));
    }
}

bool DumpVdbPayload(const std::vector<uint8_t>& payload, std::string* out, bool utf8) {
    try {
        Dumper(out, utf8).Payload(payload);
        return true;
    } catch (const Malformed& e) {
        *out += std::string("error: ") + e.what() + "\n";
        return false;
    }
}

bool DumpVdb(const std::vector<uint8_t>& image, std::string* out, bool utf8) {
    if (image.size() < 16) {
        *out += "error: " + std::to_string(image.size()) + " bytes, shorter than the 16-byte header\n";
        return false;
    }
    uint32_t unpacked = Word(&image[8]), packed = Word(&image[12]);
    char buf[160];
    // Printed before the checks, so a refused file still shows its header fields. The precision in
    // %.3s is needed because the magic has no terminator.
    std::snprintf(buf, sizeof buf, "header magic \"%.3s\" byte3=0x%02X word4=%u unpacked=%u packed=%u file=%zu\n",
                  reinterpret_cast<const char*>(image.data()), image[3], Word(&image[4]), unpacked, packed, image.size());
    *out += buf;
    if (std::memcmp(image.data(), "ZI2", 3) != 0 || Word(&image[4]) != 0) {
        *out += "error: not a script image container\n";
        return false;
    }
    // The subtraction cannot wrap, as the header length was tested above. Deflate expands by about
    // 1032 to 1 at most, so a larger claim is refused before memory is allocated for it: 10 packed
    // bytes may claim up to 10384.
    if (packed > image.size() - 16 || unpacked == 0 || uint64_t(unpacked) > 1032ull * packed + 64) {
        *out += "error: implausible sizes\n";
        return false;
    }
    std::vector<uint8_t> payload(unpacked);
    uLongf n = unpacked;
    uLong srcLen = packed;
    int rc = uncompress2(payload.data(), &n, &image[16], &srcLen);
    // uncompress2 sets n to the bytes really produced. Z_OK alone would accept a stream shorter
    // than stated and leave zeros at the end of the payload.
    if (rc != Z_OK || n != unpacked) {
        *out += "error: the payload does not inflate to the stated size\n";
        return false;
    }
    return DumpVdbPayload(payload, out, utf8);
}

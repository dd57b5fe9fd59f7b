// The assembler and dumper that every later test builds images with.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tests/support/image_test_support.h"
#include "tools/vdbdump/vdbdump.h"

using namespace orvanevm;

namespace {
// In C++20 a u8 literal has type char8_t; the cast keeps its bytes and lets them go into a
// std::string.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Uses EXPECT, so a source that fails to assemble is reported and the test goes on with whatever
// payload there is.
std::vector<uint8_t> Payload(const std::string& src) {
    std::vector<uint8_t> p;
    std::string error;
    EXPECT_TRUE(AssembleVdbPayload(src, &p, &error)) << error;
    return p;
}

// The reverse of Payload: success is the test failure here, and the message is returned for
// comparison.
std::string AsmError(const std::string& src) {
    std::vector<uint8_t> p;
    std::string error;
    EXPECT_FALSE(AssembleVdbPayload(src, &p, &error));
    return error;
}
}  // namespace

TEST(Vdbasm, Utf8SourcesBecomeCp932) {
    // u8 literals stay UTF-8; the plain literal beside it is CP932 already.
    auto a = Payload(U8(u8"STR0 { \"ワールド\" }\nFUNC { 関数 }"));
    auto b = Payload("STR0 { \"ワールド\" }\nFUNC { 関数 }");
    EXPECT_EQ(a, b);
    std::string expect = "STR0";
    // The count 1 as a little-endian word, four characters of two bytes each, and a terminator.
    // The explicit lengths are needed because a plain literal would end at its first zero byte.
    expect += std::string("\x01\0\0\0", 4) + "\x83\x8F\x81\x5B\x83\x8B\x83\x68" + std::string(1, '\0');
    // Only the front is compared, since the FUNC chunk follows it.
    EXPECT_EQ(std::string(a.begin(), a.begin() + long(expect.size())), expect);
    // Escapes are raw bytes; forced CP932 keeps bytes that look like UTF-8.
    auto c = Payload("STR0 { \"a\\x82\\n\\0z\" }");
    // Skipping 8 bytes passes the tag and the count. The six left are a, 0x82, newline, the
    // embedded zero, z and the terminator.
    EXPECT_EQ(std::string(c.begin() + 8, c.end()), std::string("a\x82\n\0z\0", 6));
    auto d = Payload("encoding cp932\nSTR0 { \"\xC3\xA7\" }");
    EXPECT_EQ(std::string(d.begin() + 8, d.end()), std::string("\xC3\xA7\0", 3));
    // 0x83 cannot start a UTF-8 character, so the source is refused, and on the second line, where
    // the string stands.
    EXPECT_NE(AsmError("encoding utf8\nSTR0 { \"\x83\x8F\" }").find("line 2"), std::string::npos);
    EXPECT_NE(AsmError(U8(u8"STR0 { \"\U0001F600\" }")).find("no CP932 form"), std::string::npos);
}

TEST(Vdbasm, ShiftJisTrailBackslashIsNoEscape) {
    // 表 and ソ end in 0x5C; in CP932 text they stay whole, in UTF-8 text too.
    auto cp932 = Payload("STR0 { \"表ソ\\n\" }");
    auto utf8 = Payload(U8(u8"STR0 { \"表ソ\\n\" }"));
    EXPECT_EQ(cp932, utf8);
    // Both 0x5C trail bytes survive, while the backslash and n after them still turn into a
    // newline.
    std::string expect = std::string("STR0\x01\0\0\0", 8) + "\x95\x5C\x83\x5C\n" + std::string(1, '\0');
    EXPECT_EQ(std::string(cp932.begin(), cp932.begin() + long(expect.size())), expect);
}

TEST(Vdbasm, RecordShapesFollowTheVersionInEffect) {
    // A function record carries its CRC from version 4; a global its group from 5.
    EXPECT_EQ(Payload("shape 4\nFUNC { f }").size(), Payload("shape 3\nFUNC { f }").size() + 4);
    EXPECT_EQ(Payload("shape 5\nGLOB { int g }").size(), Payload("shape 4\nGLOB { int g }").size() + 4);
    // VERS itself adds 8 bytes, tag and number, and the group that g now carries adds 4. Without
    // VERS or shape the global has no group.
    EXPECT_EQ(Payload("VERS 6\nGLOB { int g }").size(), Payload("GLOB { int g }").size() + 12);
}

TEST(Vdbasm, ErrorsNameTheLine) {
    const struct {
        const char* src;
        const char* expect;
    } cases[] = {
        {"VERS 6\nCODE {\n  NOPE 1\n}", "line 3: unknown instruction 'NOPE'"},
        {"CODE { JUMP nowhere }", "line 1: unknown label 'nowhere'"},
        {"CODE { PUSH }", "line 1: PUSH needs 1 operands"},
        {"CODE { a: a: }", "line 1: label defined twice: a"},
        {"STR0 { \"open", "line 1: unterminated string"},
        {"\n\nBOGUS 1", "line 3: unknown chunk 'BOGUS'"},
        {"MAIN nothing", "line 1: unknown function 'nothing'"},
        {"CODE { CALLHLL Nope F }", "line 1: unknown library 'Nope'"},
        {"FUNC { f ret=strung }", "line 1: unknown type 'strung'"},
        {"KEYC 0x100000000", "line 1: number out of 32-bit range: 0x100000000"},
        {"STR0 { \"a\" ", "line 1: missing }"},
    };
    // The whole message is compared, line number included; the source is printed to show which
    // case failed.
    for (const auto& c : cases) EXPECT_EQ(AsmError(c.src), c.expect) << c.src;
}

// Each name looked up has index 1 in its list, so a lookup that just gave 0 would be noticed.
TEST(Vdbasm, OperandsResolveByName) {
    auto p = Payload(R"(
STR0 { "a" "b" }
MSG0 { "m0" "m1" }
STRT { S T }
FUNC { f g }
SWI0 { int name=sw0 { }  string name=sw1 { } }
HLL0 { L0 { x }  L1 { y z } }
CODE {
  S_PUSH "b"  CallMessage "m1"  SR_REF T  CALLFUNC g  CMD_STRSWITCH sw1  CALLHLL L1 z  F_PUSH -2.5  JUMP g
g:
}
)");
    // The code is the last chunk: its words follow the opcodes.
    const uint8_t* code = p.data() + p.size() - 52;
    // Builds a little-endian word byte by byte, as the operands lie at offsets that need not be
    // aligned.
    auto word = [&](int at) { return int32_t(code[at] | code[at + 1] << 8 | code[at + 2] << 16 | code[at + 3] << 24); };
    // An opcode takes 2 bytes and an operand 4, so one-operand instructions start 6 bytes apart
    // and the operand lies 2 bytes in. CALLHLL at 30 has operands at 32 and 36, which puts F_PUSH
    // at 40 and its operand at 42.
    EXPECT_EQ(word(2), 1);        // "b"
    EXPECT_EQ(word(8), 1);        // "m1"
    EXPECT_EQ(word(14), 1);       // T
    EXPECT_EQ(word(20), 1);       // g
    EXPECT_EQ(word(26), 1);       // sw1
    EXPECT_EQ(word(32), 1);       // L1
    EXPECT_EQ(word(36), 1);       // z
    float f;
    // The operand holds the bits of a float, so they are copied over, not converted as a number.
    int32_t bits = word(42);
    std::memcpy(&f, &bits, 4);
    EXPECT_EQ(f, -2.5f);
    // JUMP takes the label g, not function g, which would give 1. The label stands after the last
    // instruction, hence 52, the length of the code.
    EXPECT_EQ(word(48), 52);      // label g at the end
}

TEST(Vdbasm, ContainerIsPlainZlibAndTheToolsRun) {
    std::string py = orvanevm::testing::Python();
    std::string dir = ::testing::TempDir();
    std::string src = dir + "/vdbtools.vdbs", img = dir + "/vdbtools.vdb", dump = dir + "/vdbtools.txt";
    {
        // The inner scope closes the stream, so the source is fully written before the assembler
        // opens it.
        std::ofstream f(src, std::ios::binary);
        f << U8(u8"VERS 6\nSTR0 { \"日本語\" }\nFUNC { main }\nCODE { main: PUSH 7 RETURN }\n");
    }
    std::string bin = orvanevm::testing::ToolDir();
    // ASSERT stops the test here, because the steps below need the files this command writes.
    ASSERT_EQ(std::system((bin + "/vdbasm " + src + " -o " + img).c_str()), 0);
    ASSERT_EQ(std::system((bin + "/vdbdump " + img + " > " + dump).c_str()), 0);
    std::ifstream d(dump);
    std::string listing((std::istreambuf_iterator<char>(d)), std::istreambuf_iterator<char>());
    // The string is stored as CP932 in the image, yet the listing has to show it as UTF-8.
    EXPECT_NE(listing.find(U8(u8"0: \"日本語\"")), std::string::npos) << listing;
    EXPECT_NE(listing.find("00000000  PUSH 7\n    00000006  RETURN\n"), std::string::npos) << listing;
    // Where Python is available, its own zlib unpacks the stream from byte 16, which checks the
    // container independently of this program's code. An empty path skips the step.
    if (!py.empty()) {
        std::string cmd = py +
                          " -c \"import zlib,struct,sys; b=open(sys.argv[1],'rb').read();"
                          " assert b[:3]==b'ZI2'; u,p=struct.unpack('<II',b[8:16]); d=zlib.decompress(b[16:16+p]);"
                          " assert len(d)==u and d[:8]==b'VERS\\x06\\x00\\x00\\x00';"
                           " assert '\\u65e5\\u672c\\u8a9e'.encode('cp932') in d\" " + img;
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    // A malformed image makes vdbdump fail with an error line.
    std::vector<uint8_t> bad = orvanevm::testing::Assemble("VERS 6\nraw { bytes \"XY\" }");
    std::string out;
    // Two bytes stand where a 4-byte tag is expected. The dump must fail and still leave the
    // reason in its output.
    EXPECT_FALSE(DumpVdb(bad, &out));
    EXPECT_NE(out.find("error: chunk tag cut short"), std::string::npos);
}

TEST(Vdbdump, ListsEveryChunkKind) {
    auto image = orvanevm::testing::Assemble(R"(
VERS 6  KEYC 1  MAIN 0  MSGF -1  OJMP -1  GVER 2
STR0 { "s" }  MSG0 { "m" }  FNAM { "f" }  OBJG { "g" }  SLBL { l 1 }
STRT { S { int a } }  FUNC { f { int x } }  FNCT { t ret=int }
GLOB { int g group=g }  GSET { g int 3  g float 1.5  g string "x" }
SWI0 { int { 1 0 } }  HLL0 { L { F ret=int { int a float b } } }
CODE { PUSH 5 F_PUSH 0.5 JUMP 0 u16 0x47 }
)");
    std::string out;
    ASSERT_TRUE(DumpVdb(image, &out)) << out;
    // These are the 19 tags that ReadChunks accepts; a new chunk kind needs an entry here and in
    // the source above.
    for (const char* tag : {"VERS", "KEYC", "CODE", "FUNC", "FNCT", "STRT", "GLOB", "GSET", "MSG0", "STR0", "FNAM",
                            "HLL0", "SWI0", "SLBL", "OBJG", "MAIN", "MSGF", "OJMP", "GVER"})
        EXPECT_NE(out.find(std::string("chunk \"") + tag + "\""), std::string::npos) << tag;
    // The dump prints numbers for names: int is type 10, and group g is 0, the first entry of
    // OBJG.
    EXPECT_NE(out.find("global 0: \"g\" type=10 struct=-1 rank=0 group=0"), std::string::npos) << out;
    EXPECT_NE(out.find("global 0 type=11 value 1.5"), std::string::npos) << out;
    EXPECT_NE(out.find("function 0: \"F\" ret=10 params=2 (\"a\":10, \"b\":11)"), std::string::npos) << out;
    // Offsets are hexadecimal and grow by 6 per instruction: 0, 6, 0xC, 0x12. The raw word at the
    // end is listed as undefined, and the dump still succeeds.
    EXPECT_NE(out.find("00000006  F_PUSH 0.5\n    0000000C  JUMP 0x0\n    00000012  u16 0x0047  ; undefined"),
              std::string::npos) << out;
}

// The libraries that keep files of their own: VSFile's value files, MsgSkip's
// read flags, the common system data and the pass registers. Images are
// compared byte for byte; damaged files are read from a table per format.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "include/service_libraries.h"
#include "platform/pathmap.h"
#include "tests/fixtures/library_file_writers.h"
#include "tests/service_libraries/native_call_test_support.h"
#include "tests/service_libraries/service_fakes_test_support.h"
#include "tests/support/responder_access.h"
#include "tests/support/temp_game.h"

namespace {

using fixtures::LeBytes;
using fixtures::PackedFileSpec;
using namespace nativecall;

// Both conversions copy by range and not through a C string, so zero bytes inside a file image
// survive.
std::vector<uint8_t> V(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
std::string S(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

const ComponentDescriptor* const kFileComponents[] = {&kVSFileComponent, &kMsgSkipComponent,
                                                      &kCommonSystemDataComponent, &kPassRegisterComponent};

// Creates the four components around each test over a temporary game folder. The folder and the
// fake main system are members, so they are built before SetUp and destroyed after TearDown; a
// component that writes its file on release still finds both.
class FileLibraries : public ::testing::Test {
protected:
    void SetUp() override { Create(); }
    void TearDown() override { Release(); }
    void Create() {
        // A failed ASSERT leaves only this helper, not the test that called it.
        for (const ComponentDescriptor* c : kFileComponents) ASSERT_TRUE(c->create(nullptr)) << c->name;
    }
    void Release() {
        for (const ComponentDescriptor* c : kFileComponents) c->release();
    }
    // What a restart does to these components.
    void Restart() {
        // Release must come first, since that is when pending files are written. The game folder
        // stays, while names and paths given to the libraries are forgotten and have to be set
        // again.
        Release();
        Create();
    }
    std::vector<uint8_t> File(const std::string& name) const { return V(game.Get(name)); }

    TempGameFolder game;
    ResponderScope responder;
    servicefakes::MainSystem sys;
};

// ---- VSFile ----

TEST_F(FileLibraries, VsfImageIsWrittenWholeAtClose) {
    Text name("values.vsf"), abc("abc");
    ASSERT_TRUE(Yes(kVSFileLibrary, "OpenForWrite", {Str(&name)}));
    EXPECT_TRUE(Yes(kVSFileLibrary, "WriteInt", {Int(5)}));
    EXPECT_TRUE(Yes(kVSFileLibrary, "WriteString", {Str(&abc)}));
    EXPECT_FALSE(game.Exists("values.vsf"));  // nothing on disk before Close
    ASSERT_TRUE(Yes(kVSFileLibrary, "Close"));
    // The header is the tag with its ending zero and a 32-bit 0, eight bytes together. Each value
    // follows behind a type byte: 1 for an integer, 3 for a string, which ends with a zero. Here
    // that makes 8 + 5 + 5 = 18 bytes.
    EXPECT_EQ(File("values.vsf"), (LeBytes().Str("VSF").I32(0).U8(1).I32(5).U8(3).Str("abc").Bytes()));
    // Closed: writes and reads fail.
    EXPECT_FALSE(Yes(kVSFileLibrary, "WriteInt", {Int(1)}));
    int32_t v = 0;
    EXPECT_FALSE(Yes(kVSFileLibrary, "ReadInt", {Slot(&v)}));
}

TEST_F(FileLibraries, VsfValuesComeBackInOrder) {
    Text name("v.vsf"), jp("表示テキスト"), out("old");
    ASSERT_TRUE(Yes(kVSFileLibrary, "OpenForWrite", {Str(&name)}));
    Yes(kVSFileLibrary, "WriteByte", {Int(300)});
    Yes(kVSFileLibrary, "WriteFloat", {Flt(-0.1f)});
    Yes(kVSFileLibrary, "WriteString", {Str(&jp)});
    Yes(kVSFileLibrary, "WriteInt", {Int(INT32_MIN)});
    ASSERT_TRUE(Yes(kVSFileLibrary, "Close"));
    // Offset 9 is the first payload byte: the header fills 0 to 7 and the type byte sits at 8. 300
    // is 0x12C, so 0x2C remains.
    EXPECT_EQ(File("v.vsf")[9], 44);  // the low 8 bits of 300

    ASSERT_TRUE(Yes(kVSFileLibrary, "OpenForRead", {Str(&name)}));
    // Starting from -1 shows that ReadByte sets the whole slot: writing just its low byte would
    // leave a negative number and not 44.
    int32_t b = -1, i = 0;
    float f = 0;
    EXPECT_TRUE(Yes(kVSFileLibrary, "ReadByte", {Slot(&b)}));
    EXPECT_EQ(b, 44);
    EXPECT_TRUE(Yes(kVSFileLibrary, "ReadFloat", {Slot(&f)}));
    // The float has to return with the same bits, not merely a close value.
    EXPECT_EQ(Bits(f), Bits(-0.1f));
    EXPECT_TRUE(Yes(kVSFileLibrary, "ReadString", {Str(&out)}));
    EXPECT_EQ(out.t, "表示テキスト");
    EXPECT_TRUE(Yes(kVSFileLibrary, "ReadInt", {Slot(&i)}));
    EXPECT_EQ(i, INT32_MIN);
    EXPECT_FALSE(Yes(kVSFileLibrary, "ReadInt", {Slot(&i)}));  // past the end
}

TEST_F(FileLibraries, VsfWrongTagConsumesOnlyTheTag) {
    // After the header come 0, 0, 0, 5. ReadInt takes the first 0 and fails, ReadByte uses the
    // next two as type and value, and the last ReadByte meets 5. If a failed read gave its type
    // byte back, that last call would succeed with 5.
    game.Put("t.vsf", S(LeBytes().Str("VSF").I32(0).U8(0).U8(0).U8(0).U8(5)));
    Text name("t.vsf");
    ASSERT_TRUE(Yes(kVSFileLibrary, "OpenForRead", {Str(&name)}));
    int32_t v = 77;
    EXPECT_FALSE(Yes(kVSFileLibrary, "ReadInt", {Slot(&v)}));   // tag 0 taken
    EXPECT_EQ(v, 77);
    EXPECT_TRUE(Yes(kVSFileLibrary, "ReadByte", {Slot(&v)}));   // the payload 0 read as a tag, then 0
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(Yes(kVSFileLibrary, "ReadByte", {Slot(&v)}));  // tag 5
}

TEST_F(FileLibraries, VsfDamagedFiles) {
    // opens tells whether OpenForRead accepts the file. A file of no bytes opens just as a bare
    // header does, but a header that is partly there is refused.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool opens;
    } cases[] = {
        {"version 1", LeBytes().Str("VSF").I32(1), false},
        {"another tag", LeBytes().Str("VSG").I32(0), false},
        {"tag without its zero", LeBytes().Text("VSF"), false},
        {"version cut short", LeBytes().Str("VSF").U8(0).U8(0).U8(0), false},
        {"header only", LeBytes().Str("VSF").I32(0), true},
        {"empty file", {}, true},
    };
    for (const Case& c : cases) {
        game.Put("d.vsf", S(c.bytes));
        Text name("d.vsf");
        EXPECT_EQ(Yes(kVSFileLibrary, "OpenForRead", {Str(&name)}), c.opens) << c.what;
        int32_t v = 0;
        // Holds for both outcomes: either no file was opened or the opened one has no values.
        EXPECT_FALSE(Yes(kVSFileLibrary, "ReadInt", {Slot(&v)})) << c.what;
    }
    Text missing("missing.vsf");
    EXPECT_FALSE(Yes(kVSFileLibrary, "OpenForRead", {Str(&missing)}));
    // A payload cut short fails the read.
    game.Put("s.vsf", S(LeBytes().Str("VSF").I32(0).U8(1).U8(5).U8(0).U8(0).Bytes()));
    // The integer has three of its four payload bytes, and the string further down lacks its
    // ending zero. The starting values 9 and "keep" show that a failed read leaves the script's
    // variable alone.
    Text s("s.vsf"), out("keep");
    ASSERT_TRUE(Yes(kVSFileLibrary, "OpenForRead", {Str(&s)}));
    int32_t v = 9;
    EXPECT_FALSE(Yes(kVSFileLibrary, "ReadInt", {Slot(&v)}));
    EXPECT_EQ(v, 9);
    game.Put("u.vsf", S(LeBytes().Str("VSF").I32(0).U8(3).Text("no end")));
    Text u("u.vsf");
    ASSERT_TRUE(Yes(kVSFileLibrary, "OpenForRead", {Str(&u)}));
    EXPECT_FALSE(Yes(kVSFileLibrary, "ReadString", {Str(&out)}));
    EXPECT_EQ(out.t, "keep");
}

// One file is open at a time. Opening the next one finishes a file being written, as Close would,
// and so does releasing the component; values are not lost when a script forgets to close.
TEST_F(FileLibraries, VsfOpenAndRestartWriteTheOpenFileFirst) {
    Text a("a.vsf"), late("late.vsf");
    ASSERT_TRUE(Yes(kVSFileLibrary, "OpenForWrite", {Str(&a)}));
    Yes(kVSFileLibrary, "WriteInt", {Int(1)});
    ASSERT_TRUE(Yes(kVSFileLibrary, "OpenForRead", {Str(&a)}));  // writes a.vsf, then reads it
    int32_t v = 0;
    EXPECT_TRUE(Yes(kVSFileLibrary, "ReadInt", {Slot(&v)}));
    EXPECT_EQ(v, 1);
    ASSERT_TRUE(Yes(kVSFileLibrary, "OpenForWrite", {Str(&late)}));
    Yes(kVSFileLibrary, "WriteByte", {Int(2)});
    Restart();  // the script never closed it
    EXPECT_EQ(File("late.vsf"), (LeBytes().Str("VSF").I32(0).U8(0).U8(2).Bytes()));
}

TEST_F(FileLibraries, VsfFailedWriteKeepsTheFileOpen) {
    Text bad("no such folder\\x.vsf");
    // Opening for writing does not touch the disk, so a missing folder goes unnoticed until Close.
    ASSERT_TRUE(Yes(kVSFileLibrary, "OpenForWrite", {Str(&bad)}));
    Yes(kVSFileLibrary, "WriteInt", {Int(3)});
    EXPECT_FALSE(Yes(kVSFileLibrary, "Close"));
    EXPECT_TRUE(Yes(kVSFileLibrary, "WriteInt", {Int(4)}));  // still writing, image kept
    game.PutFolder("no such folder");
    EXPECT_TRUE(Yes(kVSFileLibrary, "Close"));
    // Both integers are there behind a single header: the failed Close dropped nothing, and the
    // second one wrote the image from its start.
    EXPECT_EQ(File("no such folder\\x.vsf"), (LeBytes().Str("VSF").I32(0).U8(1).I32(3).U8(1).I32(4).Bytes()));
}

// ---- MsgSkip ----

TEST_F(FileLibraries, MskFlagsAndTheirFile) {
    sys.machine.messages.count = 10;
    Text name("read.msk");
    // The machine already has 10 messages, yet the count is 0, because the library takes it over
    // in Init.
    EXPECT_EQ(Call(kMsgSkipLibrary, "GetNumofMsg").i, 0);
    EXPECT_EQ(Call(kMsgSkipLibrary, "GetFlag", {Int(0)}).i, 0);
    Call(kMsgSkipLibrary, "SetFlag", {Int(0)});  // before Init: nothing
    ASSERT_TRUE(Yes(kMsgSkipLibrary, "Init", {Str(&name)}));
    EXPECT_EQ(Call(kMsgSkipLibrary, "GetNumofFlag").i, 0);
    // Valid numbers are 0 to 9, so -1 and 10 are ignored, and the repeated 9 is not counted twice.
    // That leaves two flags.
    for (int n : {0, 9, -1, 10, 9}) Call(kMsgSkipLibrary, "SetFlag", {Int(n)});
    EXPECT_EQ(Call(kMsgSkipLibrary, "GetNumofMsg").i, 10);
    EXPECT_EQ(Call(kMsgSkipLibrary, "GetNumofFlag").i, 2);
    EXPECT_EQ(Call(kMsgSkipLibrary, "GetFlag", {Int(9)}).i, 1);
    EXPECT_EQ(Call(kMsgSkipLibrary, "GetFlag", {Int(8)}).i, 0);
    EXPECT_EQ(Call(kMsgSkipLibrary, "GetFlag", {Int(10)}).i, 0);
    Text other("other.msk");
    // A second Init reports success but keeps the first file name, which is why other.msk never
    // appears.
    EXPECT_TRUE(Yes(kMsgSkipLibrary, "Init", {Str(&other)}));  // ignored
    EXPECT_FALSE(game.Exists("read.msk"));  // nothing written while the game runs
    Restart();
    // Behind tag and version come an identity string, the message count, the byte count and the
    // flags. Ten messages need (10 + 7) / 8 = 2 bytes. Message n is bit 0x80 >> (n % 8) of byte n
    // / 8, so message 0 gives 0x80 in the first byte and message 9 gives 0x40 in the second.
    EXPECT_EQ(File("read.msk"), (LeBytes().Str("MSK").I32(0).Str("").I32(10).I32(2).U8(0x80).U8(0x40).Bytes()));
    EXPECT_FALSE(game.Exists("other.msk"));
    EXPECT_FALSE(game.Exists("read.msk.bak"));
    // The next run reads them back.
    ASSERT_TRUE(Yes(kMsgSkipLibrary, "Init", {Str(&name)}));
    EXPECT_EQ(Call(kMsgSkipLibrary, "GetFlag", {Int(0)}).i, 1);
    EXPECT_EQ(Call(kMsgSkipLibrary, "GetNumofFlag").i, 2);
}

TEST_F(FileLibraries, MskCountMismatches) {
    // Written by a game of 20 messages, read by one of 10: the first two bytes.
    game.Put("m.msk", S(LeBytes().Str("MSK").I32(0).Str("ID").I32(20).I32(3).U8(0xFF).U8(0xC1).U8(0xFF)));
    sys.machine.messages.count = 10;
    Text name("m.msk");
    ASSERT_TRUE(Yes(kMsgSkipLibrary, "Init", {Str(&name)}));
    // 0xFF has 8 bits set and 0xC1 has 3. The lowest bit of 0xC1 would be message 15, which this
    // game of 10 does not have, but it is counted all the same.
    EXPECT_EQ(Call(kMsgSkipLibrary, "GetNumofFlag").i, 11);  // every bit of the two bytes
    EXPECT_EQ(Call(kMsgSkipLibrary, "GetFlag", {Int(9)}).i, 1);
    EXPECT_EQ(Call(kMsgSkipLibrary, "GetFlag", {Int(8)}).i, 1);
    Restart();
    // No flag was set in this run, and still the file is rewritten with the current counts. The
    // third flag byte is gone, while the identity and the bit beyond message 9 are kept.
    EXPECT_EQ(File("m.msk"), (LeBytes().Str("MSK").I32(0).Str("ID").I32(10).I32(2).U8(0xFF).U8(0xC1).Bytes()));

    // Written with 8, read with 20: one byte, the rest clear.
    game.Put("m.msk", S(LeBytes().Str("MSK").I32(0).Str("").I32(8).I32(1).U8(0xAA)));
    // Has to be set before Init, which sizes the flags by it: 20 messages take three bytes, of
    // which the file fills one.
    sys.machine.messages.count = 20;
    ASSERT_TRUE(Yes(kMsgSkipLibrary, "Init", {Str(&name)}));
    // 0xAA is 10101010 in binary: messages 0, 2, 4 and 6.
    EXPECT_EQ(Call(kMsgSkipLibrary, "GetNumofFlag").i, 4);
    EXPECT_EQ(Call(kMsgSkipLibrary, "GetFlag", {Int(0)}).i, 1);
    EXPECT_EQ(Call(kMsgSkipLibrary, "GetFlag", {Int(1)}).i, 0);
    Call(kMsgSkipLibrary, "SetFlag", {Int(19)});
    Restart();
    // Message 19 is in byte 19 / 8 = 2 at bit 0x80 >> 3 = 0x10. The byte in between was not in the
    // old file and is written as 0.
    EXPECT_EQ(File("m.msk"), (LeBytes().Str("MSK").I32(0).Str("").I32(20).I32(3).U8(0xAA).U8(0).U8(0x10).Bytes()));
}

TEST_F(FileLibraries, MskDamagedFilesStartClearAndAreKeptBeforeTheyAreReplaced) {
    const uint8_t all = 0xFF;
    // Each image is refused as a whole. "flags cut short" states three bytes and holds two, and
    // not even those two are used; in "fewer bytes than the count needs", 16 messages would take
    // two bytes and one is given.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"another tag", LeBytes().Str("MSX").I32(0).Str("").I32(8).I32(1).U8(all)},
        {"version 1", LeBytes().Str("MSK").I32(1).Str("").I32(8).I32(1).U8(all)},
        {"no flag bytes", LeBytes().Str("MSK").I32(0).Str("").I32(8).I32(0)},
        {"negative byte count", LeBytes().Str("MSK").I32(0).Str("").I32(8).I32(-1).U8(all)},
        {"flags cut short", LeBytes().Str("MSK").I32(0).Str("").I32(24).I32(3).U8(all).U8(all)},
        {"identity without its end", LeBytes().Str("MSK").I32(0).Text("ID")},
        {"fewer bytes than the count needs", LeBytes().Str("MSK").I32(0).Str("").I32(16).I32(1).U8(all)},
        {"empty file", {}},
    };
    sys.machine.messages.count = 16;
    Text name("d.msk");
    for (const Case& c : cases) {
        game.Put("d.msk", S(c.bytes));
        // A copy left by the case before would otherwise hide that this one made none.
        std::filesystem::remove(game.Native("d.msk.bak"));
        // Damage does not make Init fail; the library goes on with clear flags.
        ASSERT_TRUE(Yes(kMsgSkipLibrary, "Init", {Str(&name)})) << c.what;
        EXPECT_EQ(Call(kMsgSkipLibrary, "GetNumofFlag").i, 0) << c.what;
        Call(kMsgSkipLibrary, "SetFlag", {Int(3)});
        Restart();
        // The damaged file is kept byte for byte under the added .bak, and only then does the new
        // one take its name. Message 3 gives 0x80 >> 3 = 0x10 in the first of two bytes.
        EXPECT_EQ(File("d.msk.bak"), c.bytes) << c.what;
        EXPECT_EQ(File("d.msk"), (LeBytes().Str("MSK").I32(0).Str("").I32(16).I32(2).U8(0x10).U8(0).Bytes())) << c.what;
    }
}

TEST_F(FileLibraries, MskIdentityReadBeforeTheDamageIsKept) {
    // The identity is complete, but of three stated flag bytes only one is there.
    const std::vector<uint8_t> damaged = LeBytes().Str("MSK").I32(0).Str("Game-ID").I32(24).I32(3).U8(0xFF);
    game.Put("i.msk", S(damaged));
    sys.machine.messages.count = 16;
    Text name("i.msk");
    ASSERT_TRUE(Yes(kMsgSkipLibrary, "Init", {Str(&name)}));
    EXPECT_EQ(Call(kMsgSkipLibrary, "GetNumofFlag").i, 0);
    Call(kMsgSkipLibrary, "SetFlag", {Int(0)});
    Restart();
    EXPECT_EQ(File("i.msk.bak"), damaged);
    // The identity was read ahead of the damage and goes into the new file. The flags start clear,
    // so the 0xFF is gone and message 0, set in this run, is the one bit left.
    EXPECT_EQ(File("i.msk"), (LeBytes().Str("MSK").I32(0).Str("Game-ID").I32(16).I32(2).U8(0x80).U8(0).Bytes()));
}

TEST_F(FileLibraries, MskInitNeedsTheMachinesMessages) {
    Text name("x.msk");
    // The machine exists but gives no messages; below there is no machine at all. Both make Init
    // fail, and neither failure stands in the way of a later Init.
    sys.machine.answersMessages = false;
    EXPECT_FALSE(Yes(kMsgSkipLibrary, "Init", {Str(&name)}));
    sys.hasMachine = false;
    EXPECT_FALSE(Yes(kMsgSkipLibrary, "Init", {Str(&name)}));
    sys.hasMachine = sys.machine.answersMessages = true;
    sys.machine.messages.count = 0;  // nothing to keep: no file
    EXPECT_TRUE(Yes(kMsgSkipLibrary, "Init", {Str(&name)}));
    Restart();
    EXPECT_FALSE(game.Exists("x.msk"));
}

// ---- CommonSystemData ----

std::vector<uint8_t> CsdBodyAB() {
    // A count, then name, type and value for each property. Type 1 is an integer and type 4 a
    // bool, which also takes 32 bits. The body is 4 + 10 + 10 = 24 bytes long.
    return LeBytes().I32(2).Str("a").I32(1).I32(-1).Str("b").I32(4).I32(1);
}

TEST_F(FileLibraries, CsdTypesStayAsFirstSet) {
    Text a("a"), never("never"), out("out");
    EXPECT_TRUE(Yes(kCommonSystemDataLibrary, "SetDataInt", {Str(&a), Int(5)}));
    // The first set made "a" an integer. Setting or getting it as a float fails and changes
    // neither the stored 5 nor the caller's variable.
    EXPECT_FALSE(Yes(kCommonSystemDataLibrary, "SetDataFloat", {Str(&a), Flt(1.5f)}));
    int32_t i = 0;
    float f = 7.0f;
    EXPECT_TRUE(Yes(kCommonSystemDataLibrary, "GetDataInt", {Str(&a), Slot(&i)}));
    EXPECT_EQ(i, 5);
    EXPECT_FALSE(Yes(kCommonSystemDataLibrary, "GetDataFloat", {Str(&a), Slot(&f)}));
    EXPECT_EQ(f, 7.0f);
    EXPECT_FALSE(Yes(kCommonSystemDataLibrary, "GetDataString", {Str(&never), Str(&out)}));
    EXPECT_EQ(out.t, "out");
    int32_t b = 5;
    // The failed GetDataString did not create the property, so its type is still open and a bool
    // can be set.
    EXPECT_TRUE(Yes(kCommonSystemDataLibrary, "SetDataBool", {Str(&never), Int(1)}));
    EXPECT_TRUE(Yes(kCommonSystemDataLibrary, "GetDataBool", {Str(&never), Slot(&b)}));
    EXPECT_EQ(b, 1);
    // No path: nothing is written at the restart.
    Restart();
    EXPECT_TRUE(game.NamesIn("").empty());
}

TEST_F(FileLibraries, CsdWrittenAtDestroyAndReadAfterARestart) {
    Text path("common.csd"), a("a"), b("b"), f("f"), s("s"), text("日本語の値");
    Call(kCommonSystemDataLibrary, "SetFullPathSaveFileName", {Str(&path)});
    // A missing file is an ordinary first start and counts as loaded.
    EXPECT_TRUE(Yes(kCommonSystemDataLibrary, "LoadAtStartup"));  // no file yet
    // Set in the order b, a, but the body read back further down has a first: properties are
    // written sorted by name.
    Yes(kCommonSystemDataLibrary, "SetDataBool", {Str(&b), Int(1)});
    Yes(kCommonSystemDataLibrary, "SetDataInt", {Str(&a), Int(-1)});
    EXPECT_FALSE(game.Exists("common.csd"));
    Restart();
    const std::vector<uint8_t> file = File("common.csd");
    ASSERT_GE(file.size(), 16u);
    // The 16-byte header holds the tag, the version, the size of the unpacked body (24) and the
    // size of the packed body. The last is compared with the real length of the rest, because the
    // test does not fix how well the body packs.
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 12), LeBytes().Str("CSD").I32(0).I32(CsdBodyAB().size()).Bytes());
    EXPECT_EQ(file[12] | file[13] << 8 | file[14] << 16 | file[15] << 24, int(file.size() - 16));
    EXPECT_EQ(fixtures::InflatePackedBody(file), CsdBodyAB());

    Call(kCommonSystemDataLibrary, "SetFullPathSaveFileName", {Str(&path)});
    Yes(kCommonSystemDataLibrary, "SetDataInt", {Str(&f), Int(3)});  // dropped by the load
    ASSERT_TRUE(Yes(kCommonSystemDataLibrary, "LoadAtStartup"));
    int32_t v = 0;
    EXPECT_FALSE(Yes(kCommonSystemDataLibrary, "GetDataInt", {Str(&f), Slot(&v)}));
    EXPECT_TRUE(Yes(kCommonSystemDataLibrary, "GetDataInt", {Str(&a), Slot(&v)}));
    EXPECT_EQ(v, -1);
    // "f" was an integer before the load. The load emptied the store and its type went with it, so
    // a float is accepted now.
    Yes(kCommonSystemDataLibrary, "SetDataFloat", {Str(&f), Flt(-0.1f)});
    Yes(kCommonSystemDataLibrary, "SetDataString", {Str(&s), Str(&text)});
    Restart();
    // The path does not outlive a restart and has to be set before each load.
    Call(kCommonSystemDataLibrary, "SetFullPathSaveFileName", {Str(&path)});
    ASSERT_TRUE(Yes(kCommonSystemDataLibrary, "LoadAtStartup"));
    float fv = 0;
    Text out;
    EXPECT_TRUE(Yes(kCommonSystemDataLibrary, "GetDataFloat", {Str(&f), Slot(&fv)}));
    EXPECT_EQ(Bits(fv), Bits(-0.1f));
    EXPECT_TRUE(Yes(kCommonSystemDataLibrary, "GetDataString", {Str(&s), Str(&out)}));
    EXPECT_EQ(out.t, "日本語の値");
    EXPECT_FALSE(game.Exists("common.csd.bak"));
}

TEST_F(FileLibraries, CsdEmptyStoreWithAPathWritesACountOfZero) {
    Text path("e.csd");
    Call(kCommonSystemDataLibrary, "SetFullPathSaveFileName", {Str(&path)});
    Restart();
    // The path alone is enough for a file to be written; the body is then just the four bytes of
    // the count.
    EXPECT_EQ(fixtures::InflatePackedBody(File("e.csd")), LeBytes().I32(0).Bytes());
}

TEST_F(FileLibraries, CsdBodyShorterThanItsStatedSizeLoadsWhatItHolds) {
    // States 24 + 40 = 64 bytes where the stream unpacks to 24.
    game.Put("s.csd", S(fixtures::WritePackedFile(CsdBodyAB(), {.tag = "CSD", .unpackedSize = int64_t(CsdBodyAB().size()) + 40})));
    Text path("s.csd"), a("a"), b("b"), before("before");
    Call(kCommonSystemDataLibrary, "SetFullPathSaveFileName", {Str(&path)});
    Yes(kCommonSystemDataLibrary, "SetDataInt", {Str(&before), Int(1)});
    ASSERT_TRUE(Yes(kCommonSystemDataLibrary, "LoadAtStartup"));
    int32_t v = 0, on = 0;
    // A load replaces the store, it does not merge: the property set before it is gone.
    EXPECT_FALSE(Yes(kCommonSystemDataLibrary, "GetDataInt", {Str(&before), Slot(&v)}));
    EXPECT_TRUE(Yes(kCommonSystemDataLibrary, "GetDataInt", {Str(&a), Slot(&v)}));
    EXPECT_EQ(v, -1);
    EXPECT_TRUE(Yes(kCommonSystemDataLibrary, "GetDataBool", {Str(&b), Slot(&on)}));
    EXPECT_EQ(on, 1);
    // The rewrite keeps the values read, and nothing needed keeping aside.
    Restart();
    EXPECT_EQ(fixtures::InflatePackedBody(File("s.csd")), CsdBodyAB());
    EXPECT_FALSE(game.Exists("s.csd.bak"));
}

TEST_F(FileLibraries, CsdDamagedFiles) {
    const std::vector<uint8_t> body = CsdBodyAB();
    // The second property has a type the library does not know; "a" stands ahead of it and is
    // still read.
    const std::vector<uint8_t> typeFive = LeBytes().I32(2).Str("a").I32(1).I32(-1).Str("c").I32(5).I32(0);
    // Damage found in the header or while unpacking leaves the store as it was. Once the body is
    // being read the store has been emptied, so earlier properties are gone and those ahead of the
    // damage stay, even though the load reports failure. A stated size of 0 or a file of no bytes
    // counts as loaded without touching the store, while a count of 0 or less empties it.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        bool loads;
        bool keepsEarlier;  // the property set before the load is still there
        bool hasA;          // "a" was read from the file
    } cases[] = {
        {"version 1", fixtures::WritePackedFile(body, {.tag = "CSD", .version = 1}), false, true, false},
        {"another tag", fixtures::WritePackedFile(body, {.tag = "CSV"}), false, true, false},
        {"header cut short", fixtures::WritePackedFile(body, {.tag = "CSD", .truncateTo = 14}), false, true, false},
        {"body past the end", fixtures::WritePackedFile(body, {.tag = "CSD", .packedSize = 4096}), false, true, false},
        {"body cut short", fixtures::WritePackedFile(body, {.tag = "CSD", .truncateTo = 30}), false, true, false},
        {"no body after the header", fixtures::WritePackedFile(body, {.tag = "CSD", .truncateTo = 16}), false, true, false},
        // A stream that ends before the stated size is read as what it holds.
        {"stream cut inside the last value", fixtures::WritePackedFile(body, {.tag = "CSD", .streamOf = body.size() - 1}), false, false, true},
        {"stream longer than stated", fixtures::WritePackedFile(body, {.tag = "CSD", .unpackedSize = int64_t(body.size()) - 4}), false, true, false},
        {"size beyond any stream", fixtures::WritePackedFile(body, {.tag = "CSD", .unpackedSize = 0x7FFFFFFF}), false, true, false},
        {"negative size", fixtures::WritePackedFile(body, {.tag = "CSD", .unpackedSize = -5 & 0xFFFFFFFFll}), false, true, false},
        {"negative packed size", fixtures::WritePackedFile(body, {.tag = "CSD", .packedSize = 0xFFFFFFF0ll}), false, true, false},
        {"damaged stream", fixtures::WritePackedFile(body, {.tag = "CSD", .flipStreamByte = true}), false, true, false},
        {"type 5", fixtures::WritePackedFile(typeFive, {.tag = "CSD"}), false, false, true},
        {"count beyond the body", fixtures::WritePackedFile(LeBytes().I32(3).Str("a").I32(1).I32(-1), {.tag = "CSD"}), false, false, true},
        {"body of 3 bytes", fixtures::WritePackedFile({1, 0, 0}, {.tag = "CSD"}), false, false, false},
        {"size 0", fixtures::WritePackedFile(body, {.tag = "CSD", .unpackedSize = 0}), true, true, false},
        {"packed size 0", fixtures::WritePackedFile(body, {.tag = "CSD", .packedSize = 0}), true, true, false},
        {"count 0", fixtures::WritePackedFile(LeBytes().I32(0), {.tag = "CSD"}), true, false, false},
        {"negative count", fixtures::WritePackedFile(LeBytes().I32(-3), {.tag = "CSD"}), true, false, false},
        {"empty file", {}, true, true, false},
    };
    Text path("d.csd"), a("a"), before("before");
    for (const Case& c : cases) {
        game.Put("d.csd", S(c.file));
        std::filesystem::remove(game.Native("d.csd.bak"));
        // Needed in each round, because the Restart that ended the round before dropped the path.
        Call(kCommonSystemDataLibrary, "SetFullPathSaveFileName", {Str(&path)});
        Yes(kCommonSystemDataLibrary, "SetDataInt", {Str(&before), Int(1)});
        EXPECT_EQ(Yes(kCommonSystemDataLibrary, "LoadAtStartup"), c.loads) << c.what;
        int32_t v = 0;
        EXPECT_EQ(Yes(kCommonSystemDataLibrary, "GetDataInt", {Str(&before), Slot(&v)}), c.keepsEarlier) << c.what;
        EXPECT_EQ(Yes(kCommonSystemDataLibrary, "GetDataInt", {Str(&a), Slot(&v)}), c.hasA) << c.what;
        Restart();
        // A file that did not load is kept before the store replaces it.
        EXPECT_EQ(game.Exists("d.csd.bak"), !c.loads) << c.what;
        if (!c.loads) {
            EXPECT_EQ(File("d.csd.bak"), c.file) << c.what;
        }
        // The store is written at the restart whether or not the load succeeded, and its body has
        // at least the four bytes of the count.
        EXPECT_FALSE(fixtures::InflatePackedBody(File("d.csd")).empty()) << c.what;
    }
}

// ---- PassRegister ----

class PassRegisters : public FileLibraries {
protected:
    void SetUp() override {
        FileLibraries::SetUp();
        // The library does not create this folder: without it, writing a register fails.
        std::filesystem::create_directories(game.Root() + "/save/SaveData");
        // Given after the components exist, so the library has to ask for the folder when a
        // register is used and not when it is created. The path is in the program's own form and
        // ends with a backslash.
        sys.path.save = platform::ToProgramPath(game.Root() + "/save") + "\\";
    }
    std::vector<uint8_t> Saved(const std::string& name) const {
        // A missing file also gives an empty vector, so a test that cares about the difference
        // uses SavedExists.
        std::ifstream in(game.Root() + "/save/SaveData/" + name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    bool SavedExists(const std::string& name) const {
        return std::filesystem::exists(game.Root() + "/save/SaveData/" + name);
    }
    void PutSaved(const std::string& name, const std::vector<uint8_t>& bytes) const {
        // The stream is a temporary that ends with the statement, so the file is complete on disk
        // before the next library call.
        std::ofstream(game.Root() + "/save/SaveData/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

TEST_F(PassRegisters, NoFileNameShowsTheMessage) {
    // Register 1 has no file name yet. The call fails and shows one message box; the count checked
    // at the end proves that the later, named call adds none.
    EXPECT_FALSE(Yes(kPassRegisterLibrary, "RegistNumber", {Int(1), Int(5)}));
    EXPECT_EQ(responder.BoxTexts(), std::vector<std::string>{"ファイル名が登録されていない状態で機能が呼び出されました"});
    Text name("p.psr");
    EXPECT_TRUE(Yes(kPassRegisterLibrary, "SetFileName", {Int(1), Str(&name)}));
    EXPECT_TRUE(Yes(kPassRegisterLibrary, "RegistNumber", {Int(1), Int(5)}));
    EXPECT_EQ(responder.BoxTexts().size(), 1u);
}

TEST_F(PassRegisters, EveryChangeRewritesTheFileAndNothingElseDoes) {
    Text name("pass.dat"), hello("こんにちは"), abc("abc");
    Yes(kPassRegisterLibrary, "SetFileName", {Int(7), Str(&name)});
    EXPECT_FALSE(Yes(kPassRegisterLibrary, "ExistText", {Int(7), Str(&hello)}));
    EXPECT_FALSE(SavedExists("pass.dat"));
    EXPECT_TRUE(Yes(kPassRegisterLibrary, "UnregistAll", {Int(7)}));  // already empty
    EXPECT_FALSE(SavedExists("pass.dat"));
    EXPECT_TRUE(Yes(kPassRegisterLibrary, "RegistText", {Int(7), Str(&hello)}));
    // The body is a count of numbers with the numbers, then a count of texts with the texts. Here
    // there are no numbers and one text.
    EXPECT_EQ(fixtures::InflatePackedBody(Saved("pass.dat")), LeBytes().I32(0).I32(1).Str("こんにちは").Bytes());
    for (int n : {5, -1, 3}) EXPECT_TRUE(Yes(kPassRegisterLibrary, "RegistNumber", {Int(7), Int(n)}));
    Yes(kPassRegisterLibrary, "RegistText", {Int(7), Str(&abc)});
    // Both sets are written sorted: 5, -1, 3 become -1, 3, 5 by signed value, and "abc" goes ahead
    // of the text registered before it.
    const std::vector<uint8_t> body = LeBytes().I32(3).I32(-1).I32(3).I32(5).I32(2).Str("abc").Str("こんにちは");
    EXPECT_EQ(fixtures::InflatePackedBody(Saved("pass.dat")), body);
    const std::vector<uint8_t> file = Saved("pass.dat");
    ASSERT_GE(file.size(), 16u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 12), LeBytes().Str("PSR").I32(0).I32(body.size()).Bytes());

    // Calls that change nothing write nothing.
    std::filesystem::remove(game.Root() + "/save/SaveData/pass.dat");
    // 5 is already registered, while the number 4 and this text are not. Each call returns true
    // because the wanted state holds already. The file was removed just before, so a write would
    // show.
    EXPECT_TRUE(Yes(kPassRegisterLibrary, "RegistNumber", {Int(7), Int(5)}));
    EXPECT_TRUE(Yes(kPassRegisterLibrary, "UnregistNumber", {Int(7), Int(4)}));
    EXPECT_TRUE(Yes(kPassRegisterLibrary, "UnregistText", {Int(7), Str(&name)}));
    EXPECT_TRUE(Yes(kPassRegisterLibrary, "ExistNumber", {Int(7), Int(-1)}));
    EXPECT_FALSE(SavedExists("pass.dat"));
    EXPECT_TRUE(Yes(kPassRegisterLibrary, "UnregistNumber", {Int(7), Int(5)}));
    // The file was gone, so this comes from memory: the whole register is written each time, not
    // just the change.
    EXPECT_EQ(fixtures::InflatePackedBody(Saved("pass.dat")),
              LeBytes().I32(2).I32(-1).I32(3).I32(2).Str("abc").Str("こんにちは").Bytes());

    // Nothing at shutdown; a restart reads the file again.
    std::filesystem::remove(game.Root() + "/save/SaveData/pass.dat");
    Yes(kPassRegisterLibrary, "RegistNumber", {Int(7), Int(9)});
    const std::vector<uint8_t> last = Saved("pass.dat");
    Restart();
    EXPECT_EQ(Saved("pass.dat"), last);
    // Register 2 finds what register 7 wrote. The register's number is not part of the file; the
    // name alone decides what is read.
    Yes(kPassRegisterLibrary, "SetFileName", {Int(2), Str(&name)});
    EXPECT_TRUE(Yes(kPassRegisterLibrary, "ExistNumber", {Int(2), Int(9)}));
    EXPECT_TRUE(Yes(kPassRegisterLibrary, "ExistText", {Int(2), Str(&abc)}));
}

TEST_F(PassRegisters, TwoRegistersOfOneFileShareNothing) {
    Text name("same.psr"), t("t");
    Yes(kPassRegisterLibrary, "SetFileName", {Int(1), Str(&name)});
    Yes(kPassRegisterLibrary, "SetFileName", {Int(2), Str(&name)});
    // A register reads its file once, on first use. Asking both now gives each its own empty set
    // before there is a file to read.
    EXPECT_FALSE(Yes(kPassRegisterLibrary, "ExistNumber", {Int(1), Int(10)}));  // both loaded, no file yet
    EXPECT_FALSE(Yes(kPassRegisterLibrary, "ExistNumber", {Int(2), Int(10)}));
    Yes(kPassRegisterLibrary, "RegistNumber", {Int(1), Int(10)});
    EXPECT_EQ(fixtures::InflatePackedBody(Saved("same.psr")), LeBytes().I32(1).I32(10).I32(0).Bytes());
    Yes(kPassRegisterLibrary, "RegistText", {Int(2), Str(&t)});
    // Register 2 never saw the 10 and replaces the file with its own set. The last writer wins,
    // and the number is lost from the file.
    EXPECT_EQ(fixtures::InflatePackedBody(Saved("same.psr")), LeBytes().I32(0).I32(1).Str("t").Bytes());
    EXPECT_FALSE(Yes(kPassRegisterLibrary, "ExistNumber", {Int(2), Int(10)}));
}

TEST_F(PassRegisters, AFailedWriteKeepsTheChange) {
    Text name("p.psr");
    Yes(kPassRegisterLibrary, "SetFileName", {Int(1), Str(&name)});
    std::filesystem::remove_all(game.Root() + "/save/SaveData");
    // False reports the failed write, but the number stays in memory. The next write that succeeds
    // carries it along, which is why 4 and 6 are both in the file below.
    EXPECT_FALSE(Yes(kPassRegisterLibrary, "RegistNumber", {Int(1), Int(4)}));
    EXPECT_TRUE(Yes(kPassRegisterLibrary, "ExistNumber", {Int(1), Int(4)}));
    std::filesystem::create_directories(game.Root() + "/save/SaveData");
    EXPECT_TRUE(Yes(kPassRegisterLibrary, "RegistNumber", {Int(1), Int(6)}));
    EXPECT_EQ(fixtures::InflatePackedBody(Saved("p.psr")), LeBytes().I32(2).I32(4).I32(6).I32(0).Bytes());
    // Without the folders of the main system there is no path.
    sys.missing = {IID_OrvaneIni2};
    Yes(kPassRegisterLibrary, "SetFileName", {Int(3), Str(&name)});
    // The file exists and holds 4, so the failure comes from the missing path. A third register is
    // used because register 1 already has its set in memory.
    EXPECT_FALSE(Yes(kPassRegisterLibrary, "ExistNumber", {Int(3), Int(4)}));
}

TEST_F(PassRegisters, NamesThatLeaveTheSaveFolderAreRefused) {
    int reg = 10;
    // The names step up from SaveData, step into a folder and then further up, start at the root,
    // name a drive, or are just the parent folder. The first two would both end at
    // save/escape.psr, the place checked below.
    for (const char* outside : {"..\\escape.psr", "sub\\..\\..\\escape.psr", "\\escape.psr", "C:escape.psr", ".."}) {
        Text name(outside);
        // Setting such a name succeeds; the refusal comes when the register is used, and without a
        // message box. A new register number per name keeps the cases apart.
        EXPECT_TRUE(Yes(kPassRegisterLibrary, "SetFileName", {Int(reg), Str(&name)})) << outside;
        EXPECT_FALSE(Yes(kPassRegisterLibrary, "RegistNumber", {Int(reg), Int(1)})) << outside;
        EXPECT_FALSE(Yes(kPassRegisterLibrary, "ExistNumber", {Int(reg), Int(1)})) << outside;
        ++reg;
    }
    EXPECT_FALSE(std::filesystem::exists(game.Root() + "/save/escape.psr"));
    EXPECT_TRUE(responder.BoxTexts().empty());
    // A sub-folder of the save folder is inside it.
    std::filesystem::create_directories(game.Root() + "/save/SaveData/sub");
    Text inside("sub\\in.psr");
    Yes(kPassRegisterLibrary, "SetFileName", {Int(1), Str(&inside)});
    EXPECT_TRUE(Yes(kPassRegisterLibrary, "RegistNumber", {Int(1), Int(1)}));
    EXPECT_TRUE(SavedExists("sub/in.psr"));
}

TEST_F(PassRegisters, DamagedFiles) {
    // One number and one text: 4 + 4 + 4 + 2 = 14 bytes.
    const std::vector<uint8_t> body = LeBytes().I32(1).I32(42).I32(1).Str("x");
    // has42 says that the number can be read from the body, loads that the file is accepted.
    // "numbers cut short" has the 42 but is not accepted, so the number must not show up.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        bool loads;
        bool has42;
    } cases[] = {
        {"another tag", fixtures::WritePackedFile(body, {.tag = "PSX"}), false, false},
        {"version 1", fixtures::WritePackedFile(body, {.tag = "PSR", .version = 1}), false, false},
        {"header cut short", fixtures::WritePackedFile(body, {.tag = "PSR", .truncateTo = 10}), false, false},
        {"body past the end", fixtures::WritePackedFile(body, {.tag = "PSR", .packedSize = 999}), false, false},
        {"stream cut inside the numbers", fixtures::WritePackedFile(body, {.tag = "PSR", .streamOf = 6}), false, false},
        {"stream shorter than stated", fixtures::WritePackedFile(body, {.tag = "PSR", .unpackedSize = int64_t(body.size()) + 9}), true, true},
        {"size beyond any stream", fixtures::WritePackedFile(body, {.tag = "PSR", .unpackedSize = 0x40000000}), false, false},
        {"damaged stream", fixtures::WritePackedFile(body, {.tag = "PSR", .flipStreamByte = true}), false, false},
        {"numbers cut short", fixtures::WritePackedFile(LeBytes().I32(2).I32(42), {.tag = "PSR"}), false, true},
        {"no text count", fixtures::WritePackedFile(LeBytes().I32(1).I32(42), {.tag = "PSR"}), false, true},
        {"text without its end", fixtures::WritePackedFile(LeBytes().I32(1).I32(42).I32(1).Text("x"), {.tag = "PSR"}), false, true},
        {"body of 2 bytes", fixtures::WritePackedFile({1, 0}, {.tag = "PSR"}), false, false},
        {"size 0", fixtures::WritePackedFile(body, {.tag = "PSR", .unpackedSize = 0}), true, false},
        {"negative counts", fixtures::WritePackedFile(LeBytes().I32(-1).I32(-1), {.tag = "PSR"}), true, false},
        {"valid", fixtures::WritePackedFile(body, {.tag = "PSR"}), true, true},
        {"empty file", {}, true, false},
    };
    Text name("d.psr");
    for (const Case& c : cases) {
        // Makes register 1 forget the case before; without it the set already in memory would
        // answer and the new file would not be read.
        Restart();
        PutSaved("d.psr", c.file);
        Yes(kPassRegisterLibrary, "SetFileName", {Int(1), Str(&name)});
        // Unlike the common system data, a register does not offer what was read ahead of the
        // damage: the file has to load as a whole.
        EXPECT_EQ(Yes(kPassRegisterLibrary, "ExistNumber", {Int(1), Int(42)}), c.loads && c.has42) << c.what;
        if (!c.loads) {
            // Every call fails, without a message, and the file stays as it was.
            EXPECT_FALSE(Yes(kPassRegisterLibrary, "RegistNumber", {Int(1), Int(1)})) << c.what;
            EXPECT_FALSE(Yes(kPassRegisterLibrary, "UnregistAll", {Int(1)})) << c.what;
            // Refusing the changes is what protects the file here, as no .bak copy is involved: a
            // register that went on empty would overwrite it with its next change.
            EXPECT_EQ(Saved("d.psr"), c.file) << c.what;
            // Until the file is replaced.
            PutSaved("d.psr", fixtures::WritePackedFile(body, {.tag = "PSR"}));
            // A failed load is tried again at the next call, so the replaced file is picked up
            // without a new SetFileName or a restart.
            EXPECT_TRUE(Yes(kPassRegisterLibrary, "ExistNumber", {Int(1), Int(42)})) << c.what;
        }
    }
    EXPECT_TRUE(responder.BoxTexts().empty());
}

}  // namespace

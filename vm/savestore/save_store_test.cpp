// The save buffer, the GD container (checked against Python's zlib) and the
// save store with its in-memory names.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "vm/savestore/save_store.h"
#include "tests/support/temp_game.h"

namespace orvanevm {
namespace {

// Owns the compressor pair for one test. A SaveFolder keeps only a pointer to c, so tests declare
// this object before the store and it is destroyed after it.
class Compressors {
public:
    Compressors() {
        c.decompressor = static_cast<IDecompressor*>(lomba::CreateInterface(IID_Decompressor));
        c.compressor = static_cast<ICompressor*>(lomba::CreateInterface(IID_CompressorLevel1));
    }
    ~Compressors() {
        SafeRelease(c.decompressor);
        SafeRelease(c.compressor);
    }
    SaveCompressors c;
};

// Takes the whole size and ignores the position, so it suits buffers filled by a read. On an
// appended buffer it would include the room grown ahead.
std::string Bytes(const SaveBuffer& b) { return std::string(reinterpret_cast<const char*>(b.Data()), b.Size()); }

// Leaves the position at the end of the bytes, where SaveFolder::Write expects it.
void Fill(SaveBuffer* b, std::string_view bytes) {
    ASSERT_TRUE(b->AppendBytes(bytes.data(), uint32_t(bytes.size())));
}

TEST(SaveBuffer, GrowsAheadAndReadsWithinItsSize) {
    SaveBuffer b;
    const uint8_t one = 7;
    ASSERT_TRUE(b.AppendBytes(&one, 1));
    EXPECT_EQ(b.Size(), 262145u);
    EXPECT_EQ(b.Position(), 1);
    ASSERT_TRUE(b.AppendInt(-2));
    ASSERT_TRUE(b.AppendText("名前"));
    const int32_t ints[] = {1, 2};
    ASSERT_TRUE(b.AppendInts(ints, 2));
    EXPECT_EQ(b.Size(), 262145u) << "no growth while the room lasts";
    // One byte, one integer of 4, two double-byte characters with their NUL, and two integers of
    // 4: 18 bytes.
    EXPECT_EQ(b.Position(), 1 + 4 + 5 + 8);

    SaveBuffer r;
    // Only the 18 written bytes are copied, not the grown room, so the reads below meet a real
    // end.
    ASSERT_TRUE(r.SetFromBytes(b.Data(), b.Position()));
    uint8_t byte;
    int32_t v;
    std::string text;
    ASSERT_TRUE(r.ReadBytes(&byte, 1));
    ASSERT_TRUE(r.ReadInt(&v));
    EXPECT_EQ(v, -2);
    ASSERT_TRUE(r.ReadText(&text));
    EXPECT_EQ(text, "名前");
    ASSERT_TRUE(r.ReadInt(&v));
    ASSERT_TRUE(r.ReadInt(&v));
    EXPECT_EQ(v, 2);
    EXPECT_FALSE(r.ReadInt(&v)) << "past the size";
    EXPECT_FALSE(r.ReadBytes(&byte, 1));

    SaveBuffer unterminated;
    ASSERT_TRUE(unterminated.SetFromBytes("abc", 3));
    EXPECT_FALSE(unterminated.ReadText(&text));
    // A failed ReadText does not move the position.
    EXPECT_EQ(unterminated.Position(), 0);
    // A negative length empties the buffer even though data is given.
    ASSERT_TRUE(unterminated.SetFromBytes("x", -4));
    EXPECT_EQ(unterminated.Size(), 0u);
}

TEST(GDContainer, WrittenFilesAreReadByPlainZlib) {
    // The check needs a Python interpreter, named by this environment variable, and is skipped
    // without one.
    const char* py = std::getenv("MOORVALE_PYTHON");
    if (!py || !*py) GTEST_SKIP() << "no MOORVALE_PYTHON";
    TempGameFolder folder;
    Compressors z;
    std::string payload;
    // The 10000 bytes mix a repeating run of letters with every byte value, NUL and line ends
    // included, so text handling anywhere on the way would show. That is also why the expected
    // file is written in binary mode.
    for (int k = 0; k < 5000; ++k) payload += char('a' + k % 7), payload += char(k);
    ASSERT_TRUE(WriteGDContainer(z.c, "g.sav", reinterpret_cast<const uint8_t*>(payload.data()),
                                 uint32_t(payload.size())));
    { std::ofstream(folder.Native("expect.bin"), std::ios::binary) << payload; }
    // The script checks the header, the little-endian size and the stream without using any of the
    // reading code above, so a mistake shared by writer and reader would still be caught.
    const std::string script =
        "import sys, zlib, struct\n"
        "d = open(sys.argv[1], 'rb').read()\n"
        "want = open(sys.argv[2], 'rb').read()\n"
        "assert d[:4] == b'GD\\x01\\x01', d[:4]\n"
        "assert struct.unpack('<I', d[4:8])[0] == len(want)\n"
        "assert zlib.decompress(d[8:]) == want\n";
    { std::ofstream(folder.Native("check.py")) << script; }
    const std::string cmd = std::string(py) + " " + folder.Native("check.py") + " " + folder.Native("g.sav") + " " +
                            folder.Native("expect.bin");
    // A failed assert ends Python with a nonzero status, which makes this expectation fail.
    EXPECT_EQ(std::system(cmd.c_str()), 0);

    SaveBuffer back;
    ASSERT_TRUE(ReadGDContainer(z.c, "g.sav", &back));
    EXPECT_EQ(Bytes(back), payload);
    EXPECT_EQ(back.Position(), 0);
}

TEST(GDContainer, BadContainersAreRefused) {
    TempGameFolder folder;
    Compressors z;
    const std::string body = "some payload bytes";
    ASSERT_TRUE(WriteGDContainer(z.c, "good.sav", reinterpret_cast<const uint8_t*>(body.data()), uint32_t(body.size())));
    const std::string good = folder.Get("good.sav");
    // Returns a copy of the good file with one byte changed. Offsets 0 and 1 hold the signature, 2
    // and 3 the versions, 4 to 7 the unpacked size.
    auto with = [&](size_t at, char c) {
        std::string f = good;
        f[at] = c;
        return f;
    };
    // The body is 18 bytes, so the two size cases state 19 and 17 in the lowest size byte. The
    // last case puts 0x40 in the highest, stating 1073741842 bytes: that is still below INT32_MAX,
    // so it is the plausibility check that has to refuse it.
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"version 1, 2", with(3, 2)},
        {"version 2, 1", with(2, 2)},
        {"signature", with(0, 'g')},
        {"short file", good.substr(0, 7)},
        {"size above what was packed", with(4, char(body.size() + 1))},
        {"size below what was packed", with(4, char(body.size() - 1))},
        {"truncated stream", good.substr(0, good.size() - 3)},
        {"implausible size", with(7, 0x40)},
    };
    for (const Case& c : cases) {
        folder.Put("bad.sav", c.file);
        SaveBuffer out;
        EXPECT_FALSE(ReadGDContainer(z.c, "bad.sav", &out)) << c.what;
    }
    SaveBuffer out;
    // Default SaveCompressors carry versions 1 and 1, which match the file, so the refusal comes
    // from the null decompressor alone.
    EXPECT_FALSE(ReadGDContainer(SaveCompressors{}, "good.sav", &out)) << "no decompressor";
    // The unchanged file still reads, so the cases above failed because of their edits.
    EXPECT_TRUE(ReadGDContainer(z.c, "good.sav", &out));
}

TEST(SaveFolder, MemoryNamesNeverTouchTheDisk) {
    TempGameFolder folder;
    folder.PutFolder("save");
    Compressors z;
    SaveFolder store(&z.c);
    SaveBuffer b;
    Fill(&b, "0123456789");
    ASSERT_TRUE(store.Write("save", "<memory>save", b, true));
    SaveBuffer r;
    ASSERT_TRUE(store.Read("<memory>save", "save", &r, true));
    // Both calls passed true for compression, yet the bytes come back plain because memory names
    // bypass the container.
    EXPECT_EQ(Bytes(r), "0123456789") << "kept uncompressed";
    EXPECT_FALSE(store.Read("<memory>Save", "save", &r, true)) << "names are case-sensitive";
    EXPECT_TRUE(store.Exists("<memory>save", "save"));
    EXPECT_FALSE(store.Exists("<memory>Save", "save"));
    // The folder on disk is still empty after the memory write.
    EXPECT_TRUE(folder.NamesIn("save").empty());

    // Shorter than the prefix: a disk name.
    ASSERT_TRUE(store.Write("save", "<memo", b, false));
    EXPECT_EQ(folder.Get("save\\<memo"), "0123456789");
    // The count stays at 1, so the short name did not become a memory entry.
    EXPECT_EQ(store.MemoryEntryCount(), 1u);

    EXPECT_TRUE(store.Delete("<memory>save", "save"));
    EXPECT_TRUE(store.Delete("<memory>save", "save")) << "a missing entry is no failure";
    EXPECT_FALSE(store.Exists("<memory>save", "save"));
    // A missing disk file is treated like a missing memory entry.
    EXPECT_TRUE(store.Delete("missing.sav", "save"));

    SaveBuffer empty;
    // An empty buffer still creates an entry, and reading it succeeds with size 0, unlike a
    // compressed read from disk.
    ASSERT_TRUE(store.Write("save", "<memory>e", empty, false));
    ASSERT_TRUE(store.Read("<memory>e", "save", &r, false));
    EXPECT_EQ(r.Size(), 0u);
}

TEST(SaveFolder, CopiesConvertAcrossTheBoundary) {
    TempGameFolder folder;
    folder.PutFolder("save");
    Compressors z;
    SaveFolder store(&z.c);
    SaveBuffer b;
    Fill(&b, "resume state");
    ASSERT_TRUE(store.Write("save", "<memory>a", b, true));
    ASSERT_TRUE(store.Copy("<memory>a", "save", "disk.sav"));
    const std::string disk = folder.Get("save\\disk.sav");
    // The signature and version bytes show that Copy packed the plain memory bytes on their way to
    // disk.
    ASSERT_EQ(disk.substr(0, 4), std::string("GD\x01\x01", 4));
    SaveBuffer r;
    ASSERT_TRUE(ReadGDContainer(z.c, "save\\disk.sav", &r));
    EXPECT_EQ(Bytes(r), "resume state");

    ASSERT_TRUE(store.Copy("disk.sav", "save", "<memory>b"));
    ASSERT_TRUE(store.Read("<memory>b", "save", &r, false));
    EXPECT_EQ(Bytes(r), "resume state") << "the unpacked payload";

    ASSERT_TRUE(store.Copy("disk.sav", "save", "same.sav"));
    // From disk to disk the packed file is copied byte for byte.
    EXPECT_EQ(folder.Get("save\\same.sav"), disk);
    ASSERT_TRUE(store.Copy("<memory>b", "save", "<memory>c"));
    ASSERT_TRUE(store.Read("<memory>c", "save", &r, true));
    EXPECT_EQ(Bytes(r), "resume state");
    // The read of the source fails first, so no destination entry is made.
    EXPECT_FALSE(store.Copy("nothing.sav", "save", "<memory>d"));

    // A compressed read of an empty payload is no save.
    SaveBuffer none;
    // Writing nothing succeeds and leaves a container whose stated size is 0. Only the read turns
    // it down.
    ASSERT_TRUE(store.Write("save", "empty.sav", none, true));
    EXPECT_FALSE(store.Read("empty.sav", "save", &r, true));
}

TEST(SaveFolder, WritesReplaceWholeAndStayInsideTheFolder) {
    TempGameFolder folder;
    folder.PutFolder("save");
    Compressors z;
    SaveFolder store(&z.c);
    // The old contents are longer than the new, so a write over them in place would leave a
    // visible tail.
    folder.Put("save\\s.sav", "old contents that are longer");
    SaveBuffer b;
    Fill(&b, "new");
    ASSERT_TRUE(store.Write("save", "s.sav", b, false));
    EXPECT_EQ(folder.Get("save\\s.sav"), "new");
    EXPECT_EQ(folder.NamesIn("save"), std::vector<std::string>{"s.sav"}) << "no temporary left behind";

    // A name ending in a 0x5C trail byte (ソ) is one component.
    ASSERT_TRUE(store.Write("save", "ソ.sav", b, false));
    EXPECT_TRUE(store.Exists("ソ.sav", "save"));
    // Join must not add a second separator to a folder that already ends with one.
    ASSERT_TRUE(store.Write("save\\", "sub.sav", b, false)) << "a folder given with its separator";
    EXPECT_EQ(folder.Get("save\\sub.sav"), "new");

    // The names climb out directly, climb out by way of a subfolder, start at a root with either
    // slash, name a drive, or are a bare parent step.
    for (const char* name : {"..\\outside.sav", "a\\..\\..\\outside.sav", "\\abs.sav", "/abs.sav", "C:x.sav", ".."}) {
        EXPECT_FALSE(store.Write("save", name, b, false)) << name;
        // Deleting a missing file returns true, so false here shows that the name itself was
        // refused.
        EXPECT_FALSE(store.Delete(name, "save")) << name;
        EXPECT_FALSE(store.Exists(name, "save")) << name;
    }
    // The first two names would have landed here, one level above the save folder.
    EXPECT_FALSE(folder.Exists("outside.sav"));
}

}  // namespace
}  // namespace orvanevm

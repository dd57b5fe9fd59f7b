// The built library as the program sees it: loaded with dlopen, given a
// supplier, driven only through its two exports and the loader interface.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <set>

#include "tests/support/test_env.h"
#include "archiveloader/zar_test_support.h"
#include "tests/fixtures/zar_writer.h"
#include "include/zarloader.h"

using fixtures::ZarField;
using fixtures::ZarWriter;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 31 + i / 97);
    return v;
}

std::string LibraryPath() { return BinDir() + "/libzarloader.so"; }

// An empty entry may have a null buffer, so the size is checked before any pointer arithmetic;
// null and empty both come out as an empty vector.
std::vector<uint8_t> Contents(IMemory* m) {
    if (!m || m->GetSize() == 0) return {};
    return {m->GetBuffer(), m->GetBuffer() + m->GetSize()};
}

// Loads the library anew for each test and unloads it afterwards, so no supplier or object count
// carries over. Each test must release its loaders and blocks before TearDown, because their code
// goes away with the library.
class ZarLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW makes an unresolved symbol fail here rather than at its first call; RTLD_LOCAL
        // keeps the library's names from serving other libraries.
        handle_ = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        create_ = reinterpret_cast<CreateInterfaceFn>(dlsym(handle_, "CreateInterface"));
        setSupplier_ = reinterpret_cast<SetComponentSupplierFn>(dlsym(handle_, "SetComponentSupplier"));
        ASSERT_NE(create_, nullptr);
        ASSERT_NE(setSupplier_, nullptr);
        // The library borrows the pointer; supplier_ belongs to the fixture and lives past
        // TearDown.
        setSupplier_(&supplier_);
    }
    void TearDown() override {
        // The program's side of the contract: everything back before unloading.
        EXPECT_EQ(supplier_.live, 0) << "decompressors still held";
        // TearDown runs even when SetUp failed, and then handle_ may be null.
        if (handle_) {
            setSupplier_(nullptr);
            EXPECT_EQ(dlclose(handle_), 0);
            // Really gone: nothing in it may pin it in memory after the last close.
            void* again = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
            EXPECT_EQ(again, nullptr) << "the library stayed loaded";
            // RTLD_NOLOAD loads nothing, but a handle it does return holds a reference that needs
            // its own dlclose.
            if (again) dlclose(again);
        }
    }

    IZARLoader* NewLoader() {
        return static_cast<IZARLoader*>(create_(&IID_ZARLoader));
    }

    // Load, copy out and release: the block must be the caller's alone.
    std::optional<std::vector<uint8_t>> Get(IZARLoader* l, const char* name) {
        IMemory* m = l->Load(name);
        // Keeps a failed load apart from an empty entry, which Contents would report alike.
        if (!m) return std::nullopt;
        std::vector<uint8_t> v = Contents(m);
        EXPECT_EQ(m->Release(), 0) << name;
        return v;
    }

    void* handle_ = nullptr;
    CreateInterfaceFn create_ = nullptr;
    SetComponentSupplierFn setSupplier_ = nullptr;
    zartest::TestSupplier supplier_;
    zartest::TempDir dir_;
};

TEST_F(ZarLibrary, ExportsOnlyItsTwoEntryPoints) {
    // -D lists the dynamic symbols and --defined-only drops the imports. The quotes hold a path
    // with spaces together in the shell.
    std::string cmd = "nm -D --defined-only '" + LibraryPath() + "'";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::set<std::string> names;
    char line[4096];
    while (fgets(line, sizeof line, p)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        // The name follows the last space, as in an address, a T and CreateInterface. Without a
        // space, rfind gives npos and npos + 1 wraps to 0, which keeps the whole line.
        std::string name = s.substr(s.rfind(' ') + 1);
        // Linker and sanitizer bookkeeping is not ours.
        if (name == "_init" || name == "_fini" || name == "_edata" || name == "_end" || name.rfind("__", 0) == 0)
            continue;
        names.insert(name);
    }
    ASSERT_EQ(pclose(p), 0);
    EXPECT_EQ(names, (std::set<std::string>{"CreateInterface", "SetComponentSupplier"}));
}

TEST_F(ZarLibrary, CreateInterfaceAnswersOnlyItsIdentifier) {
    EXPECT_EQ(create_(nullptr), nullptr);
    EXPECT_EQ(create_(&IID_Decompressor), nullptr);
    // One flipped bit in data4[7] is enough to be refused, so a comparison of the leading fields
    // alone would not pass.
    InterfaceID near = IID_ZARLoader;
    near.data4[7] ^= 1;
    EXPECT_EQ(create_(&near), nullptr);
    IZARLoader* l = NewLoader();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->AddRef(), 2);
    EXPECT_EQ(l->Release(), 1);
    EXPECT_EQ(l->Release(), 0);
    // Creating a loader asks the supplier for nothing; that happens when an archive is opened.
    EXPECT_EQ(supplier_.handedOut, 0);
}

TEST_F(ZarLibrary, CountZeroArchiveFindsNothing) {
    // With no entries added, the index has a count of zero, which is a valid archive and not a
    // read error.
    ZarWriter w;
    ASSERT_TRUE(w.Write(dir_ / "empty.zar"));
    IZARLoader* l = NewLoader();
    ASSERT_TRUE(l->Open((dir_ / "empty.zar").c_str()));
    EXPECT_FALSE(l->IsExist("a"));
    EXPECT_FALSE(l->IsExist(""));
    EXPECT_EQ(l->Load("a"), nullptr);
    EXPECT_EQ(l->Release(), 0);
}

TEST_F(ZarLibrary, ReadsStoredCompressedAndEmptyEntries) {
    const std::vector<uint8_t> text = Bytes("stored bytes");
    const std::vector<uint8_t> big = Pattern(70000);
    ZarWriter w;
    w.AddStored("Data\\Stored.TXT", text);
    w.AddCompressed("Data\\Big.bin", big);
    w.AddCompressed("level0", Bytes("plain"), 0);
    w.AddStored("EmptyStored", {});
    w.AddEmptyCompressed("EmptyPacked", 1234);  // packed 0: empty whatever the unpacked size
    // 83 41 is a katakana whose trail byte is 'A': it must stay 'A'.
    w.AddStored("\x83\x41" "B.DAT", Bytes("kana"));
    w.AddStored("Twice", Bytes("older"));
    w.AddStored("TWICE", Bytes("newer"));  // the same entry: the later record wins
    size_t shortIdx = w.AddCompressed("short", Bytes("abc"));
    w.Corrupt(ZarField::ZlbUnpacked, 10, shortIdx);  // the stream ends before 10 bytes
    ASSERT_TRUE(w.Write(dir_ / "main.zar"));

    IZARLoader* l = NewLoader();
    ASSERT_TRUE(l->Open((dir_ / "main.zar").c_str()));
    EXPECT_EQ(Get(l, "data\\stored.txt"), text);
    EXPECT_EQ(Get(l, "DATA\\BIG.BIN"), big);
    EXPECT_EQ(Get(l, "Level0"), Bytes("plain"));
    EXPECT_EQ(Get(l, "emptystored"), std::vector<uint8_t>{});
    EXPECT_EQ(Get(l, "EMPTYPACKED"), std::vector<uint8_t>{});
    EXPECT_EQ(Get(l, "\x83\x41" "b.dat"), Bytes("kana"));
    EXPECT_TRUE(l->IsExist("\x83\x41" "B.dat"));
    EXPECT_FALSE(l->IsExist("\x83\x61" "b.dat"));  // a lowered trail byte is another character
    EXPECT_EQ(Get(l, "twice"), Bytes("newer"));
    // Three bytes come from the stream and the other seven must be zero, since the block has the
    // stated size of 10.
    std::vector<uint8_t> padded = Bytes("abc");
    padded.resize(10, 0);
    EXPECT_EQ(Get(l, "SHORT"), padded);
    EXPECT_EQ(l->Load("missing"), nullptr);
    // One decompressor serves the whole archive, however many entries are loaded.
    EXPECT_EQ(supplier_.handedOut, 1);
    EXPECT_EQ(l->Release(), 0);
}

TEST_F(ZarLibrary, TheOverrideArchiveTakesPrecedence) {
    ZarWriter main;
    main.AddStored("both", Bytes("primary"));
    main.AddStored("only-main", Bytes("main"));
    main.AddStored("broken-in-override", Bytes("fallback"));
    ASSERT_TRUE(main.Write(dir_ / "X.zar"));
    ZarWriter over;
    // Differs in case from the primary's name, yet still replaces it.
    over.AddCompressed("BOTH", Bytes("override"));
    over.AddStored("only-override", Bytes("new"));
    size_t t2 = over.AddStored("broken-in-override", Bytes("never"));
    // Type 2 keeps the entry in the index but makes its Load fail.
    over.Corrupt(ZarField::EntryType, 2, t2);
    ASSERT_TRUE(over.Write(dir_ / "X2.red"));

    IZARLoader* l = NewLoader();
    ASSERT_TRUE(l->Open((dir_ / "X.zar").c_str()));
    EXPECT_EQ(supplier_.handedOut, 2);  // one decompressor per archive
    EXPECT_EQ(Get(l, "both"), Bytes("override"));
    EXPECT_EQ(Get(l, "only-main"), Bytes("main"));
    EXPECT_TRUE(l->IsExist("Only-Override"));
    EXPECT_EQ(Get(l, "only-override"), Bytes("new"));
    // Found in the override, cannot be loaded there, so the primary answers.
    EXPECT_EQ(Get(l, "broken-in-override"), Bytes("fallback"));
    EXPECT_EQ(l->Release(), 0);
}

TEST_F(ZarLibrary, OverrideNamingAndPathForms) {
    // On disk the folder name is UTF-8, while the path given to Open below holds Shift-JIS, whose
    // second byte 5C must not be taken for a separator.
    std::filesystem::create_directories(dir_ / "Game/\xE8\xA1\xA8");  // 表: 95 5C in Shift-JIS
    ZarWriter main;
    main.AddStored("a", Bytes("main"));
    ASSERT_TRUE(main.Write(dir_ / "Game/\xE8\xA1\xA8/pack"));
    ZarWriter over;
    over.AddStored("a", Bytes("override"));
    // Without an extension, PACK becomes PACK2.red, which has to find this file regardless of
    // case.
    ASSERT_TRUE(over.Write(dir_ / "Game/\xE8\xA1\xA8/pack2.red"));

    IZARLoader* l = NewLoader();
    // A path without '.', in the program's form, with ASCII case differing from the disk.
    std::string path = dir_.path() + "\\GAME\\\x95\x5C\\PACK";
    ASSERT_TRUE(l->Open(path.c_str()));
    EXPECT_EQ(Get(l, "A"), Bytes("override"));
    EXPECT_FALSE(l->Open("C:\\game\\pack"));  // no drive letters here
    EXPECT_EQ(l->Release(), 0);
}

TEST_F(ZarLibrary, ASecondOpenDropsTheEarlierOverride) {
    ZarWriter x, x2, y;
    x.AddStored("e", Bytes("x"));
    x2.AddStored("e", Bytes("x2"));
    x2.AddStored("stale", Bytes("x2"));
    y.AddStored("e", Bytes("y"));
    ASSERT_TRUE(x.Write(dir_ / "x.zar"));
    ASSERT_TRUE(x2.Write(dir_ / "x2.red"));
    // No y2.red is written, so nothing replaces the override of x unless Open clears it.
    ASSERT_TRUE(y.Write(dir_ / "y.zar"));

    IZARLoader* l = NewLoader();
    ASSERT_TRUE(l->Open((dir_ / "x.zar").c_str()));
    EXPECT_EQ(Get(l, "e"), Bytes("x2"));
    ASSERT_TRUE(l->Open((dir_ / "y.zar").c_str()));
    EXPECT_EQ(Get(l, "e"), Bytes("y"));
    EXPECT_FALSE(l->IsExist("stale"));
    // Both decompressors of x and x2 have gone back; the one left belongs to y.
    EXPECT_EQ(supplier_.live, 1);
    EXPECT_EQ(l->Release(), 0);
}

TEST_F(ZarLibrary, AFailedOpenLeavesNoEntries) {
    ZarWriter good, bad;
    good.AddStored("keep", Bytes("1"));
    ASSERT_TRUE(good.Write(dir_ / "good.zar"));
    bad.AddStored("partial", Bytes("1"));
    bad.Corrupt(ZarField::Count, 2);  // the second record is missing
    ASSERT_TRUE(bad.Write(dir_ / "bad.zar"));

    IZARLoader* l = NewLoader();
    ASSERT_TRUE(l->Open((dir_ / "good.zar").c_str()));
    // The failure must also drop the entries of good.zar, which had been open until then.
    EXPECT_FALSE(l->Open((dir_ / "bad.zar").c_str()));
    EXPECT_FALSE(l->IsExist("partial"));
    EXPECT_FALSE(l->IsExist("keep"));
    EXPECT_EQ(l->Load("partial"), nullptr);
    EXPECT_FALSE(l->Open(nullptr));
    EXPECT_FALSE(l->IsExist(nullptr));
    EXPECT_EQ(l->Load(nullptr), nullptr);
    EXPECT_EQ(l->Release(), 0);
}

TEST_F(ZarLibrary, AnUnreadableOverrideFailsTheOpen) {
    ZarWriter main;
    main.AddStored("a", Bytes("1"));
    ASSERT_TRUE(main.Write(dir_ / "m.zar"));
    // The file exists and opens, so the loader tries to read it instead of treating the override
    // as absent.
    std::ofstream(dir_ / "m2.red") << "not an archive";
    IZARLoader* l = NewLoader();
    EXPECT_FALSE(l->Open((dir_ / "m.zar").c_str()));
    EXPECT_EQ(l->Release(), 0);
}

TEST_F(ZarLibrary, TheSupplierIsTakenWhenTheLoaderIsCreated) {
    ZarWriter w;
    w.AddStored("a", Bytes("1"));
    ASSERT_TRUE(w.Write(dir_ / "a.zar"));
    std::string path = dir_ / "a.zar";

    // early stores the null supplier it is created with; setting one afterwards does not reach it.
    setSupplier_(nullptr);
    IZARLoader* early = NewLoader();
    setSupplier_(&supplier_);
    EXPECT_FALSE(early->Open(path.c_str()));  // created without a supplier
    IZARLoader* late = NewLoader();
    EXPECT_TRUE(late->Open(path.c_str()));
    supplier_.refuse = true;  // no decompressor: even an all-stored archive fails
    EXPECT_FALSE(late->Open(path.c_str()));
    // The earlier successful Open leaves nothing behind once a later one fails.
    EXPECT_FALSE(late->IsExist("a"));
    EXPECT_EQ(early->Release(), 0);
    EXPECT_EQ(late->Release(), 0);
}

TEST_F(ZarLibrary, BlocksOutliveTheirLoader) {
    ZarWriter w;
    w.AddCompressed("c", Pattern(5000));
    ASSERT_TRUE(w.Write(dir_ / "a.zar"));
    IZARLoader* l = NewLoader();
    ASSERT_TRUE(l->Open((dir_ / "a.zar").c_str()));
    IMemory* m = l->Load("c");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(l->Release(), 0);
    EXPECT_EQ(supplier_.live, 0);
    EXPECT_EQ(Contents(m), Pattern(5000));
    EXPECT_EQ(m->AddRef(), 2);
    EXPECT_EQ(m->Release(), 1);
    // Growing keeps the 5000 bytes and fills the rest with zeros, so the last new byte is 0.
    EXPECT_TRUE(m->Resize(6000));
    EXPECT_EQ(m->GetBuffer()[5999], 0);
    EXPECT_EQ(m->Release(), 0);
}

// Archives that must fail cleanly: either Open refuses them or the entry gives null.
TEST_F(ZarLibrary, MalformedArchivesFailCleanly) {
    // OpenFails marks damage to the header or record count. LoadFails marks damage that leaves the
    // index readable, so Open succeeds and the one entry gives null.
    enum Expect { OpenFails, LoadFails };
    struct Case {
        const char* what;
        ZarField field;
        uint32_t value;  // kFileSize: the archive's size; kPastEnd: size + 1
        Expect expect;
        // 0 is the stored entry s and 1 the compressed entry c, in the order they are added.
        size_t entry;
    };
    // Placeholders, since the archive's size is known only after Build; no other case may use
    // these two numbers as a plain value.
    constexpr uint32_t kFileSize = 0xFFFFFFF0, kPastEnd = 0xFFFFFFF1;
    // Where the unpacked size is 10 for a 400-byte stream, the output fills up before the stream
    // ends. Under Z_FINISH inflate reports that as Z_BUF_ERROR, and TestDecompressor returns
    // false.
    const Case cases[] = {
        {"magic", ZarField::Magic, 0x0052415A ^ 0x20, OpenFails, 0},
        {"reserved", ZarField::Reserved, 1, OpenFails, 0},
        {"count beyond the records", ZarField::Count, 100000, OpenFails, 0},
        {"stored offset at the end", ZarField::EntryOffset, kFileSize, LoadFails, 0},
        {"stored offset past the end", ZarField::EntryOffset, kPastEnd, LoadFails, 0},
        {"stored size past the end", ZarField::EntrySize, 100000, LoadFails, 0},
        {"stored size huge", ZarField::EntrySize, 0xFFFFFFFF, LoadFails, 0},
        {"type 2", ZarField::EntryType, 2, LoadFails, 0},
        {"compressed offset past the end", ZarField::EntryOffset, kPastEnd, LoadFails, 1},
        {"ZLB magic", ZarField::ZlbMagic, 0x00424C5B, LoadFails, 1},
        {"ZLB reserved", ZarField::ZlbReserved, 7, LoadFails, 1},
        {"packed past the end", ZarField::ZlbPacked, 100000, LoadFails, 1},
        {"unpacked far above what the stream could give", ZarField::ZlbUnpacked, 0x7FFFFFFF, LoadFails, 1},
        {"unpacked above 2 GiB", ZarField::ZlbUnpacked, 0x80000010, LoadFails, 1},
        {"unpacked shorter than the stream", ZarField::ZlbUnpacked, 10, LoadFails, 1},
        {"unpacked zero", ZarField::ZlbUnpacked, 0, LoadFails, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZarWriter w;
        w.AddStored("s", Bytes("stored!"));
        w.AddCompressed("c", Pattern(400));
        // The offsets are placed against the undamaged size: with a size of 500, kFileSize gives
        // 500, the first offset past the last byte, and kPastEnd gives 501.
        size_t size = w.Build().size();
        uint32_t value = c.value == kFileSize ? uint32_t(size) : c.value == kPastEnd ? uint32_t(size + 1) : c.value;
        w.Corrupt(c.field, value, c.entry);
        ASSERT_TRUE(w.Write(dir_ / "bad.zar"));
        IZARLoader* l = NewLoader();
        bool opened = l->Open((dir_ / "bad.zar").c_str());
        if (c.expect == OpenFails) {
            EXPECT_FALSE(opened);
        } else {
            ASSERT_TRUE(opened);
            const char* name = c.entry == 0 ? "s" : "c";
            EXPECT_TRUE(l->IsExist(name));
            EXPECT_EQ(l->Load(name), nullptr);
            EXPECT_NE(Get(l, c.entry == 0 ? "c" : "s"), std::nullopt);  // the other entry still loads
        }
        EXPECT_EQ(l->Release(), 0);
    }
}

TEST_F(ZarLibrary, CorruptStreamsAndTruncatedFilesFailCleanly) {
    ZarWriter w;
    w.AddStored("s", Bytes("stored!"));
    size_t c = w.AddCompressed("c", Pattern(400));
    std::vector<uint8_t> good = w.Build();
    // The packed stream starts 16 bytes into the entry's data, behind the ZLB fields.
    size_t stream = w.DataOffset(c) + 16;

    std::vector<uint8_t> flipped = good;
    // c is the last entry, so its stream ends the file. Every third byte is changed between the
    // two-byte zlib header and the four-byte checksum at the end, so the stream looks valid at its
    // start and fails while or after being inflated.
    for (size_t i = stream + 2; i < flipped.size() - 4; i += 3) flipped[i] ^= 0x5A;
    std::ofstream(dir_ / "flip.zar", std::ios::binary)
        .write(reinterpret_cast<const char*>(flipped.data()), std::streamsize(flipped.size()));
    IZARLoader* l = NewLoader();
    ASSERT_TRUE(l->Open((dir_ / "flip.zar").c_str()));
    EXPECT_EQ(l->Load("c"), nullptr);
    EXPECT_EQ(l->Release(), 0);

    // Every cut through the header, the index and the data.
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        // A copy per round, so that each cut is made in the intact archive.
        ZarWriter t = w;
        t.Truncate(n);
        ASSERT_TRUE(t.Write(dir_ / "cut.zar"));
        IZARLoader* lc = NewLoader();
        // Either result is allowed; what counts is that an open archive has its complete index and
        // that nothing leaks.
        if (lc->Open((dir_ / "cut.zar").c_str())) {
            EXPECT_GE(n, w.DataOffset(0));  // only a complete index opens
            EXPECT_EQ(lc->Load("c"), nullptr);  // its stream is always cut
            // Whether s loads depends on where the cut falls, since its data comes before that of
            // c.
            if (IMemory* m = lc->Load("s")) m->Release();
        }
        EXPECT_EQ(lc->Release(), 0);
    }
    EXPECT_EQ(supplier_.live, 0);
}

TEST_F(ZarLibrary, PlausibleUnpackedSizeIsTheBound) {
    // A stream that ends early still loads, up to the bound on its unpacked size.
    std::vector<uint8_t> stream = fixtures::ZlibCompress(Bytes("hello"));
    // The same sum as the library's limit: a 13-byte stream would allow 1032 * 13 + 64 = 13480
    // bytes. The test relies on AddCompressed packing hello to the same length as ZlibCompress.
    uint32_t bound = uint32_t(1032 * stream.size() + 64);
    for (uint32_t unpacked : {bound, bound + 1}) {
        ZarWriter w;
        size_t i = w.AddCompressed("c", Bytes("hello"));
        w.Corrupt(ZarField::ZlbUnpacked, unpacked, i);
        ASSERT_TRUE(w.Write(dir_ / "b.zar"));
        IZARLoader* l = NewLoader();
        ASSERT_TRUE(l->Open((dir_ / "b.zar").c_str()));
        IMemory* m = l->Load("c");
        if (unpacked == bound) {
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->GetSize(), int32_t(bound));
            EXPECT_EQ(std::string(reinterpret_cast<char*>(m->GetBuffer()), 5), "hello");
            m->Release();
        } else {
            EXPECT_EQ(m, nullptr);
        }
        EXPECT_EQ(l->Release(), 0);
    }
}

}  // namespace

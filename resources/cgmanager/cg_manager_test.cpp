#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "tests/fixtures/archive_writers.h"
#include "tests/fixtures/cg_fixtures.h"
#include "resources/cgmanager/cg_library.h"
#include "resources/cgmanager/cg_manager.h"
#include "tests/support/fake_main_system.h"
#include "include/graph.h"
#include "include/istring.h"
#include "platform/pathmap.h"
#include "tests/support/responder_access.h"
#include "tests/support/temp_game.h"

namespace {

using fixtures::Image;
using fixtures::ZfaOptions;
using fixtures::ZfaRecord;

// The pixel engine only has to exist and be counted.
struct FakeEngine : IInterface {
    // Starts at 1 for the test's own hold. Release only counts down and deletes nothing, because
    // the object is a global shared by the whole run.
    int refs = 1;
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
} g_engine;
// Hands out the engine without adding a reference, so any count above 1 was taken by the manager
// or its cache.
IInterface* EngineSource() { return &g_engine; }

// A solid image whose red channel tells where it came from.
Image Solid(int w, int h, uint8_t red, bool color = true, bool alpha = false, uint8_t a = 255) {
    // The two flags tell the image writer which parts to store; the pixel buffer gets all four
    // bytes whatever they say. Solid(4, 4, 0, false, true, 77) is therefore a pure mask of alpha
    // 77.
    Image img;
    img.width = w;
    img.height = h;
    img.color = color;
    img.alpha = alpha;
    img.bgra.resize(size_t(w) * h * 4);
    for (size_t i = 0; i < img.bgra.size(); i += 4) {
        // Bytes run blue, green, red, alpha. Blue is red + 1 and green is red + 2, so swapped
        // channels show up: red 50 gives 51, 52, 50.
        img.bgra[i] = uint8_t(red + 1);
        img.bgra[i + 1] = uint8_t(red + 2);
        img.bgra[i + 2] = red;
        img.bgra[i + 3] = a;
    }
    return img;
}
// These bytes also go into files called .png, .jpg or .bmp, and the tests expect them to decode
// there: the content counts, not the extension.
std::vector<uint8_t> Qnt(uint8_t red, int w = 4, int h = 4) { return fixtures::WriteQNT(Solid(w, h, red)); }
std::string AsText(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Windows bitmaps as developers drop them into the loose folders: 24-bit
// colour, and 8-bit masks whose palette index is the alpha.
std::string Bmp(int w, int h, int bpp, uint8_t (*value)(int x, int y, int channel)) {
    // Rows are padded to a multiple of four bytes: a width of 5 takes 15 bytes rounded to 16 at 24
    // bits, and 5 rounded to 8 at 8 bits. Pixels start after the 14 + 40 header bytes, plus 256
    // four-byte palette entries for the 8-bit kind, which makes 54 or 1078.
    const int bytes = bpp / 8, row = (w * bytes + 3) & ~3;
    const int palette = bpp == 8 ? 1024 : 0, offset = 54 + palette;
    std::string f(size_t(offset + row * h), '\0');
    // Writes the low n bytes of v, lowest first, as the bitmap headers require. Header fields not
    // written here stay zero from the string's fill.
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) f[at + size_t(i)] = char(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put(2, uint32_t(f.size()), 4);
    put(10, uint32_t(offset), 4);
    put(14, 40, 4);
    put(18, uint32_t(w), 4);
    put(22, uint32_t(h), 4);
    put(26, 1, 2);
    put(28, uint32_t(bpp), 2);
    put(34, uint32_t(row * h), 4);
    put(46, bpp == 8 ? 256 : 0, 4);
    // A grey ramp: entry i has i in blue, green and red, so palette index 50 is stored as
    // 0x323232.
    for (int i = 0; i < palette / 4; ++i) put(54 + size_t(i) * 4, uint32_t(i * 0x010101), 4);
    // A positive height in the header means the bottom row is stored first. With h = 3, row y = 0
    // lands at offset + 2 * row.
    for (int y = 0; y < h; ++y)  // bottom-up
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < bytes; ++c) f[size_t(offset + (h - 1 - y) * row + x * bytes + c)] = char(value(x, y, c));
    return f;
}

// Red is byte 2 of a pixel. The -1 for a null surface lies outside 0 to 255, so the case tables
// can use it for "no surface".
int RedOf(ISurface* s) { return s ? s->GetPixelAddress(0, 0)[2] : -1; }

// Stands in for a script string. The pointer from Get is valid only until s changes next.
struct TestString : IString {
    std::string s;
    const char* Get() override { return s.c_str(); }
    void Set(const char* t) override { s = t; }
};

// Every test gets a new manager that has not been initialised, and its own game folder. TearDown
// runs before the members below are destroyed, so the manager is gone before the folder object and
// the fake system are.
class CGManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        surfacefactory::CreateComponent();
        decodecg::CreateComponent();
        cgmanager::CreateComponent();
        cgmanager::SetPixelEngineSource(EngineSource);
        // The folder ends in a backslash because Path appends the relative name directly.
        system_.gameFolder = platform::ToProgramPath(game_.GameDir()) + "\\";
    }
    void TearDown() override {
        // The manager goes first, so that it can give back what it holds while the decoder and the
        // factory still exist.
        cgmanager::DestroyComponent();
        decodecg::DestroyComponent();
        surfacefactory::DestroyComponent();
        cgmanager::SetPixelEngineSource(nullptr);
        // The engine object outlives the test, so a reference lost here would also upset the
        // counts in later tests.
        EXPECT_EQ(g_engine.refs, 1);  // every reference the manager took was given back
    }

    // Asks for the manager anew on each call, so the tests keep working after CreateComponent has
    // replaced it. The tests do not release this pointer.
    ICGManager* M() { return cgmanager::GetManager(); }
    cgmanager::CCGManager* Impl() { return static_cast<cgmanager::CCGManager*>(M()); }
    std::string Path(const std::string& rel) { return system_.gameFolder + rel; }

    // codeCG.zfa (3 entries), Extra.zfa (5 entries) and loose files under CG\ and CG\SP\,
    // named on disk in capitals while the manager asks for cg\ and lower case.
    void BuildGame(bool codeRebuilt = true) {
        // Names and numbers overlap on purpose. "shared" is in both archives, and 7 is an entry
        // name in codeCG but an entry number in Extra (abc_01). The red values 11 to 14 mean
        // codeCG, 21 to 25 Extra, and 50 upwards the loose files.
        ZfaOptions code;
        code.rebuilt = codeRebuilt;
        game_.Put("codeCG.zfa", AsText(fixtures::WriteZFA({{"BG01.qnt", 1, Qnt(11)},
                                                          {"shared.qnt", 12, Qnt(12)},
                                                          {"7.qnt", 0, Qnt(14)}},
                                                         code)));
        game_.Put("Extra.zfa", AsText(fixtures::WriteZFA({{"shared.png", 20, Qnt(21)},
                                                         {"ev01.qnt", 2, Qnt(22)},
                                                         {"rou_img.rou", 4, fixtures::WriteROU(Solid(2, 2, 23))},
                                                         {"notes.txt", 0, {'h', 'i'}},
                                                         {"abc_01.qnt", 7, Qnt(25)}})));
        // The loose numbers each cover one case: 12 has a mask of its own size, 13 a mask one
        // column narrower, 14 a broken bmp beside a good png, and 15 no mask.
        game_.Put("CG\\CG00012.PNG", AsText(Qnt(50)));
        game_.Put("CG\\SP\\CG00012.BMP", AsText(fixtures::WriteQNT(Solid(4, 4, 0, false, true, 77))));
        game_.Put("CG\\CG00013.png", AsText(Qnt(51)));
        game_.Put("CG\\SP\\cg00013.bmp", AsText(fixtures::WriteQNT(Solid(3, 4, 0, false, true, 77))));
        game_.Put("CG\\bg01.jpg", AsText(Qnt(60)));
        game_.Put("CG\\CG00014.bmp", "not an image");
        game_.Put("CG\\CG00014.png", AsText(Qnt(52)));
        game_.Put("CG\\CG00015.jpg", AsText(Qnt(53)));
    }
    // The default budget is 64 MiB, far above what the 4 x 4 images of 64 bytes each need, so
    // nothing is evicted unless a test passes a smaller one.
    bool Init(bool debug, int64_t budget = int64_t(64) << 20) {
        system_.debugMode = debug;
        return M()->Init(&system_, budget);
    }
    // Cache keys with the most recently used first.
    std::list<std::string> Keys() { return Impl()->Cache()->Keys(); }

    TempGameFolder game_;
    FakeMainSystem system_;
    ResponderScope responder_;
};

TEST_F(CGManagerTest, NothingBeforeInit) {
    // The files are in place, so the failures below come from the missing Init and not from an
    // empty folder.
    BuildGame();
    EXPECT_EQ(M()->LoadSurface("BG01"), nullptr);
    EXPECT_EQ(M()->LoadSurfaceFromFiles("12"), nullptr);
    EXPECT_EQ(M()->LoadSurfaceFromPath("CG\\CG00012.PNG"), nullptr);
    EXPECT_FALSE(M()->Exists("BG01"));
    EXPECT_EQ(M()->GetData("BG01"), nullptr);
    EXPECT_EQ(M()->ProbeData("BG01"), kCGFormatUnknown);
    EXPECT_FALSE(M()->LoadArchive("Extra"));
    EXPECT_EQ(M()->GetCountOfDataFromArchive(), 0);
    EXPECT_EQ(M()->GetTitleByIndexFromArchive(0), "");
    EXPECT_EQ(M()->SearchTitleFromArchive(""), 0);
}

TEST_F(CGManagerTest, InitNeedsEveryService) {
    BuildGame();
    EXPECT_FALSE(M()->Init(nullptr, 0));
    // One service is taken away at a time and restored before the next, so each failure has a
    // single cause.
    system_.hasIni = false;
    EXPECT_FALSE(M()->Init(&system_, 0));
    system_.hasIni = true;
    system_.hasPath = false;
    EXPECT_FALSE(M()->Init(&system_, 0));
    system_.hasPath = true;
    // The engine component: missing, then there.
    cgmanager::SetPixelEngineSource(nullptr);
    // With the source set to null, Init asks the engine component itself, which therefore has to
    // be absent for this call.
    graph::DestroyComponent();
    EXPECT_FALSE(M()->Init(&system_, 0));
    graph::CreateComponent();
    EXPECT_TRUE(M()->Init(&system_, 0));
    // Replacing the manager makes it drop its engine reference; only then may the engine component
    // be destroyed.
    cgmanager::CreateComponent();  // the manager goes before the engine, as at shutdown
    graph::DestroyComponent();
    cgmanager::SetPixelEngineSource(EngineSource);
    decodecg::DestroyComponent();
    EXPECT_FALSE(M()->Init(&system_, 0));
    EXPECT_EQ(M()->LoadSurface("BG01"), nullptr);
    decodecg::CreateComponent();
    // Without the debug-mode service the manager runs as outside debug mode.
    system_.hasDebugMode = false;
    system_.debugMode = true;
    ASSERT_TRUE(M()->Init(&system_, 0));
    EXPECT_FALSE(Impl()->DebugMode());
    // Loose files are read in debug mode only, and the true debugMode flag does not count while
    // the service that reports it is missing.
    EXPECT_EQ(M()->LoadSurfaceFromFiles("12"), nullptr);
    // None of the failed Init calls above may have shown a message.
    EXPECT_TRUE(responder_.BoxTexts().empty());
}

TEST_F(CGManagerTest, NoCGArchiveIsNoError) {
    // BuildGame is not called, so there is no archive to find; Init succeeds all the same and
    // reports nothing.
    ASSERT_TRUE(Init(false));
    EXPECT_EQ(Impl()->ArchiveCount(), 0u);
    EXPECT_EQ(M()->LoadSurface("1"), nullptr);
    EXPECT_TRUE(responder_.BoxTexts().empty());
}

TEST_F(CGManagerTest, ArchiveIsNamedAfterTheScriptImage) {
    game_.Put("mainCG.zfa", AsText(fixtures::WriteZFA({{"x", 1, Qnt(90)}})));
    // The extension is dropped and "CG.zfa" added: "main.vdb" leads to mainCG.zfa.
    system_.codeName = "main.vdb";
    ASSERT_TRUE(Init(false));
    ISurface* s = M()->LoadSurface("x");
    EXPECT_EQ(RedOf(s), 90);
    SafeRelease(s);
}

TEST_F(CGManagerTest, SearchOrderOutsideDebugMode) {
    BuildGame();
    ASSERT_TRUE(Init(false));
    // Extra is opened after codeCG and is asked first, by name and then by number, before codeCG
    // is asked at all. That order decides "7": Extra has no such name but has a number 7, so red
    // 25 comes back and codeCG's entry named "7" (red 14) is not reached.
    ASSERT_TRUE(M()->LoadArchive("Extra"));
    struct Case {
        const char* name;
        int red;  // -1: none
    } cases[] = {
        {"BG01", 11},        // by name in the first archive; the loose bg01.jpg is ignored
        {"bg01.png", 11},    // extension and case do not matter to the archives
        {"shared", 21},      // both archives have it: the one opened last wins
        {"12", 12},          // no name "12" anywhere: entry number 12; the loose CG00012 is ignored
        {"7", 25},           // number 7 in the newer archive beats the name "7" in the older
        {"2", 22},
        {"bg", -1},          // not a number: by name, then entry 0, which nobody indexes
        {"0", -1},
        {"13", -1},          // loose files only
        {"notes", -1},       // found, but not an image
    };
    for (const Case& c : cases) {
        ISurface* s = M()->LoadSurface(c.name);
        EXPECT_EQ(RedOf(s), c.red) << c.name;
        // LoadSurface hands the caller a reference of its own, so each result has to be released
        // even though the cache also holds the surface.
        SafeRelease(s);
    }
    EXPECT_TRUE(responder_.BoxTexts().empty());
}

TEST_F(CGManagerTest, LooseFilesComeFirstInDebugMode) {
    BuildGame();
    ASSERT_TRUE(Init(true));
    // Numbers are turned into five-digit loose names, so "12" and "0012" both mean CG00012. A name
    // such as "BG01" is looked up as it is, ignoring case.
    ASSERT_TRUE(M()->LoadArchive("Extra"));
    struct Case {
        const char* name;
        int red;
        int alpha;  // -1: not checked
    } cases[] = {
        {"BG01", 60, -1},   // cg\bg01.jpg by name
        {"12", 50, 77},     // cg\CG00012.PNG merged with its mask cg\sp\CG00012.BMP
        {"0012", 50, 77},
        {"15", 53, 255},    // a jpg without a mask: the colour image as it is
        {"13", -1, -1},     // the mask has another size: nothing, and no archive has 13
        {"14", -1, -1},     // CG00014.bmp comes first and does not decode: png not tried
        {"2", 22, -1},      // no loose file: the archives as before
        {"shared", 21, -1},
    };
    for (const Case& c : cases) {
        ISurface* s = M()->LoadSurface(c.name);
        EXPECT_EQ(RedOf(s), c.red) << c.name;
        if (s && c.alpha >= 0) {
            // The far corner of the 4 x 4 image is read, so a merge that covers only the first
            // pixels would fail. Blue must still be red + 1, which shows that the mask changed
            // nothing but alpha.
            EXPECT_EQ(s->GetPixelAddress(3, 3)[3], c.alpha) << c.name;
            EXPECT_EQ(s->GetPixelAddress(3, 3)[0], c.red + 1) << c.name;
            EXPECT_TRUE(s->HasPixel());
            // Only a merged mask gives the surface an alpha map; CG00015, which has no mask, stays
            // at 255 and reports none.
            EXPECT_EQ(s->HasAMap(), c.alpha != 255) << c.name;
        }
        SafeRelease(s);
    }
    // The loose files alone.
    ISurface* s = M()->LoadSurfaceFromFiles("cg00015");  // by name
    EXPECT_EQ(RedOf(s), 53);
    SafeRelease(s);
    // The mismatched mask makes this null, while "shared" below is null because it exists in the
    // archives only.
    EXPECT_EQ(M()->LoadSurfaceFromFiles("13"), nullptr);
    EXPECT_EQ(M()->LoadSurfaceFromFiles("shared"), nullptr);
}

TEST_F(CGManagerTest, MaskChecks) {
    // A mask without alpha, a colour image without colour, a mask that is not an image.
    game_.Put("CG\\CG00001.bmp", AsText(Qnt(1)));
    // This mask decodes but has colour only. Like the undecodable one for CG00003, it makes the
    // whole load fail; the colour image is not returned without its mask.
    game_.Put("CG\\SP\\CG00001.bmp", AsText(Qnt(2)));
    game_.Put("CG\\CG00002.bmp", AsText(fixtures::WriteQNT(Solid(4, 4, 0, false, true, 9))));
    game_.Put("CG\\SP\\CG00002.bmp", AsText(fixtures::WriteQNT(Solid(4, 4, 0, false, true, 9))));
    game_.Put("CG\\CG00003.bmp", AsText(Qnt(3)));
    game_.Put("CG\\SP\\CG00003.bmp", "junk");
    // The image's own alpha is 200 and the mask's 10; the merged pixel must show 10.
    game_.Put("CG\\CG00004.bmp", AsText(fixtures::WriteQNT(Solid(4, 4, 4, true, true, 200))));
    game_.Put("CG\\SP\\CG00004.bmp", AsText(fixtures::WriteQNT(Solid(4, 4, 0, false, true, 10))));
    ASSERT_TRUE(Init(true));
    for (const char* n : {"1", "2", "3"}) EXPECT_EQ(M()->LoadSurfaceFromFiles(n), nullptr) << n;
    // A colour image with alpha of its own takes the mask's.
    ISurface* s = M()->LoadSurfaceFromFiles("4");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetPixelAddress(0, 0)[3], 10);
    s->Release();
}

TEST_F(CGManagerTest, BitmapColourAndBitmapMask) {
    // Each position and channel gets its own value, so a flipped row or a swapped channel cannot
    // pass unnoticed. The largest are 4 * 16 + 2 * 4 + 2 = 74 here and 4 * 50 + 3 = 203 for the
    // mask, so nothing wraps in a byte.
    auto colour = [](int x, int y, int c) { return uint8_t(x * 16 + y * 4 + c); };  // blue, green, red
    auto mask = [](int x, int y, int) { return uint8_t(x * 50 + y); };
    // A width of 5 forces row padding in both files, 1 byte for the colour image and 3 for the
    // mask, which the decoder has to skip.
    game_.Put("CG\\CG00020.BMP", Bmp(5, 3, 24, colour));
    game_.Put("CG\\SP\\CG00020.BMP", Bmp(5, 3, 8, mask));
    game_.Put("CG\\CG00021.bmp", Bmp(5, 3, 24, colour));
    game_.Put("CG\\SP\\CG00021.bmp", Bmp(5, 4, 8, mask));
    ASSERT_TRUE(Init(true));
    ISurface* s = M()->LoadSurface("20");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetWidth(), 5);
    ASSERT_EQ(s->GetHeight(), 3);
    EXPECT_TRUE(s->HasPixel());
    EXPECT_TRUE(s->HasAMap());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint8_t* p = s->GetPixelAddress(x, y);
            for (int c = 0; c < 3; ++c) EXPECT_EQ(p[c], colour(x, y, c)) << x << "," << y;
            EXPECT_EQ(p[3], mask(x, y, 0)) << x << "," << y;
        }
    s->Release();
    EXPECT_EQ(M()->LoadSurface("21"), nullptr);  // the mask is one row taller
}

TEST_F(CGManagerTest, CacheHitsShareOneSurfaceUnderTheExactName) {
    BuildGame();
    ASSERT_TRUE(Init(false));
    ISurface* a = M()->LoadSurface("BG01.png");  // the archive holds BG01.qnt
    ISurface* b = M()->LoadSurface("BG01.png");
    ISurface* c = M()->LoadSurface("bg01");
    ASSERT_TRUE(a && b && c);
    // Names that differ in case or extension are separate cache keys, even when they lead to the
    // same archive entry.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);  // another key, another decoded copy
    EXPECT_EQ(RedOf(c), 11);
    EXPECT_EQ(Keys(), (std::list<std::string>{"bg01", "BG01.png"}));
    // Two surfaces, each with a pitch of 16 bytes and 4 rows: 128 bytes.
    EXPECT_EQ(Impl()->Cache()->BytesUsed(), 2 * 16 * 4);
    a->Release();
    b->Release();
    c->Release();
    // The cache kept its own references.
    ISurface* again = M()->LoadSurface("BG01.png");
    EXPECT_EQ(again, a);
    // A hit moves its key to the front; before this load "bg01" was there.
    EXPECT_EQ(Keys().front(), "BG01.png");
    again->Release();
    // LoadSurfaceFromPath is never cached.
    ISurface* p = M()->LoadSurfaceFromPath("CG\\CG00012.PNG");
    // The path is relative to the game folder and may name a loose file outside debug mode too.
    EXPECT_EQ(RedOf(p), 50);
    SafeRelease(p);
    EXPECT_EQ(M()->LoadSurfaceFromPath("cg\\missing.png"), nullptr);
    game_.Put("empty.qnt", "");
    EXPECT_EQ(M()->LoadSurfaceFromPath("empty.qnt"), nullptr);
    // Neither the path loads nor their failures added an entry.
    EXPECT_EQ(Impl()->Cache()->Count(), 2u);
}

TEST_F(CGManagerTest, LeastRecentlyUsedIsEvicted) {
    BuildGame();
    const int64_t one = 16 * 4;  // a 4 x 4 surface: pitch 16, four rows
    struct Case {
        const char* what;
        int64_t budget;
        std::vector<const char*> loads;
        std::list<std::string> keys;
    } cases[] = {
        {"A B A C keeps A", 2 * one, {"BG01", "ev01", "BG01", "abc_01"}, {"abc_01", "BG01"}},
        {"budget 0 keeps the newest", 0, {"BG01", "ev01", "abc_01"}, {"abc_01"}},
        {"negative budget keeps the newest", -5, {"BG01", "ev01"}, {"ev01"}},
        {"all fit", 3 * one, {"BG01", "ev01", "abc_01"}, {"abc_01", "ev01", "BG01"}},
        {"one byte short", 3 * one - 1, {"BG01", "ev01", "abc_01"}, {"abc_01", "ev01"}},
    };
    for (const Case& c : cases) {
        // Each Init starts with an empty cache, so the cases do not affect one another. In the
        // first, the budget is 128 bytes: the second BG01 load moves it to the front, abc_01
        // raises the total to 192, and ev01, now last, goes. At 191 bytes the third surface is one
        // byte too many and BG01 goes; at exactly 192 all three stay. The newest surface stays
        // even if it alone exceeds the budget.
        ASSERT_TRUE(Init(false, c.budget)) << c.what;
        ASSERT_TRUE(M()->LoadArchive("Extra"));
        for (const char* n : c.loads) {
            ISurface* s = M()->LoadSurface(n);
            EXPECT_NE(s, nullptr) << c.what << " " << n;
            SafeRelease(s);
        }
        EXPECT_EQ(Keys(), c.keys) << c.what;
        EXPECT_EQ(Impl()->Cache()->BytesUsed(), one * int64_t(c.keys.size())) << c.what;
    }
}

TEST_F(CGManagerTest, CacheRefusesADuplicateKey) {
    auto* factory = surfacefactory::GetInterface(IID_SurfaceFactoryShared);
    // The cache is built directly here, because the manager looks a key up before it inserts one.
    // The cache takes its own engine reference, hence the count of 2.
    auto* cache = new cgmanager::CCGCache(factory, &g_engine, 1 << 20);
    EXPECT_EQ(g_engine.refs, 2);
    ISurface* a = factory->Create(8, 2, 32);
    ISurface* b = factory->Create(8, 2, 32);
    EXPECT_TRUE(cache->Insert("k", a));
    // A second surface under a used key is refused and reported, and the first one stays, as the
    // Find below confirms.
    EXPECT_FALSE(cache->Insert("k", b));
    EXPECT_EQ(responder_.BoxTexts(),
              std::vector<std::string>{"ＣＧキャッシュへのサーフェス登録で、すでにＣＧが登録されていました"});
    ISurface* hit = cache->Find("k");
    EXPECT_EQ(hit, a);
    // Find adds a reference for the caller.
    hit->Release();
    EXPECT_EQ(cache->Count(), 1u);
    // 8 pixels of 4 bytes make a pitch of 32, times 2 rows. The refused surface is not counted.
    EXPECT_EQ(cache->BytesUsed(), 32 * 2);
    EXPECT_EQ(cache->Find("K"), nullptr);
    a->Release();
    b->Release();
    // The last reference goes, and with it the cache's hold on the engine.
    cache->Release();
    EXPECT_EQ(g_engine.refs, 1);
}

TEST_F(CGManagerTest, ExistsGetDataAndProbeData) {
    BuildGame();
    ASSERT_TRUE(Init(false));
    ASSERT_TRUE(M()->LoadArchive("Extra"));
    for (const char* n : {"BG01", "bg01.bmp", "12", "7", "notes", "2"}) EXPECT_TRUE(M()->Exists(n)) << n;
    // "cg00015" and "13" exist as loose files only, which do not count outside debug mode; "bg" is
    // only the start of a name, and no entry has number 999.
    for (const char* n : {"bg", "0", "13", "cg00015", "999"}) EXPECT_FALSE(M()->Exists(n)) << n;

    // The extension asked for is ignored, so this finds rou_img.rou. The bytes come back as
    // stored, not decoded.
    IMemory* d = M()->GetData("rou_img.png");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::string(d->GetBuffer(), d->GetBuffer() + d->GetSize()),
              AsText(fixtures::WriteROU(Solid(2, 2, 23))));
    d->Release();
    d = M()->GetData("4");
    ASSERT_NE(d, nullptr);
    d->Release();
    EXPECT_EQ(M()->GetData("13"), nullptr);  // loose files are not looked at

    EXPECT_EQ(M()->ProbeData("BG01"), kCGFormatQNT);
    EXPECT_EQ(M()->ProbeData("rou_img"), kCGFormatROU);
    // An entry that exists but is not an image gives the same answer as a missing one; only Exists
    // tells them apart.
    EXPECT_EQ(M()->ProbeData("notes"), kCGFormatUnknown);
    EXPECT_EQ(M()->ProbeData("missing"), kCGFormatUnknown);
    ISurface* r = M()->LoadSurface("4");
    EXPECT_EQ(RedOf(r), 23);
    SafeRelease(r);
}

TEST_F(CGManagerTest, ExistsSeesLooseFilesInDebugMode) {
    BuildGame();
    ASSERT_TRUE(Init(true));
    // Exists goes by file names alone: "13" and "14" count as present although LoadSurface cannot
    // make a surface of either.
    for (const char* n : {"13", "cg00013", "15", "bg01", "14", "BG01"}) EXPECT_TRUE(M()->Exists(n)) << n;
    for (const char* n : {"16", "bg02"}) EXPECT_FALSE(M()->Exists(n)) << n;
}

TEST_F(CGManagerTest, TitlesAcrossArchives) {
    BuildGame();
    ASSERT_TRUE(Init(false));
    EXPECT_EQ(M()->GetCountOfDataFromArchive(), 3);
    ASSERT_TRUE(M()->LoadArchive("Extra"));
    EXPECT_EQ(M()->GetCountOfDataFromArchive(), 8);
    // Indexes run through the newest archive first: 0 to 4 are Extra, 5 to 7 codeCG. Inside each
    // archive the titles come sorted, not in the order they were written, and without their
    // extensions.
    const char* titles[] = {"abc_01", "ev01", "notes", "rou_img", "shared", "7", "BG01", "shared"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(M()->GetTitleByIndexFromArchive(i), titles[i]) << i;
    EXPECT_EQ(M()->GetTitleByIndexFromArchive(8), "");
    EXPECT_EQ(M()->GetTitleByIndexFromArchive(-1), "");
}

TEST_F(CGManagerTest, TitleSearches) {
    BuildGame();
    ASSERT_TRUE(Init(false));
    ASSERT_TRUE(M()->LoadArchive("Extra"));
    // Reads the whole result list of the last search, and checks on each call that the index just
    // past its end gives an empty string.
    auto results = [&] {
        std::vector<std::string> r;
        for (int i = 0; i < M()->GetCountOfSearchDataFromArchive(); ++i) r.push_back(M()->GetSearchTitleByIndexFromArchive(i));
        EXPECT_EQ(M()->GetSearchTitleByIndexFromArchive(M()->GetCountOfSearchDataFromArchive()), "");
        return r;
    };
    using V = std::vector<std::string>;
    // An empty text matches every title.
    EXPECT_EQ(M()->SearchTitleFromArchive(""), 8);
    EXPECT_EQ(results().size(), 8u);
    EXPECT_EQ(M()->SearchTitleFromArchive("ABC"), 1);
    EXPECT_EQ(results(), V{"abc_01"});
    EXPECT_EQ(M()->SearchTitleFromArchive("b"), 2);
    EXPECT_EQ(results(), (V{"abc_01", "BG01"}));  // the title as stored, in global order
    EXPECT_EQ(M()->PrefixSearchTitleFromArchive("BG"), 1);
    EXPECT_EQ(results(), V{"BG01"});
    // BG01 contains a "g" but does not begin with one.
    EXPECT_EQ(M()->PrefixSearchTitleFromArchive("g"), 0);
    // "ED.png" is cut to "ED" and compared without regard to case, so it matches the "shared" of
    // both archives.
    EXPECT_EQ(M()->SuffixSearchTitleFromArchive("ED.png"), 2);  // the text loses its extension too
    EXPECT_EQ(results(), (V{"shared", "shared"}));
    EXPECT_EQ(M()->SuffixSearchTitleFromArchive("01"), 3);
    // A search without a match replaces the earlier results with an empty list.
    EXPECT_EQ(M()->SearchTitleFromArchive("longer than any title"), 0);
    EXPECT_TRUE(results().empty());
    EXPECT_EQ(M()->GetSearchTitleByIndexFromArchive(-1), "");
}

TEST_F(CGManagerTest, SearchWithoutArchivesKeepsResults) {
    // No archive is open and no search has run yet, so both counts are 0.
    ASSERT_TRUE(Init(false));
    EXPECT_EQ(M()->SearchTitleFromArchive(""), 0);
    EXPECT_EQ(M()->GetCountOfSearchDataFromArchive(), 0);
}

TEST_F(CGManagerTest, ArchivesThatAreNotRebuiltOrDoNotOpen) {
    BuildGame(false);
    // The start looks like an archive but the rest does not, so the file exists and still fails to
    // open.
    game_.Put("Broken.zfa", "VelqArch but not really");
    ZfaOptions o;
    o.rebuilt = false;
    game_.Put("sub\\Old.zfa", AsText(fixtures::WriteZFA({{"old", 1, Qnt(70)}}, o)));
    const std::string notRebuilt = "CGZFAファイル【 " + Path("codeCG.zfa") + " 】\nリビルドされていません";

    // Outside debug mode: reported, and used all the same.
    ASSERT_TRUE(Init(false));
    EXPECT_EQ(responder_.BoxTexts(), std::vector<std::string>{notRebuilt});
    ISurface* s = M()->LoadSurface("BG01");
    EXPECT_EQ(RedOf(s), 11);
    SafeRelease(s);
    // Clears the messages so far, so that the next comparison sees only those of the LoadArchive
    // calls.
    platform::responder::Reset();
    // A file that does not exist gives false without a message, unlike one that exists and fails
    // to open.
    EXPECT_FALSE(M()->LoadArchive("Missing"));
    EXPECT_TRUE(responder_.BoxTexts().empty());
    // The extension given is replaced by .zfa. The messages below also show the name lower-cased
    // and the slash turned into a backslash.
    EXPECT_FALSE(M()->LoadArchive("broken.dat"));
    EXPECT_FALSE(M()->LoadArchive("SUB/old"));  // refused outside debug mode
    EXPECT_EQ(responder_.BoxTexts(),
              (std::vector<std::string>{"CGZFAファイル【 " + Path("broken.zfa") + " 】の読み込みに失敗しました",
                                        "CGZFAファイル【 " + Path("sub\\old.zfa") + " 】\nリビルドされていません"}));
    // Only codeCG is open: Init keeps an archive that is not rebuilt, while LoadArchive turns one
    // away.
    EXPECT_EQ(Impl()->ArchiveCount(), 1u);

    // In debug mode: no report, used.
    platform::responder::Reset();
    ASSERT_TRUE(Init(true));
    EXPECT_TRUE(M()->LoadArchive("SUB/old"));
    EXPECT_TRUE(responder_.BoxTexts().empty());
    // Both open archives have an entry number 1; the one in sub\Old.zfa wins because it was opened
    // last.
    s = M()->LoadSurface("1");
    EXPECT_EQ(RedOf(s), 70);
    SafeRelease(s);
}

TEST_F(CGManagerTest, CGArchiveThatDoesNotOpenLeavesInitSuccessful) {
    game_.Put("codeCG.zfa", "short");
    // The broken archive is reported, but Init still succeeds, with no archive open.
    ASSERT_TRUE(Init(false));
    EXPECT_EQ(responder_.BoxTexts(),
              std::vector<std::string>{"CGZFAファイル【 " + Path("codeCG.zfa") + " 】の読み込みに失敗しました"});
    EXPECT_EQ(Impl()->ArchiveCount(), 0u);
}

TEST_F(CGManagerTest, SecondInitStartsOver) {
    BuildGame();
    ASSERT_TRUE(Init(false));
    ASSERT_TRUE(M()->LoadArchive("Extra"));
    ISurface* s = M()->LoadSurface("BG01");
    // The second Init closes Extra, reopens codeCG and replaces the cache, while s is still held
    // from the first.
    ASSERT_TRUE(Init(false, 0));
    EXPECT_EQ(Impl()->ArchiveCount(), 1u);
    EXPECT_EQ(Impl()->Cache()->Count(), 0u);
    EXPECT_EQ(Impl()->Cache()->Budget(), 0);
    EXPECT_EQ(RedOf(s), 11);  // a surface handed out stays the caller's
    SafeRelease(s);
}

// The script library's functions, called as the machine's native calls will call them.
TEST_F(CGManagerTest, ScriptLibrary) {
    using namespace cgmanager_library;
    BuildGame();
    TestString name, out;
    // The script gives the budget in MiB: 1 becomes 1048576 bytes.
    EXPECT_TRUE(cgmanager_library::Init(&system_, 1));
    EXPECT_EQ(Impl()->Cache()->Budget(), int64_t(1) << 20);
    // 4096 << 20 is 4294967296, which does not fit in 32 bits, so the value must be widened before
    // it is shifted.
    EXPECT_TRUE(cgmanager_library::Init(&system_, 4096));  // 4 GiB stays positive
    EXPECT_EQ(Impl()->Cache()->Budget(), int64_t(4096) << 20);
    name.s = "extra";
    EXPECT_TRUE(LoadArchive(&name));
    name.s = "none";
    EXPECT_FALSE(LoadArchive(&name));
    EXPECT_EQ(GetCountOfDataFromArchive(), 8);
    GetTitleByIndexFromArchive(5, {&out});
    EXPECT_EQ(out.s, "7");
    // An index out of range overwrites the "7" left in out with an empty string.
    GetTitleByIndexFromArchive(99, {&out});
    EXPECT_EQ(out.s, "");
    name.s = "Sha";
    EXPECT_EQ(SearchTitleFromArchive(&name), 2);
    EXPECT_EQ(PrefixSearchTitleFromArchive(&name), 2);
    name.s = "01";
    EXPECT_EQ(SuffixSearchTitleFromArchive(&name), 3);
    EXPECT_EQ(GetCountOfSearchDataFromArchive(), 3);
    // The three matches for "01" are abc_01, ev01 and BG01 in global order, so index 1 is ev01.
    GetSearchTitleByIndexFromArchive(1, {&out});
    EXPECT_EQ(out.s, "ev01");
    GetSearchTitleByIndexFromArchive(3, {&out});
    EXPECT_EQ(out.s, "");
    EXPECT_FALSE(cgmanager_library::Init(nullptr, 1));

    // The name table lists the nine functions by their exact names.
    const size_t count = kCGManagerLibrary.count;
    const NativeFunction* table = kCGManagerLibrary.table;
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i) names.push_back(table[i].name);
    // The comparison covers the order of the table as well as the names.
    EXPECT_EQ(names, (std::vector<std::string>{"Init", "LoadArchive", "GetCountOfDataFromArchive",
                                                "GetTitleByIndexFromArchive", "SearchTitleFromArchive",
                                                "PrefixSearchTitleFromArchive", "SuffixSearchTitleFromArchive",
                                                "GetCountOfSearchDataFromArchive",
                                                "GetSearchTitleByIndexFromArchive"}));
    EXPECT_STREQ(kCGManagerLibrary.name, "CGManager");
    EXPECT_EQ(FindNativeFunction(kCGManagerLibrary, "init"), nullptr);  // exact case only
    EXPECT_EQ(FindNativeFunction(kCGManagerLibrary, nullptr), nullptr);

    // Through the thunks, as the machine will call them.
    NativeArg args[2];
    NativeRet ret{};
    // The array is reused for all calls below, so each one first sets the slots its function
    // reads, unless they still hold the right value.
    args[0].system = &system_;
    args[1].i = 2;
    FindNativeFunction(kCGManagerLibrary, "Init")->thunk(args, &ret);
    EXPECT_EQ(ret.i, 1);
    EXPECT_EQ(Impl()->Cache()->Budget(), int64_t(2) << 20);
    name.s = "Extra";
    args[0].string = &name;
    FindNativeFunction(kCGManagerLibrary, "LoadArchive")->thunk(args, &ret);
    EXPECT_EQ(ret.i, 1);
    // The function takes no parameters, so its thunk must not touch the argument pointer.
    FindNativeFunction(kCGManagerLibrary, "GetCountOfDataFromArchive")->thunk(nullptr, &ret);
    EXPECT_EQ(ret.i, 8);
    name.s = "abc";
    // The first slot still points to name, which now reads "abc".
    FindNativeFunction(kCGManagerLibrary, "PrefixSearchTitleFromArchive")->thunk(args, &ret);
    EXPECT_EQ(ret.i, 1);
    args[0].i = 0;
    args[1].string = &out;
    FindNativeFunction(kCGManagerLibrary, "GetSearchTitleByIndexFromArchive")->thunk(args, &ret);
    EXPECT_EQ(out.s, "abc_01");
    args[0].i = 6;
    FindNativeFunction(kCGManagerLibrary, "GetTitleByIndexFromArchive")->thunk(args, &ret);
    EXPECT_EQ(out.s, "BG01");
    const NativeFunction* init = FindNativeFunction(kCGManagerLibrary, "Init");
    EXPECT_EQ(init->returnType, 47);
    ASSERT_EQ(init->paramCount, 2);
    EXPECT_EQ(init->paramTypes[0], 26);
    EXPECT_EQ(FindNativeFunction(kCGManagerLibrary, "GetTitleByIndexFromArchive")->paramTypes[1], 20);

    // Without the manager every function answers false, 0 or nothing.
    cgmanager::DestroyComponent();
    out.s = "kept";
    EXPECT_FALSE(cgmanager_library::Init(&system_, 1));
    EXPECT_FALSE(LoadArchive(&name));
    EXPECT_EQ(GetCountOfDataFromArchive(), 0);
    EXPECT_EQ(SearchTitleFromArchive(&name), 0);
    GetTitleByIndexFromArchive(0, {&out});
    GetSearchTitleByIndexFromArchive(0, {&out});
    // Without a manager the output string is left alone, unlike an index out of range, which
    // empties it.
    EXPECT_EQ(out.s, "kept");
}

TEST_F(CGManagerTest, ComponentIsReplacedAtRestart) {
    ICGManager* first = M();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(Init(false));
    // One reference is the test's own; the other two are the
    EXPECT_EQ(g_engine.refs, 3);  // the manager's and the cache's
    EXPECT_TRUE(cgmanager::CreateComponent());
    // Creating the component again destroys the old manager together with its cache, so both
    // references come back.
    EXPECT_EQ(g_engine.refs, 1);
    // The replacement has not been initialised, so it finds nothing.
    EXPECT_EQ(M()->LoadSurface("x"), nullptr);
}

}  // namespace

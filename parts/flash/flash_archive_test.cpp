/*
 * Checks the movie archive against real files in a temporary game folder and a fake main system
 * whose services can be switched off. ArchiveRig sets up the interface map, the folder and the
 * message box capture; the tests write archives and loose files into it and tell movies apart by
 * their frame count. They cover which source wins in each mode, the message for an archive that
 * was not rebuilt, and which missing pieces make Open fail.
 */
#include "parts/flash/flash_archive.h"

#include <gtest/gtest.h>

#include "base/interface_map.h"
#include "include/compress.h"
#include "parts/flash/flash_movie.h"
#include "parts/flash/flash_movie_test_support.h"
#include "platform/pathmap.h"
#include "tests/fixtures/archive_writers.h"
#include "tests/fixtures/swf_writer.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/responder_access.h"
#include "tests/support/temp_game.h"

namespace fenna {
namespace {

using fixtures::Bytes;

// A movie whose frame count tells it apart from the others.
Bytes Movie(int frames) {
    fixtures::SwfTags t;
    for (int i = 0; i < frames; ++i) t.ShowFrame();
    return fixtures::WriteSWF(t.End());
}

struct ArchiveRig {
    TempGameFolder game;
    FakeMainSystem sys;
    ResponderScope boxes;
    ArchiveRig() {
        base::CreateInterfaceMap();
        *base::RegisterGlobalInterface(IID_MainSystem) = static_cast<IMainSystem*>(&sys);
        // The archive path is made by plain joining, so the folder must end with its separator:
        // folder + "main" + "ZFF.zfa".
        sys.gameFolder = platform::ToProgramPath(game.GameDir()) + "\\";
        sys.codeName = "main.vdb";
    }
    // The map holds a pointer to sys, so it goes in the destructor body, before the members are
    // destroyed.
    ~ArchiveRig() { base::DestroyInterfaceMap(); }
    void PutArchive(const std::string& relative, const std::vector<fixtures::ZfaRecord>& records, bool rebuilt = true) {
        fixtures::ZfaOptions o;
        o.rebuilt = rebuilt;
        const Bytes zfa = fixtures::WriteZFA(records, o);
        game.Put(relative, std::string(zfa.begin(), zfa.end()));
    }
};

// Counts ShowFrame tags; -1 for bytes that do not parse, which no expected count can match.
int FramesOf(const Bytes& movie) {
    auto z = Ref<IDecompressor>::Adopt(static_cast<IDecompressor*>(lomba::CreateInterface(IID_Decompressor)));
    SWFReader r(z.Get());
    if (!r.Parse(movie.data(), movie.size())) return -1;
    int n = 0;
    for (const auto& t : r.Tags()) n += t->type == kTagShowFrame;
    return n;
}

TEST(FlashArchive, MoviesComeFromTheArchiveAndLooseFilesOnlyInDebugMode) {
    ArchiveRig rig;
    rig.PutArchive("mainZFF.zfa", {{"intro.swf", 1, fixtures::WriteZFF(Movie(3))},
                                   {"packed.swf", 2, fixtures::WriteZFF(Movie(2))}});
    const Bytes loose = Movie(5);
    // Same name as an archive entry but five frames instead of three, so the count shows which
    // source was read.
    rig.game.Put("intro.swf", std::string(loose.begin(), loose.end()));
    rig.game.Put("only_loose.swf", std::string(loose.begin(), loose.end()));
    FlashArchive archive;
    ASSERT_TRUE(archive.Open());
    EXPECT_TRUE(rig.boxes.BoxTexts().empty());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(archive.LoadMovie("intro.swf", &bytes));
    EXPECT_EQ(FramesOf(bytes), 3);
    EXPECT_FALSE(archive.LoadMovie("only_loose.swf", &bytes));
    // The buffer still held the intro movie before this call; a failure has to empty it.
    EXPECT_TRUE(bytes.empty());
    rig.sys.debugMode = true;
    ASSERT_TRUE(archive.LoadMovie("intro.swf", &bytes));
    EXPECT_EQ(FramesOf(bytes), 5);
    ASSERT_TRUE(archive.LoadMovie("packed.swf", &bytes));  // no loose file: the archive
    EXPECT_EQ(FramesOf(bytes), 2);
    EXPECT_FALSE(archive.LoadMovie("none.swf", &bytes));

    // The player reads through it.
    surfacefactory::CreateComponent();
    {
        // The player keeps a pointer to this number, so it is declared before the movie and
        // outlives it.
        int first = 8000;
        auto z = Ref<IDecompressor>::Adopt(static_cast<IDecompressor*>(lomba::CreateInterface(IID_Decompressor)));
        testing::RecordingSprites sprites;
        testing::RecordingSounds sounds;
        FlashMovie movie(&first, surfacefactory::GetInterface(IID_SurfaceFactoryShared), z.Get(), &sprites, &sounds,
                         &archive);
        rig.sys.debugMode = false;
        ASSERT_TRUE(movie.LoadMovie("intro.swf"));
        EXPECT_EQ(movie.LastFrame(), 3);
        EXPECT_TRUE(movie.RunToEnd());
        EXPECT_TRUE(movie.IsEnd());
        // The number starts at 1 and each of the three ShowFrame tags adds one, so it ends one
        // past the last frame.
        EXPECT_EQ(movie.CurrentFrame(), 4);
    }
    surfacefactory::DestroyComponent();
}

TEST(FlashArchive, AnArchiveNotRebuiltIsReportedWithItsPathAsItStands) {
    ArchiveRig rig;
    // Used as a format string, this folder name would be altered in the message; the expected text
    // contains it unchanged.
    rig.game.PutFolder("100%s");
    rig.sys.gameFolder = platform::ToProgramPath(rig.game.GameDir() + "/100%s") + "\\";
    rig.PutArchive("100%s\\mainZFF.zfa", {{"a.swf", 1, fixtures::WriteZFF(Movie(1))}}, false);
    FlashArchive archive;
    ASSERT_TRUE(archive.Open());
    const std::string path = rig.sys.gameFolder + "mainZFF.zfa";
    EXPECT_EQ(rig.boxes.BoxTexts(),
              std::vector<std::string>{"アーカイブファイルがリビルドされていません。\nリビルドで書き出したデータを使ってください。\n" +
                                       path});
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(archive.LoadMovie("a.swf", &bytes));  // still read
    // In debug mode nothing is said.
    rig.sys.debugMode = true;
    // The rig's own capture already holds the message of the first Open, so a second one watches
    // this call.
    ResponderScope quiet;
    ASSERT_TRUE(archive.Open());
    EXPECT_TRUE(quiet.BoxTexts().empty());
}

TEST(FlashArchive, MissingServicesFailTheOpenAMissingArchiveDoesNot) {
    {
        ArchiveRig rig;
        FlashArchive archive;
        EXPECT_TRUE(archive.Open());  // no archive file: no word, nothing found later
        std::vector<uint8_t> bytes;
        EXPECT_FALSE(archive.LoadMovie("a.swf", &bytes));
        EXPECT_TRUE(rig.boxes.BoxTexts().empty());
        rig.sys.hasIni = false;
        EXPECT_FALSE(archive.Open());
        rig.sys.hasIni = true;
        rig.sys.hasPath = false;
        EXPECT_FALSE(archive.Open());
        rig.sys.hasPath = true;
        rig.sys.hasDebugMode = false;  // debug mode is then off
        EXPECT_TRUE(archive.Open());
    }
    // The map exists here but nothing is registered as the main system, unlike in the rig.
    base::CreateInterfaceMap();
    FlashArchive archive;
    EXPECT_FALSE(archive.Open());  // no main system
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(archive.LoadMovie("a.swf", &bytes));
    base::DestroyInterfaceMap();
}

}  // namespace
}  // namespace fenna

// The save-thumbnail CG number table read by the engine's Init.
#include "parts/thumbnail_table.h"
#include "tests/support/parts_rig_test_support.h"
#include "tests/support/shown_messages.h"

namespace {

// Each test stores a table file in the rig's game folder, then reads it through a second Init or
// by calling the loader directly.
class ThumbnailTable : public parts_testing::PartsRig {
protected:
    // No separator is added here, so gameFolder has to end with one already.
    std::string Path() { return cgSystem_.gameFolder + "Data\\SaveThumbnailCG.txt"; }
    // Compared as a whole with the shown message, so the path must be spelled exactly as Init
    // builds it.
    std::string FailureText() {
        return "セーブサムネイルＣＧ番号対応テーブルファイル\n【 " + Path() + " 】\nの読み込みに失敗しました";
    }
};

TEST_F(ThumbnailTable, RepeatedKeyIsReportedOnceAndTheLaterValueWins) {
    // Drops messages left from setup, so the comparison below sees only those of this Init.
    TakeShownMessages();
    game_.Put("Data\\SaveThumbnailCG.txt", "1,10\n2,20\n1,30\n");
    ASSERT_TRUE(Parts().Init());
    EXPECT_EQ(TakeShownMessages(),
              (std::vector<std::string>{"セーブサムネイルＣＧ番号対応表の【 1 】番は既に記述されています"}));
    EXPECT_EQ(Parts().Fields().thumbnailCGTable, (std::map<int, int>{{1, 30}, {2, 20}}));
}

TEST_F(ThumbnailTable, MissingFileIsAnEmptyTableSilently) {
    EXPECT_TRUE(Parts().Fields().thumbnailCGTable.empty());
    EXPECT_TRUE(TakeShownMessages().empty());  // the rig's Init found no file
    game_.Put("Data\\SaveThumbnailCG.txt", "5,6");
    ASSERT_TRUE(Parts().Init());
    EXPECT_EQ(Parts().Fields().thumbnailCGTable.size(), 1u);
    // The stale pair shows that loading clears the table even when there is no file to read.
    std::map<int, int> table{{9, 9}};
    EXPECT_TRUE(fenna::LoadThumbnailCGTable(table, cgSystem_.gameFolder + "Data\\none.txt"));
    EXPECT_TRUE(table.empty());
}

TEST_F(ThumbnailTable, Cases) {
    // On failure, table holds the pairs completed before the bad token: "1,10\n2" fails for want
    // of a second value but keeps 1 -> 10.
    struct Row {
        const char* text;
        bool ok;
        std::map<int, int> table;
    } rows[] = {
        {"", true, {}},
        {"  // only a comment\n; and another\n", true, {}},
        {"1,10 // one\n-2 , 20 ; two\n3,\r\n-30", true, {{1, 10}, {-2, 20}, {3, -30}}},
        {"1.5,2", true, {{1, 2}}},  // "%d" reads the integer part
        {"1 2,3", false, {}},       // white space is no comma: fails at the second token
        {"1,10\n2", false, {{1, 10}}},
        {"1,", false, {}},
        {"1,abc", false, {}},
        {"x,1", false, {}},
        {"-,1", false, {}},
        {"1;2", false, {}},
        {"99999999999,1", true, {{2147483647, 1}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        game_.Put("Data\\SaveThumbnailCG.txt", r.text);
        // A new map for each row, so no pair can carry over from the row before.
        std::map<int, int> table;
        EXPECT_EQ(fenna::LoadThumbnailCGTable(table, Path()), r.ok);
        EXPECT_EQ(table, r.table);
    }
    TakeShownMessages();
    // The second line lacks its comma, so reading stops there with 1 -> 10 already stored, which
    // Init keeps.
    game_.Put("Data\\SaveThumbnailCG.txt", "1,10\n2 20");
    EXPECT_TRUE(Parts().Init());  // reported, and Init goes on
    EXPECT_EQ(TakeShownMessages(), (std::vector<std::string>{FailureText()}));
    EXPECT_EQ(Parts().Fields().thumbnailCGTable, (std::map<int, int>{{1, 10}}));
}

}  // namespace

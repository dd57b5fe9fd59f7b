/*
 * Tests the debug-information reader on files built in memory from one small fixture, plus the
 * file name rule and the folder colours of the source file table. The fixture's writer can
 * overwrite a chosen header or payload field, so the refusal tests spoil one value at a time and
 * leave the rest valid. Cases that should be accepted, such as negative counts or a short stream,
 * stand beside the refusals to mark where the limit lies.
 */
#include "debugger/analysis/debug_info.h"

#include <gtest/gtest.h>

#include "tests/support/debuginfo_test_support.h"
#include "debugger/analysis/source_file_table.h"

namespace dpanalysis {
namespace {

using fixtures::DebugField;
using testing::SmallDebugA;

bool Parse(const std::vector<uint8_t>& b, DebugInfo* info, std::string* why = nullptr) {
    return ParseDebugInfo(b.data(), b.size(), info, why);
}

TEST(DebugInfo, ReadsEveryTable) {
    DebugInfo info;
    std::string why;
    ASSERT_TRUE(Parse(SmallDebugA().Build(), &info, &why)) << why;
    EXPECT_EQ(info.keyCode, 0x1234u);
    ASSERT_EQ(info.lineTables.size(), 3u);
    EXPECT_EQ(info.lineTables[0].offsets, (std::vector<uint32_t>{0, kNoCode, 6, 12}));
    EXPECT_EQ(info.lineTables[0].lowest, 0u);
    EXPECT_EQ(info.lineTables[0].highest, kNoCode) << "the marker raises the highest bound";
    // A file without code still has a table, which keeps line tables and sources at the same
    // index.
    EXPECT_TRUE(info.lineTables[1].offsets.empty());
    EXPECT_EQ(info.lineTables[2].lowest, 40u);
    EXPECT_EQ(info.lineTables[2].highest, 50u);
    ASSERT_EQ(info.sources.size(), 3u);
    EXPECT_EQ(info.sources[0].text, "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(info.sources[1].fileName, "sys\\empty.txt");
    EXPECT_EQ(info.sources[1].text, "");
    ASSERT_EQ(info.functions.size(), 2u) << "the list holds both records of a name";
    EXPECT_EQ(info.functions[0].variables[1].structName, "Box");
    EXPECT_EQ(info.FindFunction("main")->number, 8u) << "the name map keeps the later one";
    ASSERT_EQ(info.classes.size(), 1u);
    EXPECT_EQ(info.classes[0].methods[0].name, "Box@0");
    EXPECT_EQ(info.symbolVersion, 1u);
    ASSERT_EQ(info.occurrences.size(), 3u);
    ASSERT_EQ(info.occurrences[2].size(), 2u);
    const SymbolOccurrence& o = info.occurrences[0][0];
    EXPECT_EQ(o.name, "score");
    EXPECT_EQ(o.endColumn, 7);
    EXPECT_EQ(o.intValue, -5);
    EXPECT_EQ(o.floatValue, 1.5f);
    EXPECT_EQ(o.stringValue, "s");
    EXPECT_EQ(o.extra, 9u);
}

TEST(DebugInfo, VersionZeroOccurrencesEndAfterTheFunctionNumber) {
    auto w = SmallDebugA();
    const size_t withExtras = w.Payload().size();
    w.symbolVersion = 0;
    // Three occurrences lose three 4-byte values and a 2-byte string each, 42 bytes in all.
    EXPECT_EQ(w.Payload().size(), withExtras - 3 * (12 + 2)) << "12 bytes and one string shorter each";
    DebugInfo info;
    ASSERT_TRUE(Parse(w.Build(), &info));
    // The last record of the last list is the one examined, because a reader that took the wrong
    // length for version 0 records would be out of step by then.
    const SymbolOccurrence& o = info.occurrences[2][1];
    EXPECT_EQ(o.extra, 0xFFFFFFFFu);
    EXPECT_EQ(o.intValue, 0);
    EXPECT_EQ(o.stringValue, "");
    EXPECT_EQ(o.function, 0u);
}

TEST(DebugInfo, NonPositiveLineAndOccurrenceCountsGiveEmptyLists) {
    auto w = SmallDebugA();
    // The lists are emptied first so that no records follow the altered counts; otherwise they
    // would be read as the start of the next table.
    w.lineTables[1] = {};
    w.occurrences[1] = {};
    // As signed numbers these are -1 and the lowest 32-bit value, the two ends of the negative
    // range.
    w.Corrupt(DebugField::LineCount, 0xFFFFFFFF, 1).Corrupt(DebugField::OccurrenceCount, 0x80000000, 1);
    DebugInfo info;
    ASSERT_TRUE(Parse(w.Build(), &info));
    EXPECT_TRUE(info.lineTables[1].offsets.empty());
    EXPECT_TRUE(info.occurrences[1].empty());
}

TEST(DebugInfo, HeaderAndStructureRefusals) {
    struct Case {
        const char* what;
        DebugField field;
        uint32_t value;
        size_t which;
    };
    // Only the refusal is checked, not its reason. With 4 line tables, for example, the source
    // count is read as the fourth table's line count, so parsing goes astray before the two
    // numbers are compared. The unpacked size 0x7FFFFFFF already fails the 256 MiB limit.
    const Case cases[] = {
        {"version 2", DebugField::Version, 2, 0},
        {"version 4", DebugField::Version, 4, 0},
        {"magic", DebugField::Magic, 0x47424457, 0},  // "WDBG"
        {"key tag", DebugField::KeyTag, 0, 0},
        {"unpacked 0", DebugField::UnpackedSize, 0, 0},
        {"unpacked negative", DebugField::UnpackedSize, 0x80000000, 0},
        {"unpacked beyond what the stream can give", DebugField::UnpackedSize, 0x7FFFFFFF, 0},
        {"packed beyond the file", DebugField::PackedSize, 0x10000, 0},
        {"packed huge", DebugField::PackedSize, 0xFFFFFFFF, 0},
        {"packed 0", DebugField::PackedSize, 0, 0},
        {"no source file", DebugField::SourceCount, 0, 0},
        {"more source files than line tables", DebugField::SourceCount, 4, 0},
        {"more line tables than source files", DebugField::LineTableCount, 4, 0},
        {"symbol tag", DebugField::SymbolTag, 0x33474456, 0},  // "VDG3"
        {"more symbol lists than files", DebugField::SymbolListCount, 4, 0},
    };
    const std::vector<uint8_t> good = SmallDebugA().Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = SmallDebugA();
        w.Corrupt(c.field, c.value, c.which);
        DebugInfo info;
        // Differs from both the default 0 and the fixture's 0x1234, so a write to the output by a
        // failed parse would show.
        info.keyCode = 77;
        EXPECT_FALSE(Parse(w.Build(), &info));
        EXPECT_EQ(info.keyCode, 77u) << "nothing replaced";
    }
}

// Every count and length field of the payload, set to values a reader that
// trusts them would run past the payload with.
TEST(DebugInfo, EveryCountAndLengthBeyondThePayloadIsRefused) {
    const auto fields = SmallDebugA().PayloadFields();
    size_t tried = 0;
    for (const auto& f : fields) {
        // The tag has its own case in the refusal table. The version is not a length: whatever is
        // 1 or more selects the layout the fixture already uses, so a large value would parse.
        if (f.field == DebugField::SymbolTag || f.field == DebugField::SymbolVersion) continue;
        // The largest signed value, a moderate count that is positive in either reading, and one
        // that is -16 when signed.
        for (uint32_t value : {0x7FFFFFFFu, 0x00100000u, 0xFFFFFFF0u}) {
            // Signed counts at or below 0 mean "none", which is valid.
            const bool signedCount = f.field == DebugField::LineCount || f.field == DebugField::OccurrenceCount;
            if (signedCount && int32_t(value) <= 0) continue;
            SCOPED_TRACE(::testing::Message() << "field " << int(f.field) << " #" << f.which << " = " << value);
            auto w = SmallDebugA();
            w.Corrupt(f.field, value, f.which);
            DebugInfo info;
            EXPECT_FALSE(Parse(w.Build(), &info));
            ++tried;
        }
    }
    // Guards against an empty or short field list, with which the loop would pass without testing
    // much.
    EXPECT_GT(tried, 30u);
}

TEST(DebugInfo, TruncationAtEveryLengthIsRefused) {
    const std::vector<uint8_t> good = SmallDebugA().Build();
    // Below 24 bytes the header test refuses the file; from there on the packed size is larger
    // than what is left.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(n));
        DebugInfo info;
        EXPECT_FALSE(Parse(cut, &info)) << n;
    }
    // A stream that ends before the unpacked size is reached is accepted, as
    // the decompressor promises; the rest reads as zero counts.
    auto w = SmallDebugA();
    // The payload itself is complete, so the parser finishes before it reaches the 64 extra bytes,
    // and it does not require the payload to be used up.
    w.Corrupt(DebugField::UnpackedSize, uint32_t(w.Payload().size() + 64));
    DebugInfo info;
    EXPECT_TRUE(Parse(w.Build(), &info));
}

// The second name has two dots, of which only the last starts the extension; the third has none
// and just gains the new one.
TEST(DebugInfo, FileNameBesideTheImage) {
    EXPECT_EQ(DebugInfoFileName("code.vdb"), "code.DebugA");
    EXPECT_EQ(DebugInfoFileName("data\\game.x.vdb"), "data\\game.x.DebugA");
    EXPECT_EQ(DebugInfoFileName("noext"), "noext.DebugA");
}

TEST(SourceFileTable, FolderColoursAlternateAtEachChangeOfFolder) {
    SourceFileTable t;
    EXPECT_FALSE(t.ResizeSourceFileTable(0));
    // The bytes 0x95 0x5C form one Shift-JIS character whose second byte has the code of a
    // backslash; the real separator follows it.
    const char* names[] = {"a.txt", "sys\\b.txt", "sys\\c.txt", "d.txt", "sys\\e.txt", "\x95\x5C\\f.txt",
                           "\x95\x5C\\g.txt"};
    // A colour marks a run of neighbours, not a particular folder: the last folder gets colour A,
    // the same as the files without a folder, because the run before it had B.
    const uint32_t colours[] = {kFolderColourA, kFolderColourB, kFolderColourB, kFolderColourA,
                                kFolderColourB, kFolderColourA, kFolderColourA};
    ASSERT_TRUE(t.ResizeSourceFileTable(int(std::size(names))));
    for (int i = 0; i < int(std::size(names)); ++i) {
        t.SetSourceFileName(i, names[i]);
        EXPECT_EQ(t.GetColour(i), colours[i]) << names[i];
        EXPECT_TRUE(t.IsSourceFileShown(i));
    }
    // The toggle takes its file from chosenLast, so that has to be set first.
    t.chosenLast = 2;
    t.ToggleCurrentFileShown();
    EXPECT_FALSE(t.IsSourceFileShown(2));
    // With seven names, 7 is the first index past the end.
    EXPECT_EQ(t.GetSourceFileName(7), nullptr);
    EXPECT_FALSE(t.IsSourceFileShown(-1));
}

}  // namespace
}  // namespace dpanalysis

/*
 * Checks the byte blocks and the settings records built on them. The block tests fix which sizes
 * are refused and what a refusal leaves behind. The record tests write fields, save them in a
 * temporary game folder and read them back in the same order, then try files that end too early.
 */
#include "base/shellmemory.h"

#include <gtest/gtest.h>

#include "tests/support/temp_game.h"

namespace base {

namespace {

TEST(CMemory, AllocResizeAndTheirLimits) {
    CMemory m;
    EXPECT_FALSE(m.Alloc(0));
    EXPECT_FALSE(m.Alloc(-1));
    EXPECT_EQ(m.GetBuffer(), nullptr);
    ASSERT_TRUE(m.Alloc(3));
    // A marker byte: Resize must carry it over, while the later Alloc(2) must replace it with
    // zero.
    m.GetBuffer()[0] = 7;
    EXPECT_FALSE(m.Resize(0));
    EXPECT_EQ(m.GetSize(), 3);  // a refused size keeps the content
    ASSERT_TRUE(m.Resize(5));
    EXPECT_EQ(m.GetBuffer()[0], 7);
    EXPECT_EQ(m.GetBuffer()[4], 0);
    ASSERT_TRUE(m.Alloc(2));
    EXPECT_EQ(m.GetBuffer()[0], 0);
    EXPECT_EQ(m.AddRef(), 1);
    EXPECT_EQ(m.Release(), 0);
    EXPECT_EQ(m.GetSize(), 2);  // not counted: Release frees nothing
    m.Free();
    EXPECT_EQ(m.GetSize(), 0);
    EXPECT_EQ(m.GetBuffer(), nullptr);
}

// The count starts at 1 with Create, so it runs 2, 1, 0 here. After the Release that gives 0 the
// pointer must not be used again.
TEST(CIMemory, CountsReferencesAndAcceptsZero) {
    CIMemory* m = CIMemory::Create();
    EXPECT_TRUE(m->Alloc(0));
    EXPECT_EQ(m->GetBuffer(), nullptr);
    EXPECT_FALSE(m->Alloc(-1));
    EXPECT_TRUE(m->Resize(4));
    EXPECT_NE(m->GetBuffer(), nullptr);
    EXPECT_EQ(m->AddRef(), 2);
    EXPECT_EQ(m->Release(), 1);
    EXPECT_EQ(m->Release(), 0);
}

TEST(SettingsRecord, WriteThenReadBack) {
    TempGameFolder game;
    CWriteFile w;
    EXPECT_FALSE(w.Save("nothing.sav"));  // nothing written: no file
    EXPECT_FALSE(game.Exists("nothing.sav"));
    ASSERT_TRUE(w.WriteInt(9));
    EXPECT_EQ(w.GetSize(), 2048);  // grows in steps
    ASSERT_TRUE(w.Save("one.sav"));
    // The length is given because the expected bytes contain zeros, at which a plain literal would
    // be cut. The 2048-byte block was trimmed to the four written.
    EXPECT_EQ(game.Get("one.sav"), std::string("\x09\0\0\0", 4));

    CWriteFile rec;
    ASSERT_TRUE(rec.WriteString("WST"));
    ASSERT_TRUE(rec.WriteInt(3));
    ASSERT_TRUE(rec.WriteBool(true));
    ASSERT_TRUE(rec.WriteInt(-2));
    ASSERT_TRUE(rec.WriteByte(0xAB));
    ASSERT_TRUE(rec.Save("rec.sav"));
    // "WST" with its zero takes 4 bytes, the two integers and the bool 4 each, the last byte 1: 17
    // in all.
    EXPECT_EQ(game.Get("rec.sav").size(), 4u + 12u + 1u);

    CReadFile r;
    // Saved as "rec.sav": the name is found in spite of its different case.
    ASSERT_TRUE(r.Load("REC.SAV"));
    std::string tag;
    int32_t version, v;
    bool b;
    uint8_t byte;
    ASSERT_TRUE(r.ReadString(&tag));
    EXPECT_EQ(tag, "WST");
    ASSERT_TRUE(r.ReadInt(&version));
    EXPECT_EQ(version, 3);
    ASSERT_TRUE(r.ReadBool(&b));
    EXPECT_TRUE(b);
    ASSERT_TRUE(r.ReadInt(&v));
    EXPECT_EQ(v, -2);
    // The failed read must not move the cursor, or the ReadByte that follows would miss 0xAB.
    EXPECT_FALSE(r.ReadInt(&v));  // one byte left
    ASSERT_TRUE(r.ReadByte(&byte));
    EXPECT_EQ(byte, 0xAB);
    EXPECT_FALSE(r.ReadByte(&byte));
}

TEST(SettingsRecord, TruncatedFilesReadFalse) {
    TempGameFolder game;
    // Six bytes: the tag takes four with its zero, so two are left where an integer needs four.
    game.Put("short.sav", std::string("WST\0\x03\0", 6));
    // Three bytes without a zero, so the tag has no end to find.
    game.Put("notag.sav", "WST");
    CReadFile r;
    std::string tag;
    int32_t v;
    ASSERT_TRUE(r.Load("short.sav"));
    ASSERT_TRUE(r.ReadString(&tag));
    EXPECT_FALSE(r.ReadInt(&v));
    ASSERT_TRUE(r.Load("notag.sav"));
    EXPECT_FALSE(r.ReadString(&tag));
    EXPECT_FALSE(r.Load("missing.sav"));
    EXPECT_FALSE(r.ReadString(&tag));
}

TEST(CWriteFile, FreeRestartsTheRecord) {
    CWriteFile w;
    ASSERT_TRUE(w.WriteString(std::string(3000, 'a')));
    EXPECT_EQ(w.GetSize(), 3001 + 2048);
    // Free must reset the position as well as the block; otherwise Save would resize to 3001 zero
    // bytes and write them.
    w.Free();
    EXPECT_EQ(w.GetPosition(), 0);
    EXPECT_FALSE(w.Save("x"));
}

}  // namespace

}  // namespace base

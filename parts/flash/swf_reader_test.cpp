/*
 * Builds small movies in memory with the fixture writer, runs them through the reader, and checks
 * the parse result, the tag list, the header values and the warning text. Parsed does the run in
 * its constructor, so a test body starts from a finished parse and asks it for Types() or
 * At<T>(i). Expected lists pin order as well as content, since tags, actions and warnings come out
 * in file order. Where many inputs must fail they sit in a table, and the index of the case is
 * printed when one parses after all.
 */
#include "parts/flash/swf_reader.h"

#include <gtest/gtest.h>

#include <ctime>

#include "include/compress.h"
#include "include/ref.h"
#include "tests/fixtures/swf_writer.h"
#include "tests/support/responder_access.h"

namespace fenna {
namespace {

using fixtures::Bytes;
using fixtures::SwfActions;
using fixtures::SwfFill;
using fixtures::SwfHeader;
using fixtures::SwfPlace;
using fixtures::SwfPushValue;
using fixtures::SwfTags;
using fixtures::WriteSWF;

Ref<IDecompressor> Decompressor() {
    return Ref<IDecompressor>::Adopt(static_cast<IDecompressor*>(lomba::CreateInterface(IID_Decompressor)));
}

// z is declared before reader because members are initialised in that order and reader takes z's
// raw pointer. On destruction the reader goes first, while the decompressor is still held.
// References from Tags() and At() last only as long as the Parsed they came from.
struct Parsed {
    Ref<IDecompressor> z = Decompressor();
    SWFReader reader{z.Get()};
    bool ok = false;
    // Callers often pass a temporary movie, which is gone once the declaration ends, so whatever a
    // test looks at later has to be held by the reader itself.
    explicit Parsed(const Bytes& movie) { ok = reader.Parse(movie.data(), movie.size()); }
    const std::vector<std::unique_ptr<CSWFTag>>& Tags() const { return reader.Tags(); }
    std::vector<int> Types() const {
        std::vector<int> t;
        for (const auto& tag : reader.Tags()) t.push_back(tag->type);
        return t;
    }
    template <class T>
    const T& At(size_t i) const {
        // Both steps throw on a mismatch: at() for an index past the list, the reference cast for
        // a tag of another class. A wrong tag therefore ends the test with an exception instead of
        // being read as the wrong type.
        return dynamic_cast<const T&>(*reader.Tags().at(i));
    }
};

TEST(SWFReader, PlainAndCompressedMoviesParseAlikeExceptTheTrailingEnds) {
    SwfTags tags;
    tags.ShowFrame().End();
    SwfHeader h;
    // The order is left, right, top, bottom, in twips. Three of the values are not multiples of
    // 20, so rounding shows: 8019 / 20 is 400.95 and must give 400, and 41 / 20 must give 2.
    h.frame = {-30, 8019, 41, 6000};
    h.rate = 7680;
    Bytes plain = WriteSWF(tags, h);
    Bytes other = plain;
    // Only the three signature bytes change; the version and the length after them stay. The movie
    // must still parse as a plain one, so the reader does not insist on the usual letters.
    other[0] = 'G';
    other[1] = 'x';
    other[2] = 'y';
    h.signature = 'C';
    const Bytes packed = WriteSWF(tags, h);
    for (const Bytes* m : {&plain, &other}) {
        Parsed p(*m);
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.Types(), (std::vector<int>{1, 0}));
        EXPECT_EQ(p.reader.FrameRate(), 7680);
        // Twips divided by 20 truncate toward zero.
        EXPECT_EQ(p.reader.Left(), -1);
        EXPECT_EQ(p.reader.Right(), 400);
        EXPECT_EQ(p.reader.Top(), 2);
        EXPECT_EQ(p.reader.Bottom(), 300);
    }
    Parsed c(packed);
    ASSERT_TRUE(c.ok);
    // The buffer holds the file length, 8 bytes more than the body: four End tags of zeros.
    EXPECT_EQ(c.Types(), (std::vector<int>{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(c.reader.Right(), 400);
}

TEST(SWFReader, MalformedHeadersFailCleanly) {
    SwfTags tags;
    tags.ShowFrame();
    const Bytes good = WriteSWF(tags);
    SwfHeader zero;
    zero.fileLength = 0;
    SwfHeader huge;
    huge.signature = 'C';
    // This length still fits a signed 32-bit integer, while the 0xFFFFFFFF below does not and
    // would turn into -1 there. Both claim far more than the few packed bytes can yield, and both
    // must end in a plain false.
    huge.fileLength = 0x7FFFFFF0;
    SwfHeader over;
    over.signature = 'C';
    over.fileLength = 0xFFFFFFFFu;
    SwfHeader packed;
    packed.signature = 'C';
    Bytes damaged = WriteSWF(tags, packed);
    // The file header takes 8 bytes and the zlib header 2, so index 10 is the first byte of the
    // deflate data itself.
    damaged[10] ^= 0xFF;
    // The first four entries end inside the 8-byte file header. In the last one the four bytes
    // removed are the two-byte ShowFrame record and the two-byte frame count, so the data stops
    // right after the frame rate.
    const std::vector<Bytes> cases = {
        {},
        {'F', 'W', 'S'},
        {'F', 'W', 'S', 10},
        {'F', 'W', 'S', 10, 20, 0, 0},
        WriteSWF(tags, zero),
        WriteSWF(tags, huge),
        WriteSWF(tags, over),
        damaged,
        Bytes(good.begin(), good.begin() + 9),  // a RECT cut short
        Bytes(good.begin(), good.begin() + good.size() - 4),  // rate and count cut short
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Parsed p(cases[i]);
        EXPECT_FALSE(p.ok) << "case " << i;
    }
    // Without a decompressor a packed movie cannot be opened, and the reader has to report that
    // through its result.
    SWFReader none(nullptr);
    const Bytes c = WriteSWF(tags, packed);
    EXPECT_FALSE(none.Parse(c.data(), c.size()));
    // Every prefix of a valid packed movie: false or a clean parse, never a read past the data.
    for (size_t n = 0; n < c.size(); ++n) {
        // The result is deliberately not checked, as a prefix may go either way. What matters is
        // that the parse returns, and a memory checker makes a stray read visible.
        Parsed p(Bytes(c.begin(), c.begin() + n));
        (void)p.ok;
    }
}

TEST(SWFReader, BitFieldsAreMostSignificantFirstAndByteReadsRealign) {
    // RECT with 7-bit fields: 5 + 28 bits end mid-byte; the rate after it starts on the next byte.
    SwfHeader h;
    // The fifth number is the field width. Seven signed bits hold -64 to 63, so both extremes are
    // used and a missing sign extension would show at once. The 33 bits fill four bytes and one
    // bit of a fifth; the other seven bits must be dropped before the rate is read.
    h.frame = {-64, 63, -1, 0, 7};
    h.rate = 0x1234;
    Parsed p(WriteSWF(SwfTags().ShowFrame(), h));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.reader.Left(), -3);  // -64 / 20
    EXPECT_EQ(p.reader.Right(), 3);
    EXPECT_EQ(p.reader.Top(), 0);
    EXPECT_EQ(p.reader.FrameRate(), 0x1234);
    // Nbits 0 reads every value as 0.
    SwfHeader z;
    // With a width of 0 the whole RECT is its five width bits, padded to a single byte.
    z.frame = {0, 0, 0, 0, 0};
    Parsed q(WriteSWF(SwfTags().ShowFrame(), z));
    ASSERT_TRUE(q.ok);
    EXPECT_EQ(q.reader.Right(), 0);
    EXPECT_EQ(q.Types(), (std::vector<int>{1}));
}

TEST(SWFReader, ShapesTakeTheirLastBitmapFillAndParseOtherFills) {
    SwfFill bitmap;
    bitmap.type = 0x41;
    bitmap.bitmapId = 7;
    bitmap.matrix.hasScale = true;
    // 20.0 in 16.16 fixed point.
    bitmap.matrix.scaleX = 20 << 16;
    SwfFill later = bitmap;
    later.type = 0x43;
    later.bitmapId = 9;
    SwfFill solid;
    solid.type = 0x00;
    solid.rgb = 0x434140;  // bytes that read as bitmap fill types if taken for one
    SwfFill linear;
    // Gradient fills have no bitmap id, but their matrix and colour stops must be consumed
    // exactly, or the fills after them are read from the wrong byte. Shape 4 checks this by
    // putting its bitmap fill last.
    linear.type = 0x10;
    linear.rgb = 0x414141;
    linear.gradientStops = 3;
    SwfFill focal;
    // A focal gradient has one more field after its stops, the focal point, which must be consumed
    // too.
    focal.type = 0x13;
    focal.rgb = 0x424242;
    SwfTags tags;
    tags.DefineShape(1, {0, 2000, 0, 1000}, {bitmap});
    tags.DefineShape(2, {0, 0, 0, 0}, {solid});
    // Two bitmap fills, 7 and then 9: the later one wins. The bounds check truncation on both
    // sides of zero, as -20 / 20 gives -1 and 39 / 20 gives 1.
    tags.DefineShape(3, {-20, 39, 0, 0}, {bitmap, later});
    tags.DefineShape(4, {0, 0, 0, 0}, {solid, linear, focal, bitmap});
    tags.DefineShape(5, {0, 0, 0, 0}, {later}, true);
    // With the bitmap added there are 301 fills, too many for a one-byte count. The reader has to
    // take the wider count and still reach the last entry to find bitmap 7.
    std::vector<SwfFill> many(300, solid);
    many.push_back(bitmap);
    tags.DefineShape(6, {0, 0, 0, 0}, many);
    Parsed p(WriteSWF(tags));
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.Tags().size(), 6u);
    const auto& s1 = p.At<CSWFTagDefineShape>(0);
    EXPECT_EQ(s1.shapeId, 1);
    EXPECT_EQ(s1.bitmapId, 7);
    EXPECT_EQ(s1.right, 100);
    EXPECT_EQ(s1.bottom, 50);
    // A shape without a bitmap fill keeps the default id 0.
    EXPECT_EQ(p.At<CSWFTagDefineShape>(1).bitmapId, 0);
    EXPECT_EQ(p.At<CSWFTagDefineShape>(2).bitmapId, 9);
    EXPECT_EQ(p.At<CSWFTagDefineShape>(2).left, -1);
    EXPECT_EQ(p.At<CSWFTagDefineShape>(2).right, 1);
    EXPECT_EQ(p.At<CSWFTagDefineShape>(3).bitmapId, 7);
    EXPECT_EQ(p.At<CSWFTagDefineShape>(4).bitmapId, 9);
    EXPECT_EQ(p.At<CSWFTagDefineShape>(5).bitmapId, 7);
    // A shape cut inside its fill list fails the parse.
    SwfTags cut;
    // The bytes are shape id 1 (low byte first), an empty RECT in one byte, a fill count of 1 and
    // the fill type 0x41. The data ends where the bitmap id should follow.
    cut.Raw(2, Bytes{1, 0, 0, 1, 0x41});
    EXPECT_FALSE(Parsed(WriteSWF(cut)).ok);
}

TEST(SWFReader, UnsupportedTagsWarnByNameAndSomeAreSilent) {
    SwfTags tags;
    // These four codes are dropped without a word, so the expected text below starts with the
    // first code of the next loop.
    for (int code : {9, 18, 45, 69}) tags.Raw(code, {1, 2, 3});
    // Nine codes here and the long record below give ten warning lines. Repeats are not merged:
    // code 99 comes twice and is reported twice. A code without a known name is shown by its
    // number.
    for (int code : {19, 32, 33, 48, 76, 77, 82, 86, 99}) tags.Raw(code, {1, 2, 3});
    tags.Raw(99, Bytes(100, 0xEE), true);  // long form, skipped by its length
    tags.ShowFrame();
    Parsed p(WriteSWF(tags));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.Types(), (std::vector<int>{1}));
    EXPECT_EQ(p.reader.Warnings(),
              "未対応タグ【 SoundStreamBlock 】\n未対応タグ【 DefineShape3 】\n未対応タグ【 DefineText2 】\n"
              "未対応タグ【 DefineFont2 】\n未対応タグ【 SymbolClass 】\n未対応タグ【 Metadata 】\n"
              "未対応タグ【 DoABC 】\n未対応タグ【 DefineSceneAndFrameLabelData 】\n未対応タグ【 Tag(99) 】\n"
              "未対応タグ【 Tag(99) 】\n");
}

TEST(SWFReader, TheWarningsTextStopsGrowingAtItsCap) {
    SwfTags tags;
    // In UTF-8 the warning line is 31 bytes long, so 20000 of them would come to 620,000 bytes
    // without a cap. The parse itself still succeeds when the text is full.
    for (int i = 0; i < 20000; ++i) tags.Raw(99, {});
    Parsed p(WriteSWF(tags));
    ASSERT_TRUE(p.ok);
    EXPECT_LE(p.reader.Warnings().size(), kMaxWarningsText);
    // The slack of 64 bytes is more than one line, so the text may stop short of the cap by the
    // part of a line that no longer fits, but not by much more.
    EXPECT_GT(p.reader.Warnings().size(), kMaxWarningsText - 64);
    const std::string line = "未対応タグ【 Tag(99) 】\n";
    EXPECT_EQ(p.reader.Warnings().substr(0, line.size()), line);
    EXPECT_EQ(p.reader.Warnings().size() % line.size(), 0u);  // whole lines only
}

TEST(SWFReader, TagsRunningPastTheDataFail) {
    SwfTags tags;
    // The record header claims 10 bytes where only 2 follow.
    tags.ShowFrame().Raw(99, {1, 2}, false, 10);
    EXPECT_FALSE(Parsed(WriteSWF(tags)).ok);
    SwfTags longForm;
    // The largest 32-bit length: added to a position in 32-bit arithmetic it would wrap to a small
    // number and look valid, so the check must compare without that wrap.
    longForm.ShowFrame().Raw(99, {1, 2}, true, 0xFFFFFFFF);
    EXPECT_FALSE(Parsed(WriteSWF(longForm)).ok);
    SwfTags header;
    header.ShowFrame().Raw(99, {}, true).Raw(1, {});
    Bytes m = WriteSWF(header);
    // The five bytes removed are the two-byte ShowFrame record and three of the four length bytes,
    // which leaves the long header with a single length byte.
    m.resize(m.size() - 5);  // a long header cut inside its length
    EXPECT_FALSE(Parsed(m).ok);
}

TEST(SWFReader, SoundsOfFormat3KeepTheirSamplesOthersWarn) {
    SwfTags tags;
    tags.DefineSound(4, 3, 1, false, false, 5, {1, 2, 3, 4, 5});
    // Sound 5 is refused for its format. Sound 6 has the accepted format 3 but no samples, and it
    // is refused with the same message. Neither leaves a tag, so only sound 4 is in the list.
    tags.DefineSound(5, 2, 3, true, true, 1, {9, 9, 9, 9});
    tags.DefineSound(6, 3, 3, true, true, 0, {});  // no samples at all
    Parsed p(WriteSWF(tags));
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.Tags().size(), 1u);
    const auto& s = p.At<CSWFTagDefineSound>(0);
    EXPECT_EQ(s.soundId, 4);
    EXPECT_EQ(s.format, 3);
    EXPECT_EQ(s.rateCode, 1);
    EXPECT_EQ(s.sizeFlag, 0);
    EXPECT_EQ(s.typeFlag, 0);
    EXPECT_EQ(s.sampleCount, 5);
    EXPECT_EQ(s.samples, (Bytes{1, 2, 3, 4, 5}));
    // These messages carry no line break, unlike those for unsupported tags, so two of them run
    // together.
    EXPECT_EQ(p.reader.Warnings(),
              "DefineSoundタグ：未対応のフォーマット【 2 】ですDefineSoundタグ：未対応のフォーマット【 3 】です");
    SwfTags start;
    start.StartSound(4);
    Parsed q(WriteSWF(start));
    ASSERT_TRUE(q.ok);
    EXPECT_EQ(q.At<CSWFTagStartSound>(0).soundId, 4);
    // A sound id is two bytes and only one is there.
    EXPECT_FALSE(Parsed(WriteSWF(SwfTags().Raw(15, {4}))).ok);
}

TEST(SWFReader, LosslessBitmapsInflateToFourBytesAPixel) {
    // 3 x 2 pixels at four bytes each make 24 bytes, in the order A, R, G, B.
    const Bytes argb = fixtures::SolidARGB(3, 2, 0x80, 0x40, 0x20, 0x10);
    SwfTags tags;
    tags.DefineBitsLossless(36, 1, 5, 3, 2, argb);
    tags.DefineBitsLossless(20, 2, 4, 3, 2, argb);
    // Formats 3 and 6 store nothing, yet the parse goes on. Of the five records three remain,
    // which is why the one with id 5 is found at index 2.
    tags.DefineBitsLossless(36, 3, 3, 3, 2, {});
    tags.DefineBitsLossless(36, 4, 6, 3, 2, argb);  // unknown format: nothing stored
    // A stream shorter than the picture leaves the rest zero (the decompressor is lenient).
    tags.DefineBitsLosslessStream(36, 5, 5, 3, 2, fixtures::Deflate(Bytes(argb.begin(), argb.begin() + 8)));
    Parsed p(WriteSWF(tags));
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.Tags().size(), 3u);
    const auto& b = p.At<CSWFTagDefineBitsLossless2>(0);
    EXPECT_EQ(b.characterId, 1);
    EXPECT_EQ(b.width, 3);
    EXPECT_EQ(b.height, 2);
    EXPECT_EQ(b.hasAlpha, 1);
    EXPECT_EQ(Bytes(b.pixels.begin(), b.pixels.end()), argb);
    EXPECT_EQ(p.At<CSWFTagDefineBitsLossless2>(1).hasAlpha, 0);
    EXPECT_EQ(p.At<CSWFTagDefineBitsLossless2>(1).type, 36);
    const auto& shortOne = p.At<CSWFTagDefineBitsLossless2>(2);
    // The stream held 8 of the 24 bytes, two pixels. Byte 8 is the first one that inflation did
    // not write, so it shows whether the buffer began as zeros.
    EXPECT_EQ(Bytes(shortOne.pixels.begin(), shortOne.pixels.begin() + 8), Bytes(argb.begin(), argb.begin() + 8));
    EXPECT_EQ(shortOne.pixels[8], 0);

    Bytes damaged = fixtures::Deflate(argb);
    // Index 3 lies past the two-byte zlib header, so the compressed data is hit and not the
    // header.
    damaged[3] ^= 0x55;
    // 65535 x 65535 x 4 is over 17 billion bytes, which does not fit 32 bits, so the size must be
    // limited before it is multiplied out in a narrow type. 2048 x 2048 x 4 is 16 MiB, while
    // deflate expands at most about 1032 to 1, so a stream of a few bytes cannot fill it. The
    // short stream above, 8 bytes for 24, stays within that ratio and is accepted.
    const std::vector<SwfTags> bad = {
        SwfTags().DefineBitsLosslessStream(36, 1, 5, 3, 2, damaged),
        SwfTags().DefineBitsLosslessStream(36, 1, 5, 3, 2, {}),  // no zlib data at all
        SwfTags().Raw(36, {1, 0, 5, 3}),                          // cut in its header
        // 65535 x 65535 from a few bytes: refused before anything is allocated.
        SwfTags().DefineBitsLosslessStream(36, 1, 5, 65535, 65535, fixtures::Deflate(Bytes(4096, 0))),
        // Within the pixel cap but more than the stream could hold.
        SwfTags().DefineBitsLosslessStream(36, 1, 5, 2048, 2048, fixtures::Deflate(Bytes(16, 0))),
    };
    for (size_t i = 0; i < bad.size(); ++i) EXPECT_FALSE(Parsed(WriteSWF(bad[i])).ok) << "case " << i;
    SWFReader none(nullptr);
    // The movie itself is not packed, so the header parses without a decompressor; it is the
    // bitmap's own stream that cannot be opened.
    const Bytes m = WriteSWF(SwfTags().DefineBitsLossless(36, 1, 5, 3, 2, argb));
    EXPECT_FALSE(none.Parse(m.data(), m.size()));
}

TEST(SWFReader, PlaceObject2ReadsItsFlaggedPartsAndSkipsTheRest) {
    SwfPlace p;
    p.depth = 3;
    p.hasCharacter = true;
    p.characterId = 12;
    p.hasMatrix = true;
    p.matrix.hasScale = true;
    // In 16.16 this is -1.5, the scaleY below is 0.5 and skew0 is 0.25. A skew1 of -1 is the
    // smallest negative step, and it comes out as a large positive number if the sign bit is not
    // extended.
    p.matrix.scaleX = -0x18000;
    p.matrix.scaleY = 0x8000;
    p.matrix.hasRotate = true;
    p.matrix.skew0 = 0x4000;
    p.matrix.skew1 = -1;
    // Translations stay in twips as stored, unlike shape bounds, which the reader turns into
    // pixels.
    p.matrix.translateX = -30;
    p.matrix.translateY = 12345;
    p.hasCxform = true;
    p.cxform.hasMultiply = true;
    // In 8.8 the factors are 1.0, 0.5, 0 and -1.0, so full, partial, zero and negative values are
    // all read once.
    p.cxform.mulR = 256;
    p.cxform.mulG = 128;
    p.cxform.mulB = 0;
    p.cxform.mulA = -256;
    p.cxform.hasAdd = true;
    p.cxform.addR = -255;
    p.cxform.addA = 255;
    p.move = true;
    // The tag class has no fields for these parts. They must not disturb the placement before them
    // or the records after them.
    p.hasRatio = p.hasName = p.hasClipDepth = true;
    SwfPlace bare;
    bare.depth = 9;
    Parsed r(WriteSWF(SwfTags().PlaceObject2(p).PlaceObject2(bare).RemoveObject2(3)));
    ASSERT_TRUE(r.ok);
    const auto& t = r.At<CSWFTagPlaceObject2>(0);
    EXPECT_EQ(t.depth, 3);
    EXPECT_EQ(t.hasCharacter, 1);
    EXPECT_EQ(t.characterId, 12);
    EXPECT_EQ(t.move, 1);
    EXPECT_EQ(t.hasMatrix, 1);
    EXPECT_EQ(t.matrix.hasScale, 1);
    EXPECT_EQ(t.matrix.scaleX, -0x18000);
    EXPECT_EQ(t.matrix.scaleY, 0x8000);
    EXPECT_EQ(t.matrix.hasRotate, 1);
    EXPECT_EQ(t.matrix.skew0, 0x4000);
    EXPECT_EQ(t.matrix.skew1, -1);
    EXPECT_EQ(t.matrix.translateX, -30);
    EXPECT_EQ(t.matrix.translateY, 12345);
    EXPECT_EQ(t.hasColourTransform, 1);
    const auto& c = t.colourTransform;
    EXPECT_EQ(std::vector<int>({c.hasMultiply, c.mulR, c.mulG, c.mulB, c.mulA}),
              std::vector<int>({1, 256, 128, 0, -256}));
    EXPECT_EQ(std::vector<int>({c.hasAdd, c.addR, c.addG, c.addB, c.addA}), std::vector<int>({1, -255, 0, 0, 255}));
    EXPECT_EQ(t.hasBlendMode, 0);
    const auto& b = r.At<CSWFTagPlaceObject2>(1);
    // Only the depth is given, so nothing from the full record before it may carry over.
    EXPECT_EQ(b.depth, 9);
    EXPECT_EQ(b.hasCharacter + b.hasMatrix + b.hasColourTransform, 0);
    EXPECT_EQ(r.At<CSWFTagRemoveObject2>(2).depth, 3);
    // Cut inside its matrix.
    Bytes body = SwfTags().PlaceObject2(p).Data();
    // Data() includes the record header; its two bytes go, because Raw writes a new one. The six
    // bytes kept are the flags, the depth, the character id and the first byte of the matrix.
    body.erase(body.begin(), body.begin() + 2);
    body.resize(6);
    EXPECT_FALSE(Parsed(WriteSWF(SwfTags().Raw(26, body))).ok);
}

TEST(SWFReader, PlaceObject3BecomesPlaceObject2WithItsBlendMode) {
    // This has to exist before the parse, since the two messages checked at the end go to the
    // responder and not into Warnings().
    ResponderScope boxes;
    SwfPlace p;
    p.depth = 2;
    p.hasCharacter = true;
    p.characterId = 5;
    p.hasImage = true;
    p.hasBlendMode = true;
    p.blendMode = 3;
    p.cacheAsBitmap = true;
    p.hasRatio = p.hasName = p.hasClipDepth = true;
    p.hasMatrix = true;
    p.matrix.translateX = 40;
    SwfPlace q = p;
    q.hasImage = false;
    q.hasClassName = true;
    // The filter list is stored ahead of the blend mode, so reading 8 below proves that the reader
    // got past the filters. Clip actions come last in the record.
    q.hasFilterList = true;
    q.hasClipActions = true;
    q.blendMode = 8;
    Parsed r(WriteSWF(SwfTags().PlaceObject3(p).PlaceObject3(q)));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.Tags().size(), 2u);
    const auto& t = r.At<CSWFTagPlaceObject2>(0);
    // The stored type is 26 and not 70, so the player has one kind of placement to handle; the
    // blend mode is what the newer record adds.
    EXPECT_EQ(t.type, 26);
    EXPECT_EQ(t.depth, 2);
    EXPECT_EQ(t.characterId, 5);
    EXPECT_EQ(t.matrix.translateX, 40);
    EXPECT_EQ(t.hasBlendMode, 1);
    EXPECT_EQ(t.blendMode, 3);
    EXPECT_EQ(r.At<CSWFTagPlaceObject2>(1).blendMode, 8);
    EXPECT_EQ(boxes.BoxTexts(), (std::vector<std::string>{
                                    "PlaceObject3タグのSurfaceFilterListの読み込みに対応していません",
                                    "PlaceObject3タグのClipActionsの読み込みに対応していません"}));
}

TEST(SWFReader, ActionListsKeepWhatThePlayerRuns) {
    SwfActions a;
    // 513 is 0x0201, so swapped bytes would read as 258. Play is neither kept in the list nor
    // warned about.
    a.Play().Stop().Pop().CallFunction().GotoFrame(513).ConstantPool({"gotoAndPlay", "", "x"});
    // Four of the nine values are kept: the string, -2, constant 4 and 7. The others are skipped
    // by the width of their type: 4 bytes for type 1, one each for 4 and 5, eight for 6 and two
    // for 9. The closing 7 is read correctly only if those widths are right.
    a.Push({SwfPushValue::String("ab"), SwfPushValue::Int(-2), SwfPushValue::Constant(4),
            SwfPushValue::Raw(1, {0, 0, 0x80, 0x3F}), SwfPushValue::Raw(4, {1}), SwfPushValue::Raw(5, {1}),
            SwfPushValue::Raw(6, Bytes(8, 0)), SwfPushValue::Raw(9, {1, 0}), SwfPushValue::Int(7)});
    // Codes from 0x80 up carry a length, so 0x99 is passed over together with its three bytes. The
    // codes below that are single bytes.
    a.Code(0x04).Code(0x1C).Code(0x52).Code(0x20).Long(0x99, {1, 2, 3}).End();
    Parsed p(WriteSWF(SwfTags().DoAction(a)));
    ASSERT_TRUE(p.ok);
    const auto& list = p.At<CSWFTagDoAction>(0).actions;
    std::vector<int> codes;
    for (const auto& x : list) codes.push_back(x->code);
    EXPECT_EQ(codes, (std::vector<int>{0x07, 0x17, 0x3D, 0x81, 0x88, 0x96}));
    EXPECT_EQ(dynamic_cast<const CSWFActionGotoFrame&>(*list[3]).frame, 513);
    EXPECT_EQ(dynamic_cast<const CSWFActionConstantPool&>(*list[4]).strings,
              (std::vector<std::string>{"gotoAndPlay", "", "x"}));
    const auto& v = dynamic_cast<const CSWFActionPush&>(*list[5]).values;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].type, kSWFString);
    EXPECT_EQ(v[0].text, "ab");
    EXPECT_EQ(v[1].type, kSWFInteger);
    EXPECT_EQ(v[1].integer, -2);
    EXPECT_EQ(v[2].type, kSWFConstant);
    EXPECT_EQ(v[2].constantIndex, 4);
    EXPECT_EQ(v[3].integer, 7);
    EXPECT_EQ(p.reader.Warnings(),
              "未対応アクションタグ【 ActionNextFrame 】\n未対応アクションタグ【 ActionGetVariable 】\n"
              "未対応アクションタグ【 ActionCallMethod 】\n未対応アクションタグ【 ActionCode(0x20) 】\n"
              "未対応アクションタグ【 ActionCode(0x99) 】\n");
}

TEST(SWFReader, FatalActionFormsFailTheParse) {
    // Push types 2, 3 and 10 end the parse, unlike the types skipped in the test above. The
    // DoAction record is the last one in its movie, so a list without its end mark runs into the
    // end of the data.
    const std::vector<SwfActions> bad = {
        SwfActions().Push({SwfPushValue::Raw(2, {})}).End(),  // null
        SwfActions().Push({SwfPushValue::Raw(3, {})}).End(),  // undefined
        SwfActions().Push({SwfPushValue::Raw(10, {})}).End(),
        SwfActions().Stop(),                                 // no ActionEnd
        SwfActions().Push({SwfPushValue::Raw(6, {1, 2})}),   // a skip past the data
        SwfActions().Long(0x96, {0, 'a', 'b'}),              // a string without its NUL
        SwfActions().ConstantPool({"a"}, 5),                  // more strings than there are
        SwfActions().Long(0x81, {}),                          // GotoFrame without its frame
        SwfActions().Long(0x88, {1, 0, 'a', 0}, 400).End(),   // a record past the data
    };
    for (size_t i = 0; i < bad.size(); ++i) EXPECT_FALSE(Parsed(WriteSWF(SwfTags().DoAction(bad[i]))).ok) << i;
}

TEST(SWFReader, ActionListsRunPastTheirTagButNotPastTheData) {
    // The tag's length covers only the Stop; the list goes on in the next record's bytes.
    SwfTags tags;
    tags.Raw(12, {0x07});
    tags.Raw(100, {0x17, 0x00});  // its header bytes read as actions 0x02 and 0x19
    Parsed p(WriteSWF(tags));
    ASSERT_TRUE(p.ok);
    const auto& list = p.At<CSWFTagDoAction>(0).actions;
    // Only Stop and Pop are kept. The header of record 100 with length 2 is 0x1902, stored as 02
    // 19, and the two codes it yields are dropped before 0x17 is reached.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->code, 0x17);
}

TEST(SWFReader, OverlappingListsAreBoundedByTheDataSize) {
    // DoAction records of one Stop each whose lists all run on to one end at
    // the file's end: without a bound this costs the square of the size.
    SwfTags tags;
    // Each record is the three bytes 01 03 07. None is zero, so a list that starts in one record
    // finds no end mark in the records after it.
    for (int i = 0; i < 60000; ++i) tags.Raw(12, {0x07});
    tags.Raw(99, {0x00, 0x00});
    const Bytes m = WriteSWF(tags);
    const std::clock_t t0 = std::clock();
    Parsed p(m);
    EXPECT_FALSE(p.ok);
    EXPECT_LT(double(std::clock() - t0) / CLOCKS_PER_SEC, 5.0);
}

TEST(SWFReader, SpritesReadPlacementsUntilTheirFrameCount) {
    SwfPlace place;
    place.depth = 1;
    place.hasCharacter = true;
    place.characterId = 3;
    SwfTags inner;
    inner.PlaceObject2(place).Raw(99, {1}).ShowFrame().End();
    SwfTags tags;
    // With a frame count of 0 there is nothing to wait for, so the sprite is complete without a
    // single inner record.
    tags.DefineSprite(10, 0, SwfTags());
    tags.DefineSprite(11, 1, inner);
    Parsed p(WriteSWF(tags));
    ASSERT_TRUE(p.ok);
    // The inner ShowFrame and End do not appear here: the outer loop goes on after the sprite's
    // declared length.
    EXPECT_EQ(p.Types(), (std::vector<int>{39, 39}));
    EXPECT_TRUE(p.At<CSWFTagDefineSprite>(0).tags.empty());
    const auto& s = p.At<CSWFTagDefineSprite>(1);
    EXPECT_EQ(s.spriteId, 11);
    EXPECT_EQ(s.frameCount, 1);
    ASSERT_EQ(s.tags.size(), 1u);
    EXPECT_EQ(s.tags[0]->characterId, 3);
    // Unsupported inner records are skipped without a warning.
    EXPECT_EQ(p.reader.Warnings(), "");

    // Short of ShowFrames: reads on into the outer records, which the outer loop reads again.
    SwfTags shortSprite;
    // Two frames are announced and one is inside. The second ShowFrame is found outside, and the
    // placement before it is collected on the way. The same placement then appears once in the
    // sprite and once in the outer list.
    shortSprite.DefineSprite(12, 2, SwfTags().ShowFrame());
    shortSprite.PlaceObject2(place).ShowFrame();
    Parsed q(WriteSWF(shortSprite));
    ASSERT_TRUE(q.ok);
    EXPECT_EQ(q.Types(), (std::vector<int>{39, 26, 1}));
    EXPECT_EQ(q.At<CSWFTagDefineSprite>(0).tags.size(), 1u);
    // The data ends first.
    SwfTags endsFirst;
    // Three frames are announced, but only one ShowFrame exists in the whole movie.
    endsFirst.DefineSprite(13, 3, SwfTags().ShowFrame());
    EXPECT_FALSE(Parsed(WriteSWF(endsFirst)).ok);
}

}  // namespace
}  // namespace fenna

// The kit's canvas on memory bitmaps: fills, lines, regions, blits and the
// fixed-pitch CP932 text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/gdi.h"

namespace pw = platform::win;

namespace {

// Pairs a memory DC with a bitmap of its own, wiped to white, so that a test can draw and then
// count what changed. Negating the height makes the bitmap top-down: the first byte behind bits
// belongs to row 0.
struct Canvas {
    explicit Canvas(int w, int h, int bpp = 32) {
        dc = pw::CreateCompatibleDC(nullptr);
        bmp = pw::CreateDIBSection(w, -h, bpp, &bits);
        // The DC's former bitmap is kept because DeleteObject refuses a bitmap that is still
        // selected; the destructor has to put this one back first.
        old = pw::SelectObject(dc, bmp);
        // A new section starts out black, so without this fill each untouched pixel would count as
        // ink.
        pw::FillRect(dc, {0, 0, w, h}, pw::GetStockObject(pw::WHITE_BRUSH));
    }
    // The order matters: deselect, delete the bitmap, then drop the DC. Fonts a test selected are
    // not put back here, so tests swap in a stock font before deleting theirs.
    ~Canvas() {
        pw::SelectObject(dc, old);
        pw::DeleteObject(bmp);
        pw::DeleteDC(dc);
    }
    // Ink pixels (not white) in a rectangle.
    int Ink(const pw::Rect& r) const {
        int n = 0;
        // Right and bottom are exclusive. A rectangle reaching past the bitmap would count its
        // outside pixels as ink, since GetPixel answers CLR_INVALID there, which is not white.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += pw::GetPixel(dc, x, y) != pw::Rgb(255, 255, 255);
        return n;
    }
    pw::Dc dc;
    pw::GdiObject bmp, old;
    uint8_t* bits = nullptr;
};

TEST(Gdi, FillsLandInTheRightRowsOfBothDepthsAndLayouts) {
    for (int bpp : {24, 32}) {
        for (bool topDown : {true, false}) {
            pw::Dc dc = pw::CreateCompatibleDC(nullptr);
            uint8_t* bits = nullptr;
            pw::GdiObject b = pw::CreateDIBSection(5, topDown ? -3 : 3, bpp, &bits);
            ASSERT_NE(b, nullptr);
            pw::GdiObject old = pw::SelectObject(dc, b);
            pw::GdiObject red = pw::CreateSolidBrush(pw::Rgb(200, 10, 20));
            // Covers pixels 1 and 2 of row 0 only, so pixel 3 must keep the section's initial
            // black, and x = 5 is already outside the five-pixel width.
            pw::FillRect(dc, {1, 0, 3, 1}, red);
            EXPECT_EQ(pw::GetPixel(dc, 1, 0), pw::Rgb(200, 10, 20));
            EXPECT_EQ(pw::GetPixel(dc, 3, 0), pw::Rgb(0, 0, 0));
            EXPECT_EQ(pw::GetPixel(dc, 5, 0), pw::CLR_INVALID);
            // Rows are padded to four bytes: 15 bytes become 16 at 24 bits, while 20 stay 20 at 32
            // bits. In a bottom-up section the top row is stored last, two pitches in, at byte 32
            // or 40.
            const int pitch = ((5 * bpp / 8) + 3) & ~3;
            const uint8_t* row0 = bits + (topDown ? 0 : 2 * pitch);
            // Pixel 1 starts at byte 3 or 4 depending on depth. Its bytes run blue, green, red, so
            // the brush's 20 comes at offset 0 and its 200 at offset 2.
            EXPECT_EQ(row0[(bpp / 8) * 1 + 0], 20);  // blue first
            EXPECT_EQ(row0[(bpp / 8) * 1 + 2], 200);
            EXPECT_FALSE(pw::DeleteObject(b));  // still selected
            pw::SelectObject(dc, old);
            EXPECT_TRUE(pw::DeleteObject(b));
            EXPECT_TRUE(pw::DeleteObject(red));
            pw::DeleteDC(dc);
        }
    }
}

TEST(Gdi, BadObjectsAndSizesFailCleanly) {
    // Taken before the failing calls and compared at the end: a refused creation must not leave a
    // half-made object in the table.
    const size_t live = pw::LiveGdiObjects();
    EXPECT_EQ(pw::CreateDIBSection(10, 10, 16, nullptr), nullptr);
    EXPECT_EQ(pw::CreateDIBSection(100000, 10, 32, nullptr), nullptr);
    EXPECT_EQ(pw::CreateDIBSection(0, 10, 32, nullptr), nullptr);
    EXPECT_EQ(pw::CreateFont(100000, false, false), nullptr);
    EXPECT_EQ(pw::CreateFont(0, false, false), nullptr);
    EXPECT_FALSE(pw::DeleteObject(pw::GetStockObject(pw::BLACK_BRUSH)));
    // Made-up handle values. The calls have to recognise them as unknown without following the
    // pointer, or the test would crash instead of failing.
    auto* bogus = reinterpret_cast<pw::GdiObject>(0x99);
    EXPECT_FALSE(pw::DeleteObject(bogus));
    EXPECT_EQ(pw::SelectObject(reinterpret_cast<pw::Dc>(0x77), pw::GetStockObject(pw::BLACK_BRUSH)), nullptr);
    EXPECT_FALSE(pw::FillRect(reinterpret_cast<pw::Dc>(0x77), {0, 0, 1, 1}, pw::GetStockObject(pw::BLACK_BRUSH)));
    // Two points enclose no area, so at least three are needed; the next call has the right count
    // but no points.
    pw::Point two[2] = {{0, 0}, {1, 1}};
    EXPECT_EQ(pw::CreatePolygonRgn(two, 2, pw::ALTERNATE), nullptr);
    EXPECT_EQ(pw::CreatePolygonRgn(nullptr, 3, pw::ALTERNATE), nullptr);
    EXPECT_EQ(pw::GetSysColorBrush(999), nullptr);
    EXPECT_EQ(pw::LiveGdiObjects(), live);
}

TEST(Gdi, LinesLeaveTheirEndPointAndClipToTheSurface) {
    Canvas c(20, 10);
    pw::MoveToEx(c.dc, 2, 5, nullptr);
    pw::LineTo(c.dc, 8, 5);
    // The line runs from x = 2 up to but not including 8, which makes pixels 2 to 7, six in all.
    EXPECT_EQ(c.Ink({0, 0, 20, 10}), 6);
    EXPECT_EQ(pw::GetPixel(c.dc, 8, 5), pw::Rgb(255, 255, 255));
    // The slope is 6 rows over 2,000,000 columns and passes through (0, 0), so the line does cross
    // the canvas although both ends lie far outside it.
    pw::MoveToEx(c.dc, -1000000, -3, nullptr);
    EXPECT_TRUE(pw::LineTo(c.dc, 1000000, 3));  // far outside: clamped, drawn where it crosses
}

TEST(Gdi, PolygonRegionsFillWhatTheyEnclose) {
    Canvas c(40, 40);
    // The slanted side is x + y = 20, so (2, 2) is inside and (15, 15), with a sum of 30, is
    // outside though within the 20 x 20 box.
    const pw::Point tri[] = {{0, 0}, {20, 0}, {0, 20}};
    pw::GdiObject r = pw::CreatePolygonRgn(tri, 3, pw::ALTERNATE);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(pw::PtInRegion(r, 2, 2));
    EXPECT_FALSE(pw::PtInRegion(r, 15, 15));
    pw::OffsetRgn(r, 10, 10);
    EXPECT_TRUE(pw::PtInRegion(r, 12, 12));
    pw::Rect box;
    pw::GetRgnBox(r, &box);
    // In the top row a centre is inside while (x + 0.5) + 0.5 < 20, so x ends at 18 and the
    // exclusive edge is 19, or 29 after the offset.
    EXPECT_EQ(box, (pw::Rect{10, 10, 29, 29}));  // pixels whose centres lie inside
    pw::FillRgn(c.dc, r, pw::GetStockObject(pw::BLACK_BRUSH));
    // About half the 20 x 20 box.
    EXPECT_NEAR(c.Ink({0, 0, 40, 40}), 200, 20);
    EXPECT_EQ(pw::GetPixel(c.dc, 11, 11), pw::Rgb(0, 0, 0));
    // Inside the bounding box but beyond the slanted side: filling the box instead of the region
    // would blacken it.
    EXPECT_EQ(pw::GetPixel(c.dc, 28, 28), pw::Rgb(255, 255, 255));
    pw::DeleteObject(r);
}

TEST(Gdi, BlitsCopyAndStretchBetweenDepths) {
    Canvas src(4, 4, 24), dst(8, 8, 32);
    pw::GdiObject blue = pw::CreateSolidBrush(pw::Rgb(0, 0, 255));
    pw::FillRect(src.dc, {0, 0, 2, 2}, blue);
    // Source (0, 0) lands on (1, 1), so the blue corner covers 1 and 2 each way, and (3, 3) shows
    // the source's white (2, 2).
    ASSERT_TRUE(pw::BitBlt(dst.dc, 1, 1, 4, 4, src.dc, 0, 0, pw::SRCCOPY));
    EXPECT_EQ(pw::GetPixel(dst.dc, 1, 1), pw::Rgb(0, 0, 255));
    EXPECT_EQ(pw::GetPixel(dst.dc, 3, 3), pw::Rgb(255, 255, 255));
    // Covers the whole destination and so wipes out the earlier blit; otherwise the ink count
    // below would include its leftovers. Each source pixel becomes a 2 x 2 block, so destination 3
    // reads source 1 and destination 4 reads source 2.
    ASSERT_TRUE(pw::StretchBlt(dst.dc, 0, 0, 8, 8, src.dc, 0, 0, 4, 4, pw::SRCCOPY));
    EXPECT_EQ(dst.Ink({0, 0, 8, 8}), 16);  // the 2 x 2 corner, doubled
    EXPECT_EQ(pw::GetPixel(dst.dc, 3, 3), pw::Rgb(0, 0, 255));
    EXPECT_EQ(pw::GetPixel(dst.dc, 4, 4), pw::Rgb(255, 255, 255));
    EXPECT_FALSE(pw::BitBlt(dst.dc, 0, 0, 4, 4, nullptr, 0, 0, pw::SRCCOPY));
    pw::DeleteObject(blue);
}

TEST(Gdi, OneByteCharactersTakeHalfACellAndTwoByteOnesAWholeOne) {
    pw::GdiObject f = pw::CreateFont(12, false, false);
    ASSERT_NE(f, nullptr);
    // The expected width is the byte count times 6, half the font's size of 12: "A漢B" is 1 + 2 + 1
    // bytes, so 24. The literals rely on a CP932 execution character set; in UTF-8 漢 would be
    // three bytes.
    struct Case {
        std::string text;
        int width;
    } cases[] = {
        {"AB", 12}, {"漢", 12}, {"A漢B", 24}, {"ｱｲ", 12},  // half-width katakana: one byte each
        {std::string("A\x8A", 2), 12},                      // a last lone lead byte: half a cell
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(pw::TextWidth(f, c.text), c.width) << c.text;
    Canvas c(60, 20);
    pw::SelectObject(c.dc, f);
    pw::TextMetrics tm;
    pw::GetTextMetrics(c.dc, &tm);
    EXPECT_EQ(tm.aveCharWidth, 6);
    EXPECT_EQ(tm.maxCharWidth, 12);
    // Leaves only the glyph strokes to mark the canvas, so that the ink counts speak of the glyphs
    // and not of their cells.
    pw::SetBkMode(c.dc, pw::TRANSPARENT);
    // Ink stays inside each character's cells: columns line up by byte count.
    pw::TextOut(c.dc, 0, 0, "漢A");
    // 漢 owns columns 0 to 11 and A columns 12 to 17.
    EXPECT_GT(c.Ink({0, 0, 12, tm.height}), 10);
    EXPECT_GT(c.Ink({12, 0, 18, tm.height}), 3);
    EXPECT_EQ(c.Ink({19, 0, 60, 20}), 0);
    // The lone lead byte reads nothing past the text and draws nothing.
    const char tail[] = {'A', '\x8A', '\x8A'};
    // The view ends before the array's third byte. A reader that overran would pair the two 8A
    // bytes and draw a whole character from column 36 on.
    pw::TextOut(c.dc, 30, 0, std::string_view(tail, 2));
    EXPECT_EQ(c.Ink({37, 0, 60, 20}), 0);
    pw::SelectObject(c.dc, pw::GetStockObject(pw::SYSTEM_FIXED_FONT));
    pw::DeleteObject(f);
}

TEST(Gdi, BoldUnderlineAndOpaqueCells) {
    pw::GdiObject plain = pw::CreateFont(16, false, false);
    pw::GdiObject bold = pw::CreateFont(16, true, false);
    pw::GdiObject under = pw::CreateFont(16, false, true);
    // One canvas for each look, so that ink can be compared between them. Canvas o is left out of
    // the transparent loop below and keeps the default opaque mode.
    Canvas a(40, 24), b(40, 24), u(40, 24), o(40, 24);
    pw::SelectObject(a.dc, plain);
    pw::SelectObject(b.dc, bold);
    pw::SelectObject(u.dc, under);
    pw::SelectObject(o.dc, plain);
    for (pw::Dc dc : {a.dc, b.dc, u.dc}) pw::SetBkMode(dc, pw::TRANSPARENT);
    pw::TextOut(a.dc, 0, 0, "木");
    pw::TextOut(b.dc, 0, 0, "木");
    pw::TextOut(u.dc, 0, 0, "  ");
    EXPECT_GT(b.Ink({0, 0, 40, 24}), a.Ink({0, 0, 40, 24}));
    EXPECT_EQ(u.Ink({0, 0, 40, 24}), 16);  // one underline row under two half cells, no glyph ink
    pw::SetBkColor(o.dc, pw::Rgb(0, 0, 0));
    pw::SetTextColor(o.dc, pw::Rgb(255, 255, 255));
    // One byte at size 16 makes a cell 8 pixels wide. A space has no strokes, so the ink counted
    // is the black background alone.
    pw::TextOut(o.dc, 4, 2, " ");
    pw::TextMetrics tm;
    pw::GetTextMetrics(o.dc, &tm);
    EXPECT_EQ(o.Ink({0, 0, 40, 24}), 8 * tm.height);  // the half cell filled with the background
    // Each font must leave its DC before it can be deleted, and plain is selected in two of them.
    for (pw::Dc dc : {a.dc, b.dc, u.dc, o.dc}) pw::SelectObject(dc, pw::GetStockObject(pw::SYSTEM_FIXED_FONT));
    pw::DeleteObject(plain);
    pw::DeleteObject(bold);
    pw::DeleteObject(under);
}

TEST(Gdi, AnyBytesAreMeasuredAndDrawnWithinTheirLength) {
    // Texts of every kind of byte, each in a heap block of exactly its size, so
    // the sanitizer sees any read past the end (a last lead byte above all).
    Canvas c(200, 20);
    pw::SelectObject(c.dc, pw::GetStockObject(pw::SYSTEM_FIXED_FONT));
    // A fixed seed gives the same texts on each run, so a failure can be repeated. The bytes come
    // from bit 16 up because the low bits of such a generator repeat quickly.
    uint32_t seed = 12345;
    for (int round = 0; round < 400; ++round) {
        // Lengths run from 0 to 22, so the empty text is covered too, where the vector's data
        // pointer may be null.
        const size_t n = round % 23;
        std::vector<char> bytes(n);
        for (char& b : bytes) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<char>(seed >> 16);
        }
        if (n && round % 3 == 0) bytes[n - 1] = '\x81';  // a lead byte with no trail
        const std::string_view t(bytes.data(), n);
        // Pairing does not change the width: a two-byte character is 12 and two single bytes are 2
        // x 6, so any mix gives six per byte.
        EXPECT_EQ(pw::TextWidth(pw::GetStockObject(pw::SYSTEM_FIXED_FONT), t), static_cast<int>(n) * 6);
        EXPECT_TRUE(pw::TextOut(c.dc, 0, 0, t));
        // From 17 bytes on (102 pixels) the text is wider than this rectangle, and the call must
        // still succeed.
        EXPECT_TRUE(pw::DrawText(c.dc, t, {0, 0, 100, 20}, pw::DT_CENTER | pw::DT_VCENTER));
    }
}

TEST(Gdi, TheRecorderHearsTextAndFillsWithTheirColours) {
    std::vector<pw::DrawRecord> got;
    // The recorder is shared by all canvases and holds a reference to got, so it must be removed
    // before got goes out of scope.
    pw::SetDrawRecorder([&](const pw::DrawRecord& r) { got.push_back(r); });
    {
        Canvas c(100, 20);  // its white fill is the first record
        pw::SetTextColor(c.dc, pw::Rgb(200, 0, 0));
        pw::SetBkColor(c.dc, pw::Rgb(0, 0, 90));
        pw::TextOut(c.dc, 3, 4, "行A");
    }
    // Removed before the first ASSERT, which would leave the test at once and keep a recorder
    // pointing at a dead vector.
    pw::SetDrawRecorder(nullptr);
    // The opaque cell behind the text travels in the text record's back colour and is not reported
    // as a fill of its own; taking the canvas down adds no record either.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, pw::DrawRecord::Fill);
    EXPECT_EQ(got[0].color, pw::Rgb(255, 255, 255));
    EXPECT_EQ(got[1].kind, pw::DrawRecord::Text);
    EXPECT_EQ(got[1].text, "行A");
    EXPECT_EQ(got[1].rect.left, 3);
    EXPECT_EQ(got[1].rect.right, 3 + 18);  // three bytes, three half cells
    EXPECT_EQ(got[1].color, pw::Rgb(200, 0, 0));
    EXPECT_EQ(got[1].back, pw::Rgb(0, 0, 90));
    EXPECT_EQ(got[1].bkMode, pw::OPAQUE);
}

}  // namespace

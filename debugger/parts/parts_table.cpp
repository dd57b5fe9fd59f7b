/*
 * Turns the part numbers of a snapshot into sorted lines of text and dims the part under the
 * mouse. Rebuild reads each number through the engine into a PartsRow, counts it by kind and sorts
 * by the current sort state; FormatPage then turns a window of those rows into text through
 * FormatRow. Header clicks reach the order through NextSortState, whose result SortRows decodes.
 * HoverRow maps a mouse position to an index into the same sorted rows, and HoverDimmer acts on
 * the part found there.
 */
#include "debugger/parts/parts_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace dpparts {

// Cells run ahead of columns, because position takes cells 2 and 3, the group 11 to 13, zoom 20
// and 21, and rotation 22 to 24.
const char* const kHeaderTitles[kHeaderCellCount] = {
    "          No",    "    種類",     "   (    X,",    "    Y)",         "      α",
    "         Z",      "   ADD[ r, g, b]", "   MUL[ r, g, b]", "  ﾌｨﾙﾀ",    " ｸﾘｯｸ",
    " 原点",           " ｸﾞﾙｰﾌﾟ [ No", ", ｵﾝｶｰｿﾙ",    ", ｸﾘｯｸ]",        " ｵﾝｶｰｿﾙﾘﾝｸﾊﾟｰﾂ",
    " 字枠ﾘﾝｸ",        " ｵﾝｶｰｿﾙｻｳﾝﾄﾞ", "   ｸﾘｯｸｻｳﾝﾄﾞ", "  ｱﾙﾌｧｸﾘｯﾊﾟ",  " ﾋﾟｸｾﾙ判定",
    " 拡大[     x",    " ,     y ]",   " 回転[       x", " ,       y",    " ,       z ]",
};

bool HeaderCellShown(int cell) { return cell == 0 || cell == 1 || cell == 4 || cell == 6 || cell == 7; }
// Same five fields as HeaderCellShown, but counted in columns: alpha is cell 4 and column 3, since
// X and Y share one column. Change both lists together, or titles and values drift apart.
bool ColumnEnabled(int column) { return column == 0 || column == 1 || column == 3 || column == 5 || column == 6; }

const char* KindName(int32_t kind) {
    static const char* const kNames[] = {"CG", "ﾙｰﾌﾟ", "ﾃｷｽﾄ", "横G", "縦G", "数字", "判定", "swf", "構築"};
    return kind >= 1 && kind <= 9 ? kNames[kind - 1] : "???";
}

const char* FilterName(int32_t filter) {
    static const char* const kNames[] = {"通常", "加算", "乗算", "ｽｸﾘｰﾝ"};
    return filter >= 0 && filter <= 3 ? kNames[filter] : "???";
}

const char* OriginName(int32_t origin) {
    static const char* const kNames[] = {"左上", "中上", "右上", "左中", "中中", "右中", "左下", "中下", "右下"};
    return origin >= 1 && origin <= 9 ? kNames[origin - 1] : "???";
}

PartsRow BuildRow(int32_t number) {
    PartsRow row;
    row.columns.fill(true);
    row.number = number;
    row.kind = StateKind(number, 1);
    fenna::PartsDebugRecord r;
    // When the read fails the row is still made, with its kind, zeros and shown false, so the
    // table keeps one row per snapshot number.
    if (ReadShownPart(number, &r)) {
        row.x = r.x, row.y = r.y, row.alpha = r.alpha, row.z = r.z;
        row.addRed = r.add[0], row.addGreen = r.add[1], row.addBlue = r.add[2];
        row.multiplyRed = r.multiply[0], row.multiplyGreen = r.multiply[1], row.multiplyBlue = r.multiply[2];
        row.shown = r.shown;
        row.drawFilter = r.drawFilter;
        row.clickable = r.clickable;
        row.originMode = r.originMode;
        row.groupNumber = r.groupNumber;
        row.onCursorLinkPart = r.onCursorShowLinkPartsNumber;
        row.messageWindowLink = r.messageWindowShowLink;
        row.onCursorSound = r.onCursorSoundNumber;
        row.clickSound = r.clickSoundNumber;
        row.alphaClipperPart = r.alphaClipperPartsNumber;
        row.zoomX = r.zoomX, row.zoomY = r.zoomY;
        row.rotateX = r.rotateX, row.rotateY = r.rotateY, row.rotateZ = r.rotateZ;
    }
    // The group's flags are read also for group 0 (a part without normal sprite); the read makes no entry.
    Engine().groupFlags(row.groupNumber, &row.groupDecideOnCursor, &row.groupDecideByClick);
    return row;
}

void SplitFloat(float v, int* whole, int* fraction) {
    const double t = std::trunc(double(v));
    // The modulo keeps the value small enough for the int cast, and NaN or infinity becomes 0 and
    // 0. For example 123.25 gives 23 and 2500.
    const double i = std::isfinite(t) ? std::fmod(t, 100.0) : 0.0;
    const double f = std::isfinite(t) ? std::trunc((double(v) - t) * 10000.0) : 0.0;
    *whole = int(i);
    *fraction = int(f);
}

namespace {

const char* Mark(bool b) { return b ? "○" : "×"; }

void Append(std::string& out, const char* format, auto... args) {
    char cell[128];
    const int n = std::snprintf(cell, sizeof cell, format, args...);
    // snprintf returns the length the full text would have had, so the minimum stops the append
    // from reading past the 127 bytes stored. A negative result adds nothing.
    if (n > 0) out.append(cell, size_t(std::min(n, int(sizeof cell) - 1)));
}

}  // namespace

std::string FormatRow(const PartsRow& r) {
    std::string out;
    const auto& c = r.columns;
    // The number fills exactly the first twelve bytes, which is where the text pane's LineNumber
    // looks for it.
    if (c[0]) Append(out, "  %10d", r.number);
    if (c[1]) Append(out, "   %5s", KindName(r.kind));
    if (c[2]) Append(out, "   (%5d,%5d)", r.x, r.y);
    if (c[3]) Append(out, "     %3d", r.alpha);
    if (c[4]) Append(out, "     %5d", r.z);
    if (c[5]) Append(out, "   [%3d,%3d,%3d]", r.addRed, r.addGreen, r.addBlue);
    if (c[6]) Append(out, "   [%3d,%3d,%3d]", r.multiplyRed, r.multiplyGreen, r.multiplyBlue);
    if (c[7]) Append(out, " %5s", FilterName(r.drawFilter));
    if (c[8]) Append(out, " %4s", Mark(r.clickable));
    if (c[9]) Append(out, " %4s", OriginName(r.originMode));
    if (c[10]) Append(out, " [%10d, %6s, %4s]", r.groupNumber, Mark(r.groupDecideOnCursor), Mark(r.groupDecideByClick));
    if (c[11]) Append(out, " %13d", r.onCursorLinkPart);
    if (c[12]) Append(out, " %7s", Mark(r.messageWindowLink));
    if (c[13]) Append(out, " %11d", r.onCursorSound);
    if (c[14]) Append(out, " %11d", r.clickSound);
    if (c[15]) Append(out, " %10d", r.alphaClipperPart);
    if (c[16]) Append(out, " %9s", Mark(r.pixelHitTest));
    int w[3], f[3];
    if (c[17]) {
        SplitFloat(r.zoomX, &w[0], &f[0]);
        SplitFloat(r.zoomY, &w[1], &f[1]);
        Append(out, "     [%2d.%04d,%2d.%04d]", w[0], f[0], w[1], f[1]);
    }
    if (c[18]) {
        SplitFloat(r.rotateX, &w[0], &f[0]);
        SplitFloat(r.rotateY, &w[1], &f[1]);
        SplitFloat(r.rotateZ, &w[2], &f[2]);
        Append(out, "     [%4d.%04d,%4d.%04d,%4d.%04d]", w[0], f[0], w[1], f[1], w[2], f[2]);
    }
    return out;
}

// The state is one bit per header cell plus bit 31 for descending, hence the limit of 30. From
// state 1, a click on cell 0 gives 0x80000001, another gives 1 again, and a click on cell 4 gives
// 16, ascending.
uint32_t NextSortState(uint32_t state, int cell) {
    if (cell < 0 || cell > 30) return state;
    const uint32_t b = 1u << cell;
    if (b != (state & ~kSortDescending)) return b;
    if (state & kSortDescending) return b;
    return b | kSortDescending;
}

void SortRows(std::vector<PartsRow>& rows, uint32_t state) {
    const bool down = state & kSortDescending;
    auto by = [&](auto key) {
        std::sort(rows.begin(), rows.end(), [&](const PartsRow& a, const PartsRow& b) {
            const auto ka = key(a), kb = key(b);
            // Swapping the operands keeps a strict ordering, as std::sort requires; negating the
            // result would make equal keys compare true. Ties go by ascending number in both
            // directions, since std::sort is not stable.
            if (ka != kb) return down ? kb < ka : ka < kb;
            return a.number < b.number;
        });
    };
    // Each case is 1 shifted by the header cell, not the column: 16 is cell 4, alpha.
    switch (state & ~kSortDescending) {
    case 1: by([](const PartsRow& r) { return r.number; }); break;
    case 2: by([](const PartsRow& r) { return r.kind; }); break;
    case 4: by([](const PartsRow& r) { return r.x; }); break;
    case 8: by([](const PartsRow& r) { return r.y; }); break;
    case 16: by([](const PartsRow& r) { return r.alpha; }); break;
    case 32: by([](const PartsRow& r) { return r.z; }); break;
    case 64: by([](const PartsRow& r) { return std::tuple(r.addRed, r.addGreen, r.addBlue); }); break;
    case 128: by([](const PartsRow& r) { return std::tuple(r.multiplyRed, r.multiplyGreen, r.multiplyBlue); }); break;
    default: break;
    }
}

void PartsTable::Rebuild(const PartsSnapshot& snapshot) {
    kindCounts.clear();
    rows.clear();
    rows.reserve(snapshot.numbers.size());
    for (int32_t n : snapshot.numbers) {
        rows.push_back(BuildRow(n));
        ++kindCounts[rows.back().kind];
    }
    SortRows(rows, sortState);
}

std::vector<std::string> PartsTable::FormatPage(int start, int clientHeight, int lineHeight) const {
    std::vector<std::string> lines;
    const int64_t n = int64_t(rows.size());
    if (start < 0 || start >= n || lineHeight <= 0) return lines;
    const int64_t k = clientHeight / lineHeight;
    // The extra row covers a partly visible last line. Height 100 with lines of 12 gives 8 + 1 = 9
    // rows; from start 15 of 20 rows only 5 remain.
    const int64_t count = std::min<int64_t>(std::max<int64_t>(k + 1, 0), n - start);
    lines.reserve(size_t(count));
    for (int64_t i = start; i < start + count; ++i) {
        // A copy, so that switching columns off leaves the stored row untouched.
        PartsRow r = rows[size_t(i)];
        for (int c = 0; c < kColumnCount; ++c)
            if (!ColumnEnabled(c)) r.columns[size_t(c)] = false;
        // The text pane reads this last character as the shown flag: it draws a blank in its place
        // and greys the line on "0".
        lines.push_back(FormatRow(r) + (r.shown ? "1" : "0"));
    }
    return lines;
}

int32_t PartsTable::CountOfKind(int32_t kind) const {
    auto it = kindCounts.find(kind);
    return it == kindCounts.end() ? 0 : it->second;
}

int64_t HoverRow(int32_t y, int32_t s, int32_t margin, int32_t lineHeight) {
    // Widened to 64 bits so that extreme positions cannot overflow; lineHeight must not be 0. With
    // s 5, margin 8 and height 12, y 30 gives 5 + 22 / 12 = 6.
    return int64_t(s) + (int64_t(y) - margin) / lineHeight;
}

void HoverDimmer::Hover(const std::vector<PartsRow>& rows, int64_t rowIndex) {
    if (rowIndex < 0 || rowIndex >= int64_t(rows.size())) {
        Restore();
        return;
    }
    const int32_t n = rows[size_t(rowIndex)].number;
    // Without this return, each mouse move on the same row would restore and dim the part again.
    if (n == hovered) return;
    Restore();
    hovered = n;
    // The live alpha, not the row's: the row may have been read while this part was dimmed.
    fenna::PartsDebugRecord r;
    if (ReadShownPart(n, &r)) {
        saved = r.alpha;
        // Stays false when the write fails, so Restore won't write back an alpha that was never
        // replaced.
        dimmed = Engine().setAlpha(n, kDimmedAlpha);
    }
}

void HoverDimmer::Restore() {
    // Written back also when the part lost its normal sprite meanwhile; a part that is gone stays gone.
    if (hovered > 0 && dimmed) Engine().restoreAlpha(hovered, saved);
    // Clearing the state makes a second Restore do nothing, so Hover, Check and the destructor can
    // each call it freely.
    hovered = -1;
    saved = 255;
    dimmed = false;
}

void HoverDimmer::Check(const PartsSnapshot& snapshot) {
    if (hovered != -1 && !snapshot.Contains(hovered)) Restore();
}

}  // namespace dpparts

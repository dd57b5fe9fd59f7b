#pragma once
// The model of the parts debugger's table: one row per part of the snapshot,
// the enabled columns, the count of parts per sprite kind, the eight sort
// keys, and the hover dimming that sets the part under the mouse to alpha 100
// in the running game. The hover keeps what it changed and always puts it
// back: on leaving the row or the pane, when the window closes or goes, and
// when the part leaves the snapshot, so a save never keeps the 100.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "debugger/parts/snapshot.h"

namespace dpparts {

inline constexpr int kColumnCount = 19;
inline constexpr int kHeaderCellCount = 25;
inline constexpr uint32_t kSortDescending = 0x80000000u;
inline constexpr int32_t kDimmedAlpha = 100;

struct PartsRow {
    int32_t number = 0;
    int32_t kind = 0;
    int32_t x = 0, y = 0;
    int32_t alpha = 0;
    int32_t z = 0;
    int32_t addRed = 0, addGreen = 0, addBlue = 0;
    int32_t multiplyRed = 0, multiplyGreen = 0, multiplyBlue = 0;
    bool shown = false;
    int32_t drawFilter = 0;
    bool clickable = false;
    int32_t originMode = 0;
    int32_t groupNumber = 0;
    bool groupDecideOnCursor = false;
    bool groupDecideByClick = false;
    int32_t onCursorLinkPart = 0;
    bool messageWindowLink = false;
    int32_t onCursorSound = 0;
    int32_t clickSound = 0;
    int32_t alphaClipperPart = 0;
    bool pixelHitTest = false;
    float zoomX = 0, zoomY = 0;
    float rotateX = 0, rotateY = 0, rotateZ = 0;
    std::array<bool, kColumnCount> columns{};
};

// The 25 header titles in column order (some columns have two or three).
extern const char* const kHeaderTitles[kHeaderCellCount];
// Whether header cell i stays shown (the cells of the five enabled columns).
bool HeaderCellShown(int cell);
// Whether column c (0-based) is one of the five the table shows: number, kind, alpha, add and multiply colour.
bool ColumnEnabled(int column);

const char* KindName(int32_t kind);
const char* FilterName(int32_t filter);
const char* OriginName(int32_t origin);

// The row of one part number, read through the engine reads (all columns flagged).
PartsRow BuildRow(int32_t number);
// The cells of the row's flagged columns, in column order.
std::string FormatRow(const PartsRow& row);
// A float of the zoom and rotation columns: the whole part modulo 100 and four decimals, both truncated.
void SplitFloat(float v, int* whole, int* fraction);

// The sort state after a click on header cell c.
uint32_t NextSortState(uint32_t state, int cell);
// Sorts by the state's key (ties by ascending number); an unknown key leaves the order.
void SortRows(std::vector<PartsRow>& rows, uint32_t state);

class PartsTable {
public:
    // Kind counts, rows in snapshot order, then the sort.
    void Rebuild(const PartsSnapshot& snapshot);
    // The lines of the page from row `start` (clientHeight / 12 + 1 rows at
    // most), each the row's enabled cells and its shown marker "1" or "0".
    std::vector<std::string> FormatPage(int start, int clientHeight, int lineHeight) const;
    int32_t CountOfKind(int32_t kind) const;

    std::vector<PartsRow> rows;
    std::map<int32_t, int32_t> kindCounts;
    uint32_t sortState = 1;
};

// The part dimmed while the mouse rests on its row.
class HoverDimmer {
public:
    ~HoverDimmer() { Restore(); }
    // The row under the mouse (rowIndex outside the rows: none).
    void Hover(const std::vector<PartsRow>& rows, int64_t rowIndex);
    // Puts the hovered part's alpha back (when we dimmed it and it is still
    // there) and forgets it.
    void Restore();
    // After a new snapshot: a hovered part that left it is forgotten.
    void Check(const PartsSnapshot& snapshot);

    int32_t hovered = -1;
    int32_t saved = 255;
    bool dimmed = false;
};

// The row index under a cursor y (pane pixels below the header) at vertical position s.
int64_t HoverRow(int32_t y, int32_t s, int32_t margin, int32_t lineHeight);

}  // namespace dpparts

#pragma once
// The sprite viewer's list: a snapshot of every sprite (and, in Direct3D
// mode, every combined texture page on top) taken on each refresh tick,
// ordered by the chosen column, and the pane that draws the visible rows
// under a clickable header. The row under the mouse names the sprite the
// sample pane shows, a clicked row the one the zoom view shows.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "debugger/spritekit/panes.h"
#include "debugger/spritekit/window.h"

namespace dpsprite {

using namespace spritekit;

inline constexpr char kSettingsKey[] = "Software\\VelqSoft\\DPSprite";

struct SpriteRow {
    int32_t number = -1;
    int32_t x = 0, y = 0, width = 0, height = 0, rate = 0, z = 0, show = 0, method = 0;
    bool combined = false;
};

struct SpriteRowList {
    std::vector<SpriteRow> rows;
    bool hideHidden = false;
    int32_t hiddenCount = 0;
    int32_t shownCount = 0;
};

// Sort types: bit c picks column c (0 No, 1 x, 2 y, 3 width, 4 height, 5 rate,
// 6 z); bit 31 descending.
inline constexpr uint32_t kSortDescending = 0x80000000u;
// Orders rows by the sort type; equal keys keep ascending number order in both
// directions. A sort type without an ordering of its own leaves the rows in
// ascending number order.
void OrderRows(std::vector<SpriteRow>& rows, uint32_t sortType);
// Rebuilds the list from the sprite engine (engine_reads.h).
void TakeSnapshot(SpriteRowList& list, uint32_t sortType, bool hideHidden);
// The row's text: number, place, size, rate, z, method, combined mark and
// the show digit last (never shown).
std::string FormatRow(const SpriteRow& row);
// A header click on column c changes the sort type.
uint32_t NextSortType(uint32_t sortType, int column);

// The header is the kit's title strip; its pressed cell is the sort column.
using ListHeader = HeaderBar;

// The rows are the kit's line area, named by the row numbers (texture pages
// are negative) rather than by their text.
struct ListBody : TextPane {
    ListBody() { selected = -1; }
    int32_t markedPart = 0;
};

class ListWindow final : public Window {
public:
    explicit ListWindow(void* instance);
    ~ListWindow() override;
    LResult WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) override;

    void Snapshot(uint32_t type, bool hide) {
        if (rows) TakeSnapshot(*rows, type, hide);
    }
    void Refresh();
    void Wheel(WParam wp);

    SpriteRowList* rows = nullptr;
    std::vector<std::string> pageTexts;
    ScrollState vertical{pw::SB_VERT}, horizontal{pw::SB_HORZ};
    ListBody body;
    ListHeader header;
    int32_t rowHeight = 12, headerHeight = 24, margin = 8;
    int32_t cursorX = 0, cursorY = 0;
    bool clickPending = false;
    bool viewReloadPending = false;
    uint32_t sortType = 1;
    std::map<uint8_t, bool>* keyStates = nullptr;
    HWND* activePane = nullptr;

private:
    void KeyboardScroll();
    void RebuildPage();
    void PaintBody();
    void PaintHeader();
    std::vector<int32_t> pageNumbers_;
};

}  // namespace dpsprite

#pragma once
// What the parts debugger and the sprite viewer read of the GUI parts engine,
// and the one thing they write (a part's alpha). Every lookup here only finds:
// inspecting never makes a part or a group entry, so the game and its saves
// stay as the script left them. Without an engine object or parts list every
// read answers false, 0 or nothing. Main thread only; nothing handed out is
// valid past the next change of the engine.
#include <cstdint>
#include <vector>

namespace fenna {

// A part's own values (not composed up its parent chain), as the engine keeps them.
struct PartsDebugRecord {
    int32_t normalKind = 0;  // the kind of the sprite in state 1 (normal), 0 when that slot is empty
    int32_t x = 0, y = 0, z = 0;
    bool shown = false;
    int32_t alpha = 0;  // 0..255
    int32_t add[3] = {0, 0, 0};
    int32_t multiply[3] = {0, 0, 0};
    int32_t drawFilter = 0;  // 0 normal, 1 additive, 2 multiply, 3 screen
    int32_t originMode = 0;  // 1..9
    bool clickable = false;
    int32_t groupNumber = 0;
    int32_t onCursorShowLinkPartsNumber = 0;
    bool messageWindowShowLink = false;
    int32_t parentPartsNumber = 0;  // 0 none
    int32_t onCursorSoundNumber = 0, clickSoundNumber = 0;
    int32_t alphaClipperPartsNumber = 0;
    float zoomX = 0, zoomY = 0;
    float rotateX = 0, rotateY = 0, rotateZ = 0;
};

// The engine has its parts list.
bool HasPartsListForDebug();
// Appends the number of every part, ascending; false without parts list.
bool GetPartsNumbersForDebug(std::vector<int32_t>& out);
// The part of that number; false when there is none.
bool FindPartsForDebug(int32_t number, PartsDebugRecord* out);
// Whether the part's slot of that state (0..3) holds a sprite; false without part or for states outside 0..3.
bool HasPartsStateSpriteForDebug(int32_t number, int32_t state);
// The kind of the sprite in that state slot; 0 without part, for an empty slot or a state outside 0..3.
int32_t GetPartsStateSpriteTypeForDebug(int32_t number, int32_t state);
// Appends the sprite-engine numbers the part's sprite in that state uses; nothing when there is none.
void CollectPartsStateSpriteNumbersForDebug(int32_t number, int32_t state, std::vector<int>& out);
// The group's two flags; a group without entry answers both true (the
// engine's default) and false, and gets no entry.
bool FindPartsGroupFlags(int32_t group, bool* decideOnCursor, bool* decideByClick);
// Dims the part to `alpha` while the debugger points at it; the part keeps
// its own alpha for saves until the restore, so a save made meanwhile never
// stores the dimmed value. False (nothing written) when there is no such part.
bool SetPartsAlphaForDebug(int32_t number, int32_t alpha);
// Ends the dimming: writes `alpha` back, but only to a part that is still
// dimmed (a part released or loaded meanwhile is a new part and keeps its
// own); false when nothing was written.
bool RestorePartsAlphaForDebug(int32_t number, int32_t alpha);

}  // namespace fenna

#pragma once
// The engine's whole scene as one int array of the script: the tag "FQS",
// version 0, the motion times, the whole-screen shaking, the groups and
// every part with its four slots.
#include <cstddef>
#include <cstdint>
#include <vector>

class IVMArray2;

namespace fenna {

class CFennaGUIEngine;

// The words of the scene; false when a slot holds a kind outside 1..9.
bool SaveWords(CFennaGUIEngine& engine, std::vector<int32_t>& out);
// Reads the words into the engine. Nothing is rolled back on failure; the
// engine's mode is never changed.
bool LoadWords(CFennaGUIEngine& engine, const int32_t* words, size_t count);

// The script array: resized to exactly the words once they are built / copied whole before reading.
bool SaveToArray(CFennaGUIEngine& engine, IVMArray2* array);
bool LoadFromArray(CFennaGUIEngine& engine, IVMArray2* array);

}  // namespace fenna

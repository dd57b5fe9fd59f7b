#pragma once
// The save-thumbnail CG number table, "Data\SaveThumbnailCG.txt" in the game
// folder: pairs of integers "a,b", a later pair for the same key winning.
#include <cstddef>
#include <map>
#include <string_view>

namespace fenna {

inline constexpr const char* kThumbnailTableFile = "Data\\SaveThumbnailCG.txt";

// Empties the map and reads the file; no file is an empty table. A repeated
// key shows an error box and takes the later value. False when the file
// cannot be read or parsed; the pairs read before the fault stay.
bool LoadThumbnailCGTable(std::map<int, int>& table, std::string_view path);
// The same over the file's bytes.
bool ParseThumbnailCGTable(std::map<int, int>& table, const char* data, size_t size);

}  // namespace fenna

#pragma once
// "DPAnalysis_SysFolder.ini": one path prefix per non-empty line; a source
// file whose name begins with one (ASCII case ignored) is a system file,
// which the line steps that skip system files run through.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dpanalysis {

inline constexpr const char* kSystemFolderFile = "DPAnalysis_SysFolder.ini";

// Lines end with CR LF, LF or a lone CR; a two-byte character is taken
// whole, so its second byte never ends a line; empty lines are dropped.
std::vector<std::string> ParseSystemFolders(const uint8_t* data, size_t size);
bool IsSystemPath(const std::vector<std::string>& prefixes, std::string_view name);

}  // namespace dpanalysis

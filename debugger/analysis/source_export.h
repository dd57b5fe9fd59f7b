#pragma once
// Writes every source text of the debug information below a chosen folder,
// recreating the source tree. The folder chooser belongs to the window;
// this takes its answer.
#include <string>
#include <string_view>
#include <vector>

#include "debugger/analysis/debug_info.h"

namespace dpanalysis {

// A source name that stays below the folder: relative, no drive, no "." or
// ".." component, no empty component, no '/'.
bool IsSafeExportName(std::string_view name);

// Creates every missing folder along a program path; always true.
bool MakeDirectories(std::string_view path);

// Every name is checked before anything is written: one that would leave
// the folder fails the export and nothing is written. Then each text goes
// to folder\name whole (line ends as loaded); existing files are replaced,
// and files written before a failure stay. Failures go to the debug output.
bool ExportSources(const std::string& folder, const std::vector<SourceText>& sources);

}  // namespace dpanalysis

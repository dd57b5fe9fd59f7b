#pragma once
// The updater's path pieces: the shared Shift-JIS path routines, with the one
// difference the updater needs (an empty folder stays empty, never "\", so a
// missing folder can never turn into the root).
#include <string>
#include <string_view>

#include "common/sjis_path.h"
#include "include/sjis.h"

namespace updater {

inline bool IsLeadByte(unsigned char c) { return IsSjisLead(static_cast<uint8_t>(c)); }

inline std::string AddTrailingBackslash(std::string_view path) {
    return path.empty() ? std::string() : sjis_path::AddTrailingBackslash(path);
}
using sjis_path::GetDirectoryPart;
using sjis_path::GetFileNamePart;
using sjis_path::GetFirstPathComponent;
using sjis_path::RemoveTrailingBackslash;
using sjis_path::StripFirstPathComponent;

}  // namespace updater

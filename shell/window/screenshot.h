#pragma once
// Screenshots of the view: the file that remembers the chosen type, BMP and
// JPEG files of the main surface, and the command that asks for a name.
#include <cstdint>
#include <string>
#include <vector>

#include "include/surface.h"

namespace orvane {

class CMainWindow;
class ScreenPresenter;

inline constexpr const char* kScreenshotSaveTypeFile = "ScreenshotSaveType.sav";

// "SST" and a zero byte, int32 version 0, int32 type (0 BMP, 1 JPEG); false on anything else.
bool ReadScreenshotSaveType(const std::string& folder, const std::string& name, int* type);
bool WriteScreenshotSaveType(const std::string& folder, const std::string& name, int type);

// A 24-bit bottom-up BMP of a 24- or 32-bit surface; false for other depths.
bool EncodeBmp24(ISurface& s, std::vector<uint8_t>* out);
// Writes the view (brought up to date from the device when Direct3D clients draw
// it): filter 2 JPEG at quality 90 with 4:2:2 chroma, anything else BMP. The
// file appears whole or not at all.
bool SaveMainSurface(ScreenPresenter& presenter, ISurface& surface, const std::string& path, int filterIndex);

// The save dialog's type change: the name part of the path, its extension
// replaced by ".bmp" (filter 1) or ".jpg" (filter 2).
std::string SwapScreenshotExtension(const std::string& path, int filterIndex);

// The proposed name: folder + game name + "_YYYYMMDD_hhmmss." + extension;
// empty when it would not fit the dialog's 260 bytes.
std::string ProposedScreenshotName(const std::string& folder, const std::string& gameName, const std::string& ext,
                                   int year, int month, int day, int hour, int minute, int second);

struct ScreenshotRequest {
    std::string screenshotFolder;  // save root + "Screenshot\"
    std::string settingsFolder;    // save root + "SaveFolder" + "\"
    std::string gameName;          // CP932
};
// The screenshot command: the dialog, the file, the result box, the type remembered.
void SaveScreenshotAs(CMainWindow& window, const ScreenshotRequest& r);

}  // namespace orvane

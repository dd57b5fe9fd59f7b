#pragma once
// The player's window settings and their file "WindowSetting.sav".
#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

struct WindowSettings {
    bool keepDesktopMode = true;     // item 0
    int32_t presentationMode = 0;    // item 1
    bool direct3DOption1 = false;    // item 2
    bool useSavedPlacement = false;  // item 3
    bool minimiseOnFocusLoss = true; // item 4
    bool lastRunFullScreen = false;  // item 5
    int32_t x = -1, y = -1;
    int32_t clientWidth = 0, clientHeight = 0;
    std::string fileName = "WindowSetting.sav";

    // Reads as far as the record goes; values read before a failure stay.
    bool Decode(const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> Encode() const;  // version 3, 48 bytes

    bool Read(const std::string& folder);
    bool Delete(const std::string& folder);
    bool Write(const std::string& folder) const;
};

}  // namespace orvane

/*
 * Converts the window settings to and from a tagged, versioned record and keeps it in a file.
 * Decode accepts versions 0 to 3 and gives fields that an older version lacks fixed defaults,
 * while Encode writes version 3. A missing file counts as success for Read and Delete, so Read
 * then keeps the current values.
 */
#include "shell/window/window_settings.h"

#include "platform/window/win.h"
#include "shell/window/settings_record.h"

namespace orvane {

bool WindowSettings::Decode(const std::vector<uint8_t>& bytes) {
    RecordReader r(bytes);
    std::string tag;
    int32_t version = 0;
    if (!r.ReadString(tag) || tag != "ZWS") return false;
    // The unsigned cast also rejects negative versions: -1 becomes 4294967295, which is above 3.
    if (!r.ReadInt(version) || static_cast<uint32_t>(version) > 3) return false;
    if (!r.ReadBool(keepDesktopMode) || !r.ReadInt(presentationMode)) return false;
    if (version >= 1) {
        if (!r.ReadBool(direct3DOption1)) return false;
    } else {
        direct3DOption1 = false;
    }
    if (version >= 2) {
        if (!r.ReadBool(useSavedPlacement)) return false;
    } else {
        useSavedPlacement = false;
    }
    if (version == 3) {
        if (!r.ReadBool(minimiseOnFocusLoss)) return false;
    } else {
        minimiseOnFocusLoss = true;
    }
    // These fields close the record in each version: version 0 takes 36 bytes in all, version 3
    // takes 48.
    return r.ReadBool(lastRunFullScreen) && r.ReadInt(x) && r.ReadInt(y) && r.ReadInt(clientWidth) &&
           r.ReadInt(clientHeight);
}

std::vector<uint8_t> WindowSettings::Encode() const {
    RecordWriter w;
    w.WriteString("ZWS");
    // Decode picks its fields by this number, so a new field needs a new version and a matching
    // branch there.
    w.WriteInt(3);
    w.WriteInt(keepDesktopMode ? 1 : 0);
    w.WriteInt(presentationMode);
    w.WriteInt(direct3DOption1 ? 1 : 0);
    w.WriteInt(useSavedPlacement ? 1 : 0);
    w.WriteInt(minimiseOnFocusLoss ? 1 : 0);
    w.WriteInt(lastRunFullScreen ? 1 : 0);
    w.WriteInt(x);
    w.WriteInt(y);
    w.WriteInt(clientWidth);
    w.WriteInt(clientHeight);
    return w.Bytes();
}

bool WindowSettings::Read(const std::string& folder) {
    if (!SettingsExists(folder, fileName)) return true;
    std::vector<uint8_t> bytes;
    if (!ReadSettings(folder, fileName, bytes)) return false;
    // A size beyond the window layer's limit can only come from a damaged
    // file: the whole file is ignored, as one that cannot be read at all.
    WindowSettings read = *this;
    // Decoding into a copy leaves this object untouched when the size check fails. A short record
    // that passes the check still hands over the fields read so far, and Read returns false.
    const bool ok = read.Decode(bytes);
    if (read.clientWidth > platform::win::kMaxClientSide || read.clientHeight > platform::win::kMaxClientSide)
        return false;
    *this = std::move(read);
    return ok;
}

bool WindowSettings::Delete(const std::string& folder) {
    if (!SettingsExists(folder, fileName)) return true;
    return DeleteSettings(folder, fileName);
}

bool WindowSettings::Write(const std::string& folder) const { return WriteSettings(folder, fileName, Encode()); }

}  // namespace orvane

/*
 * Saves the main surface as a BMP or JPEG under a name chosen in a save dialog. The command reads
 * the remembered type, proposes a dated name for it and, once the player accepts, has the surface
 * captured, encoded and written, then shows the result and stores the type. The dialog's filter
 * index carries the choice: 1 is BMP, 2 is JPEG, and the settings file holds that index minus one.
 * Converted pixels are built in memory before the image is written, so a failed allocation writes
 * no image.
 */
#include "shell/window/screenshot.h"

#include <cstdio>
#include <cstring>

#include "base/fileutil.h"
#include "base/pathutil.h"
#include "base/strutil.h"
#include "platform/dialogs/dialogs.h"
#include "platform/jpegcodec.h"
#include "platform/sysquery.h"
#include "shell/window/main_window.h"

namespace orvane {

namespace pw = platform::win;

// `type` is set only after every check has passed, so the caller's value survives a missing or
// damaged file; a null `type` just tests the file.
bool ReadScreenshotSaveType(const std::string& folder, const std::string& name, int* type) {
    base::CFileReader f;
    if (!f.Open(folder + name)) return false;
    std::string tag;
    int32_t version = -1, t = -1;
    if (!f.ReadString(&tag) || tag != "SST" || !f.ReadInt(&version) || version != 0 || !f.ReadInt(&t) ||
        (t != 0 && t != 1))
        return false;
    if (type) *type = t;
    return true;
}

bool WriteScreenshotSaveType(const std::string& folder, const std::string& name, int type) {
    base::CFileWriter f;
    if (!f.Open(folder + name)) return false;
    if (!f.WriteString("SST", true) || !f.WriteInt(0) || !f.WriteInt(type)) {
        f.Discard();
        return false;
    }
    return f.Close();
}

namespace {

// Low byte first, as BMP wants: 24 is stored as 18 00 in hex. The vector must already reach `at +
// 1`.
void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    v[at] = uint8_t(x);
    v[at + 1] = uint8_t(x >> 8);
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
}

// A surface that passes has 3 or 4 bytes a pixel, which lets SaveMainSurface treat "not 24 bits"
// as 32.
bool SurfaceUsable(ISurface& s) {
    const int bpp = s.GetBitsPerPixel();
    return s.HasPixel() && (bpp == 24 || bpp == 32) && s.GetWidth() > 0 && s.GetHeight() > 0;
}

}  // namespace

bool EncodeBmp24(ISurface& s, std::vector<uint8_t>* out) {
    if (!out || !SurfaceUsable(s)) return false;
    const int w = s.GetWidth(), h = s.GetHeight(), in = s.GetBitsPerPixel() / 8;
    // Rows end on a four-byte boundary: 801 pixels take 2403 bytes, adding 3 gives 2406, and
    // clearing the low two bits leaves 2404.
    const uint64_t row = (uint64_t(w) * 3 + 3) & ~uint64_t(3);
    const uint64_t image = row * uint64_t(h);
    if (image + 54 > 0x7FFFFFFFu) return false;
    // The zero fill supplies the row padding and the header fields that are not set below.
    out->assign(size_t(image + 54), 0);
    std::vector<uint8_t>& v = *out;
    v[0] = 'B';
    v[1] = 'M';
    Put32(v, 2, uint32_t(image + 54));
    Put32(v, 10, 54);
    Put32(v, 14, 40);
    Put32(v, 18, uint32_t(w));
    // A positive height marks the rows as bottom-up, which is why the loop below starts at surface
    // row h - 1.
    Put32(v, 22, uint32_t(h));
    Put16(v, 26, 1);
    Put16(v, 28, 24);
    Put32(v, 34, uint32_t(image));
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = s.GetPixelAddress(0, h - 1 - y);
        uint8_t* dst = v.data() + 54 + size_t(row) * size_t(y);
        for (int x = 0; x < w; ++x) {
            dst[x * 3 + 0] = src[x * in + 0];
            dst[x * 3 + 1] = src[x * in + 1];
            dst[x * 3 + 2] = src[x * in + 2];
        }
    }
    return true;
}

bool SaveMainSurface(ScreenPresenter& presenter, ISurface& surface, const std::string& path, int filterIndex) {
    // The capture has to come before any pixel is read, or the file could show an older frame.
    if (!SurfaceUsable(surface) || !presenter.CaptureToSurface()) return false;
    if (filterIndex == 2) {
        const int w = surface.GetWidth(), h = surface.GetHeight();
        // A 24-bit surface can be handed over as it lies, with its own pitch; 32-bit rows are
        // first packed to w * 3 bytes, dropping each fourth byte.
        if (surface.GetBitsPerPixel() == 24)
            return platform::WriteJpegFile(path, surface.GetPixelAddress(0, 0), w, h, size_t(surface.GetPitch()));
        std::vector<uint8_t> packed;
        try {
            packed.resize(size_t(w) * 3 * size_t(h));
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (int y = 0; y < h; ++y) {
            const uint8_t* src = surface.GetPixelAddress(0, y);
            uint8_t* dst = packed.data() + size_t(y) * size_t(w) * 3;
            for (int x = 0; x < w; ++x) {
                dst[x * 3 + 0] = src[x * 4 + 0];
                dst[x * 3 + 1] = src[x * 4 + 1];
                dst[x * 3 + 2] = src[x * 4 + 2];
            }
        }
        return platform::WriteJpegFile(path, packed.data(), w, h, size_t(w) * 3);
    }
    std::vector<uint8_t> bmp;
    try {
        if (!EncodeBmp24(surface, &bmp)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return base::WriteVectorToFile(bmp, path);
}

std::string SwapScreenshotExtension(const std::string& path, int filterIndex) {
    std::string name = base::RemoveExtension(base::GetFileNamePart(path.substr(0, 1024)));
    return name + (filterIndex == 2 ? ".jpg" : ".bmp");
}

std::string ProposedScreenshotName(const std::string& folder, const std::string& gameName, const std::string& ext,
                                   int year, int month, int day, int hour, int minute, int second) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "_%4d%02d%02d_%02d%02d%02d", year, month, day, hour, minute, second);
    std::string name = folder + gameName + stamp + "." + ext;
    // 259 bytes and the terminating zero fill the 260.
    return name.size() <= 259 ? name : std::string();
}

void SaveScreenshotAs(CMainWindow& window, const ScreenshotRequest& r) {
    if (!base::IsDirectoryExist(r.screenshotFolder)) base::MakeDirectory(r.screenshotFolder);
    int type = 0;
    if (!ReadScreenshotSaveType(r.settingsFolder, kScreenshotSaveTypeFile, &type)) type = 0;
    const bool jpeg = type != 0;
    platform::SaveFileRequest req;
    req.filters = {{"ﾋﾞｯﾄﾏｯﾌﾟﾌｧｲﾙ (*.bmp)", "*.bmp"}, {"JPEGﾌｧｲﾙ (*.jpg)", "*.jpg"}};
    req.filterIndex = jpeg ? 2 : 1;
    req.defaultExtension = jpeg ? "jpg" : "bmp";
    req.initialFolder = r.screenshotFolder;
    req.askBeforeReplace = true;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    platform::LocalTime(&y, &mo, &d, &h, &mi, &s);
    req.fileName = ProposedScreenshotName(r.screenshotFolder, r.gameName, req.defaultExtension, y, mo, d, h, mi, s);
    // The captured reference stays valid because `req` outlives the dialog call below.
    req.onTypeChange = [&req](const std::string& current, int index) {
        req.defaultExtension = index == 2 ? "jpg" : "bmp";
        return SwapScreenshotExtension(current, index);
    };
    window.ShowCursorForDialog();
    if (!platform::RunSaveFileDialog(pw::NativeWindowOf(window.GetHandle()), req)) return;
    // `fileName` and `filterIndex` now hold the player's choice, no longer the proposal.
    const bool ok = SaveMainSurface(window.Presenter(), window.Surface(), req.fileName, req.filterIndex);
    const std::string text = ok ? base::FormatString("スクリーンショットを保存しました\n【 %s 】", req.fileName.c_str())
                                : std::string("スクリーンショットの保存に失敗しました");
    pw::MessageBox(window.GetHandle(), text, r.gameName, pw::MB_OK);
    // Reached after a failed save too, so the type is remembered either way; only a cancelled
    // dialog or an empty folder skips it.
    if (!r.settingsFolder.empty()) {
        if (!base::IsDirectoryExist(r.settingsFolder)) base::MakeDirectory(r.settingsFolder);
        WriteScreenshotSaveType(r.settingsFolder, kScreenshotSaveTypeFile, req.filterIndex - 1);
    }
}

}  // namespace orvane

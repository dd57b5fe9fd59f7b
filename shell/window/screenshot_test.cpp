// Screenshots on the headless back end: the type file, the BMP and JPEG files
// (read back by Pillow against the presented frame) and the command's dialog.
#include "shell/window/screenshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/controls/controls.h"
#include "platform/controls/dialog.h"
#include "platform/dialogs/dialogs.h"
#include "platform/pathmap.h"
#include "platform/responder.h"
#include "platform/window/headless.h"
#include "shell/window/main_window.h"

namespace fs = std::filesystem;
namespace hl = platform::win::headless;
namespace responder = platform::responder;
namespace pw = platform::win;

namespace {

// A file that cannot be opened reads as an empty vector, so a comparison with expected bytes fails
// instead of throwing.
std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}
void WriteAll(const fs::path& p, const std::vector<uint8_t>& b) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// The headless back end and the responder keep state outside the fixture, so both are reset before
// and after each test. Each test works in its own directory and calls Create only if it needs a
// window.
class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        hl::Reset();
        responder::Reset();
        // The process id and the test's name keep runs going on at the same time out of each
        // other's files.
        dir = fs::temp_directory_path() / ("moorvale-shot-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "save");
        // Both folders end in a backslash because the code under test joins folder and name
        // directly. "Screenshot" is left uncreated here, so SaveScreenshotAs has to make it;
        // "save" already exists.
        req.screenshotFolder = (dir / "Screenshot").string() + "\\";
        req.settingsFolder = (dir / "save").string() + "\\";
        req.gameName = "shot";
    }
    void TearDown() override {
        // The window goes first, while the back end it was created on is still in its running
        // state.
        win.reset();
        responder::Reset();
        hl::Reset();
        fs::remove_all(dir);
    }
    void Create(int w, int h) {
        win = std::make_unique<orvane::CMainWindow>();
        win->SetD3DFactory(&factory);
        orvane::MainWindowParams p;
        p.viewWidth = w;
        p.viewHeight = h;
        p.gameName = "shot";
        ASSERT_TRUE(win->CreateMainWindow(p));
        ASSERT_TRUE(win->CreateBackBuffer(w, h));
        for (int i = 0; i < 4; ++i) win->PumpMessages();
        auto& s = win->Surface();
        // The three colour bytes follow x, y and x + y, so a flipped row, a shifted column or
        // swapped channels change the result. Values wrap at 256: x = 86 gives 258, stored as 2.
        // Writing p[3] relies on a surface of four bytes a pixel.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = s.GetPixelAddress(x, y);
                p[0] = uint8_t(x * 3);
                p[1] = uint8_t(y * 4);
                p[2] = uint8_t((x + y) * 2);
                p[3] = 255;
            }
        // Presents the pattern, so that the frame compared later holds it and not only the
        // surface.
        ASSERT_TRUE(s.UpdateRect(0, 0, w, h));
    }
    std::vector<fs::path> Shots() {
        std::vector<fs::path> out;
        // Iterating a missing directory would throw; before the first save the answer is simply an
        // empty list.
        if (fs::exists(dir / "Screenshot"))
            for (const auto& e : fs::directory_iterator(dir / "Screenshot")) out.push_back(e.path());
        return out;
    }
    // Pillow compares the file with the presented frame: exactly, or by PSNR.
    void CheckWithPillow(const fs::path& shot, double minPsnr) {
        // Without an interpreter the skip returns from this helper only: the calling test runs on,
        // and is reported as skipped.
        const char* py = std::getenv("MOORVALE_PYTHON");
        if (!py || !*py) GTEST_SKIP() << "no Python";
        const hl::Frame f = hl::LastFrame(win->GetHandle());
        const fs::path png = dir / "frame.png";
        ASSERT_TRUE(hl::WritePng(png.string(), f.width, f.height, f.pixels.data(), f.width * 4));
        // The sizes are compared first, then the RGB difference. A negative limit demands that no
        // pixel differs, as for BMP. Otherwise the squared error, averaged over three channels,
        // becomes a PSNR: a limit of 35 needs 65025 / mse above about 3162, so an mse under about
        // 20.6. Identical images count as 99, which avoids a division by zero.
        const std::string script =
            "import math,sys\n"
            "from PIL import Image, ImageChops, ImageStat\n"
            "a=Image.open(sys.argv[1]); a.load(); b=Image.open(sys.argv[2]).convert('RGB')\n"
            "assert a.size==b.size, (a.size,b.size)\n"
            "a=a.convert('RGB'); d=ImageChops.difference(a,b)\n"
            "mse=sum(ImageStat.Stat(d).sum2)/(3*a.size[0]*a.size[1])\n"
            "limit=float(sys.argv[3])\n"
            "if limit<0: assert d.getbbox() is None, d.getbbox()\n"
            "else:\n"
            "  psnr=99 if mse==0 else 10*math.log10(255*255/mse); assert psnr>limit, psnr\n";
        const fs::path scriptPath = dir / "check.py";
        std::ofstream(scriptPath) << script;
        const std::string cmd = std::string(py) + " " + scriptPath.string() + " '" + shot.string() + "' '" +
                                png.string() + "' " + std::to_string(minPsnr);
        // A failed assert makes Python exit with a non-zero status, which is all that is looked at
        // here.
        EXPECT_EQ(std::system(cmd.c_str()), 0) << shot;
    }

    fs::path dir;
    orvane::ScreenshotRequest req;
    orvane::CD3DFactory factory;
    std::unique_ptr<orvane::CMainWindow> win;
};

TEST_F(ScreenshotTest, TypeFileRoundTripsAndRefusesDamagedForms) {
    const std::string folder = (dir / "save").string() + "\\";
    ASSERT_TRUE(orvane::WriteScreenshotSaveType(folder, "t.sav", 1));
    // The tag with its zero byte takes offsets 0 to 3, the version 4 to 7 and the type 8 to 11,
    // low byte first.
    EXPECT_EQ(ReadAll(dir / "save" / "t.sav"), (std::vector<uint8_t>{'S', 'S', 'T', 0, 0, 0, 0, 0, 1, 0, 0, 0}));
    int type = -1;
    ASSERT_TRUE(orvane::ReadScreenshotSaveType(folder, "t.sav", &type));
    EXPECT_EQ(type, 1);
    // The first three entries each spoil one field of the valid twelve bytes, so each refusal can
    // be put down to a single check; the last two end before the type can be read.
    const std::vector<std::vector<uint8_t>> bad = {
        {'S', 'S', 'X', 0, 0, 0, 0, 0, 1, 0, 0, 0},  // tag
        {'S', 'S', 'T', 0, 1, 0, 0, 0, 1, 0, 0, 0},  // version
        {'S', 'S', 'T', 0, 0, 0, 0, 0, 2, 0, 0, 0},  // type
        {'S', 'S', 'T', 0, 0, 0, 0, 0},              // short
        {},
    };
    for (const auto& b : bad) {
        WriteAll(dir / "save" / "t.sav", b);
        EXPECT_FALSE(orvane::ReadScreenshotSaveType(folder, "t.sav", &type)) << b.size();
    }
    EXPECT_FALSE(orvane::ReadScreenshotSaveType(folder, "none.sav", &type));
}

TEST_F(ScreenshotTest, NamesAndExtensions) {
    EXPECT_EQ(orvane::SwapScreenshotExtension("C:\\a\\b\\game_1.bmp", 2), "game_1.jpg");
    EXPECT_EQ(orvane::SwapScreenshotExtension("game_1.jpg", 1), "game_1.bmp");
    EXPECT_EQ(orvane::SwapScreenshotExtension("noext", 2), "noext.jpg");
    EXPECT_EQ(orvane::ProposedScreenshotName("X\\", "g", "bmp", 2024, 3, 9, 7, 5, 2), "X\\g_20240309_070502.bmp");
    // 240 + 1 for the name, 16 for the stamp and 4 for ".bmp" make 261, over the limit of 259.
    EXPECT_EQ(orvane::ProposedScreenshotName(std::string(240, 'a'), "g", "bmp", 2024, 3, 9, 7, 5, 2), "");
}

TEST_F(ScreenshotTest, BmpRowsArePaddedAndBottomUp) {
    // A width of 801 leaves one padding byte a row, where a multiple of four would leave none.
    // Byte 1 of a pixel follows y, so at x = 0 it is 0 in the top row and 8 in the bottom one,
    // which tells the row order apart.
    Create(801, 3);
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(orvane::EncodeBmp24(win->Surface(), &bmp));
    EXPECT_EQ(bmp.size(), 2404u * 3 + 54);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[10], 54);
    // The first row stored is the view's bottom row.
    EXPECT_EQ(bmp[54 + 1], win->Surface().GetPixelAddress(0, 2)[1]);
    EXPECT_EQ(bmp[54 + 2403], 0);  // padding
}

TEST_F(ScreenshotTest, CancelWritesNothing) {
    Create(64, 48);
    // The answer has to be queued beforehand, because SaveScreenshotAs does not return until the
    // dialog is over.
    responder::QueueAnswer(platform::kCommandCancel);
    orvane::SaveScreenshotAs(*win, req);
    EXPECT_TRUE(Shots().empty());
    EXPECT_FALSE(fs::exists(dir / "save" / orvane::kScreenshotSaveTypeFile));
    const auto records = responder::Records();
    ASSERT_EQ(records.size(), 1u);  // the dialog, and no result box
    EXPECT_EQ(records[0].dialogId, platform::kSaveFileDialogId);
}

TEST_F(ScreenshotTest, BmpThenJpegAreTheFrameAndTheTypeIsRemembered) {
    // With an odd width the BMP rows need padding (243 bytes become 244), and the JPEG's halved
    // chroma does not divide evenly.
    Create(81, 61);
    // The proposed BMP, accepted as it stands.
    responder::QueueAnswer(platform::kSaveFileSave);
    orvane::SaveScreenshotAs(*win, req);
    auto shots = Shots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].extension(), ".bmp");
    // Offset 8 is the low byte of the stored type: 0 for BMP here, 1 after the JPEG save below.
    EXPECT_EQ(ReadAll(dir / "save" / orvane::kScreenshotSaveTypeFile)[8], 0);
    auto records = responder::Records();
    // The dialog is recorded first, then the result box, whose text must be the one for success.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_NE(records[1].text.find("スクリーンショットを保存しました"), std::string::npos);
    CheckWithPillow(shots[0], -1);
    // With the BMP gone, the next listing can hold nothing but the JPEG.
    fs::remove(shots[0]);

    // The player picks JPEG: the name follows the type, and the next dialog starts there.
    ASSERT_TRUE(responder::QueueAnswerText("filter2 save"));
    orvane::SaveScreenshotAs(*win, req);
    shots = Shots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].extension(), ".jpg");
    EXPECT_EQ(ReadAll(dir / "save" / orvane::kScreenshotSaveTypeFile)[8], 1);
    // JPEG is lossy, so closeness is asked for instead of equality.
    CheckWithPillow(shots[0], 35);
    fs::remove(shots[0]);

    // Drops the records of both saves, so that the single record below is this dialog's.
    responder::Reset();
    responder::QueueAnswer(platform::kCommandCancel);
    orvane::SaveScreenshotAs(*win, req);
    records = responder::Records();
    ASSERT_EQ(records.size(), 1u);
    const std::string proposed = records[0].text;
    EXPECT_EQ(proposed.substr(proposed.size() - 4), ".jpg") << proposed;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(proposed.rfind(req.screenshotFolder, 0), 0u) << proposed;
}

TEST_F(ScreenshotTest, ScaledDirect3DViewIsSavedAtTheViewSize) {
    Create(64, 48);
    // The client area is now twice the view each way, so a capture of the window at its own size
    // would give a 128 by 96 file.
    platform::win::SetClientSize(win->GetHandle(), 128, 96);
    for (int i = 0; i < 4; ++i) win->PumpMessages();
    ASSERT_TRUE(win->Surface().UpdateRect(0, 0, 64, 48));
    ASSERT_TRUE(win->DXSystem().HasDevice());
    const fs::path out = dir / "view.bmp";
    ASSERT_TRUE(orvane::SaveMainSurface(win->Presenter(), win->Surface(), out.string(), 1));
    const auto bmp = ReadAll(out);
    // 64 pixels take 192 bytes, already a multiple of four, so the file is 192 * 48 + 54 = 9270
    // bytes.
    ASSERT_EQ(bmp.size(), size_t(64 * 3) * 48 + 54);
    // File row 47 is the view's top row. As there is no padding, pixel 10 of that row starts at 54
    // + 3018 * 3 = 9108.
    EXPECT_EQ(bmp[54 + (47 * 64 + 10) * 3 + 0], win->Surface().GetPixelAddress(10, 0)[0]);
}

// The pixels of a window's client area, painted now.
std::vector<uint32_t> Pixels(pw::WindowHandle w) {
    // The repaint is forced through the top window before reading, or the pixels could still show
    // the previous text.
    pw::InvalidateRect(w, nullptr, true);
    pw::UpdateWindow(pw::GetAncestorTop(w));
    pw::Rect r;
    pw::GetClientRect(w, r);
    std::vector<uint32_t> out;
    // Row by row, so pixel (x, y) lies at y * r.right + x, the index UnderlinesItsLetter uses.
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x) {
            uint32_t rgb = 0;
            hl::ReadPixel(w, {x, y}, &rgb);
            out.push_back(rgb);
        }
    return out;
}

// The label with its '&' drawn against the same label without it: what
// differs is one row (the underline) and nothing else.
bool UnderlinesItsLetter(pw::WindowHandle label) {
    const std::string text = pw::GetWindowText(label);
    std::string plain;
    for (char c : text)
        if (c != '&') plain += c;
    const std::vector<uint32_t> marked = Pixels(label);
    pw::SetWindowText(label, plain);
    const std::vector<uint32_t> bare = Pixels(label);
    // The label gets its text back before the comparison, so the dialog goes on as it was.
    pw::SetWindowText(label, text);
    pw::Rect r;
    pw::GetClientRect(label, r);
    int rows = 0, inked = 0;
    for (int y = 0; y < r.bottom; ++y) {
        int diff = 0;
        for (int x = 0; x < r.right; ++x) diff += marked[size_t(y * r.right + x)] != bare[size_t(y * r.right + x)];
        rows += diff > 0;
        inked += diff;
    }
    // One differing row rules out a literal '&', which would change several; at least four pixels
    // rule out a stray dot.
    return rows == 1 && inked >= 4;
}

// The screenshot dialog is the kit's save-file dialog, worked as the player
// does: the folder in the program's form, the type chosen marked, the labels'
// mnemonics underlined (no literal "(&N)"), a typed name taken by Return, and a
// second save under that name asks before the first is replaced; Escape cancels.
TEST_F(ScreenshotTest, KitDialogTakesATypedNameAndAsksBeforeReplacing) {
    Create(64, 48);
    std::string folderShown, nameShown;
    int typeShown = -1;
    bool underlined = false;
    // The hook runs for each of the three dialogs below and fills the locals it captures by
    // reference, so it is removed at the end of the test, before they go.
    hl::SetDialogHook([&](pw::WindowHandle dlg, int id) {
        EXPECT_EQ(id, pw::kSaveFileDialogTable);
        folderShown = pw::GetDlgItemText(dlg, pw::kDlgFolderText);
        nameShown = pw::GetDlgItemText(dlg, pw::kDlgFileName);
        // The list counts from 0 while the filter index counts from 1, so BMP is 0 here.
        typeShown = int(pw::SendMessage(pw::GetDlgItem(dlg, pw::kDlgFileType), pw::CB_GETCURSEL, 0, 0));
        underlined = UnderlinesItsLetter(pw::GetDlgItem(dlg, pw::IDOK));
        // Visits the dialog's direct children; one label without its underline turns the result
        // false for good.
        for (pw::WindowHandle c = pw::GetWindow(dlg, pw::GW_CHILD); c; c = pw::GetWindow(c, pw::GW_HWNDNEXT)) {
            const std::string t = pw::GetWindowText(c);
            if (t.find("(&N)") != std::string::npos || t.find("(&T)") != std::string::npos)
                underlined = underlined && UnderlinesItsLetter(c);
        }
        // Typed without an extension: the file is expected as "mine.bmp", so the default extension
        // has to be added.
        hl::TypeText(dlg, "mine");
        hl::PressKey(dlg, "Return");
        hl::PressKey(dlg, "Escape");  // only when Return left it open
    });
    orvane::SaveScreenshotAs(*win, req);
    const fs::path mine = dir / "Screenshot" / "mine.bmp";
    ASSERT_TRUE(fs::exists(mine));
    EXPECT_EQ(typeShown, 0) << "BMP, the type proposed, is the one marked";
    std::string native;
    // The dialog shows a path in the program's form, which must be mapped to a native one before
    // the file system can compare it.
    ASSERT_TRUE(platform::MapPath(folderShown, &native)) << folderShown;
    EXPECT_TRUE(fs::equivalent(native, dir / "Screenshot")) << folderShown;
    EXPECT_EQ(folderShown.find('/'), std::string::npos) << folderShown;
    EXPECT_EQ(nameShown.substr(0, 5), "shot_") << nameShown;
    EXPECT_TRUE(underlined);

    // The same name again: "no" keeps the first file and the dialog, Escape ends it.
    WriteAll(mine, {'f', 'i', 'r', 's', 't'});
    // Forgets the first save, so record 0 below is the question. The five bytes just written would
    // not survive a replacement unnoticed.
    responder::Reset();
    hl::QueueBoxAnswer(pw::IDNO);
    orvane::SaveScreenshotAs(*win, req);
    EXPECT_EQ(ReadAll(mine), (std::vector<uint8_t>{'f', 'i', 'r', 's', 't'}));
    auto records = responder::Records();
    // The question comes first although the dialog opened earlier: it is answered while the dialog
    // is still up.
    ASSERT_EQ(records.size(), 2u);  // the question and the dialog, no result box
    EXPECT_NE(records[0].text.find("mine.bmp は既に存在します。"), std::string::npos) << records[0].text;
    EXPECT_EQ(records[1].result, pw::IDCANCEL);

    // "Yes" replaces it.
    responder::Reset();
    hl::QueueBoxAnswer(pw::IDYES);
    orvane::SaveScreenshotAs(*win, req);
    // The full 9270 bytes of a 64 by 48 BMP show that the five-byte file was replaced.
    EXPECT_EQ(ReadAll(mine).size(), size_t(64 * 3) * 48 + 54);
    hl::SetDialogHook(nullptr);
}

}  // namespace

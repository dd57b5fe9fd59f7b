/*
 * Turns engine surfaces into bitmaps and shows them in two panes, a sample fitted to its window
 * and a view that zooms and scrolls. BitmapImage keeps colour and alpha apart and derives the
 * displayed pixels from them, so the view can switch between planes without reading the surface
 * again. A number from 0 up names a sprite and a negative one a texture page; SourceOf finds the
 * surface for both. In the view, Reload takes the picture, Refresh turns the toolbar and key state
 * into pixels, and Paint draws them through a back buffer.
 */
#include "debugger/sprite/image_panes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "debugger/kit/utility.h"
#include "debugger/sprite/engine_reads.h"
#include "debugger/sprite/sprite_list.h"
#include "platform/controls/resources.h"

namespace dpsprite {

namespace {

// Rounds a row's byte count up to a multiple of 16: a 5 pixel row takes 20 bytes of pixels and
// gets 32, its 15 colour bytes get 16. Callers widen to 64 bits before multiplying, so wide images
// do not overflow here.
int32_t Round16(int64_t v) { return int32_t((v + 15) / 16 * 16); }

// A DC holding a bitmap for one blit.
struct BitmapDc {
    // Keeps the DC's first bitmap, since it has to be selected again before the DC goes. If no DC
    // can be made, dc stays null and the destructor has nothing to undo.
    explicit BitmapDc(pw::GdiObject bitmap) : dc(pw::CreateCompatibleDC(nullptr)) {
        if (dc) saved = pw::SelectObject(dc, bitmap);
    }
    ~BitmapDc() {
        if (!dc) return;
        // A bitmap cannot be deleted while a DC holds it, and MakeBitmap deletes the image's
        // handle later, so it is let go here.
        if (saved) pw::SelectObject(dc, saved);
        pw::DeleteDC(dc);
    }
    pw::Dc dc;
    pw::GdiObject saved = nullptr;
};

// Rounds down below zero too, for b > 0: -1 by 4 gives -((1 + 3) / 4) = -1, where plain division
// gives 0.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

// --- BitmapImage ---

bool BitmapImage::Create(int32_t width, int32_t height) {
    // The old picture goes first, so a refused size leaves an empty image rather than the previous
    // one. The three planes have different row lengths, and each access must use its own pitch.
    Release();
    if (width <= 0 || height <= 0) return false;
    width_ = width, height_ = height;
    pitch_ = Round16(int64_t(width) * 4);
    colourPitch_ = Round16(int64_t(width) * 3);
    alphaPitch_ = Round16(width);
    pixels_.assign(size_t(pitch_) * size_t(height), 0);
    colour_.assign(size_t(colourPitch_) * size_t(height), 0);
    alpha_.assign(size_t(alphaPitch_) * size_t(height), 0);
    composed_ = false;
    return true;
}

// Stores only the source planes; nothing is visible until the displayed pixels are composed and
// MakeBitmap is called. Points outside the image are ignored.
void BitmapImage::SetSource(int32_t x, int32_t y, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* c = &colour_[size_t(y) * size_t(colourPitch_) + size_t(x) * 3];
    c[0] = b, c[1] = g, c[2] = r;
    alpha_[size_t(y) * size_t(alphaPitch_) + size_t(x)] = a;
}

void BitmapImage::ComposePixel(int32_t x, int32_t y, uint8_t bgB, uint8_t bgG, uint8_t bgR) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const uint8_t* c = &colour_[size_t(y) * size_t(colourPitch_) + size_t(x) * 3];
    const int a = alpha_[size_t(y) * size_t(alphaPitch_) + size_t(x)];
    uint8_t* p = &pixels_[size_t(y) * size_t(pitch_) + size_t(x) * 4];
    const uint8_t bg[3] = {bgB, bgG, bgR};
    // Moves from the background towards the colour by a / 255: background 0, colour 200 and alpha
    // 128 give 128 * 200 / 255 = 100. Alpha 0 gives the background and 255 the colour exactly. The
    // sum is done in int because the difference can be negative.
    for (int k = 0; k < 3; ++k) p[k] = uint8_t(bg[k] + a * (int(c[k]) - int(bg[k])) / 255);
    p[3] = uint8_t(a);
    composed_ = true;
}

// Changes only the pixel memory; callers follow it with MakeBitmap, unlike ShowColour and
// ShowAlpha, which make the bitmap themselves.
void BitmapImage::ComposeAll(uint8_t bgB, uint8_t bgG, uint8_t bgR) {
    for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x) ComposePixel(x, y, bgB, bgG, bgR);
    composed_ = true;
}

// Shows the colour plane as stored, without mixing in the background, so the colour of fully
// transparent pixels can be seen as well.
void BitmapImage::ShowColour() {
    for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x) {
            const uint8_t* c = &colour_[size_t(y) * size_t(colourPitch_) + size_t(x) * 3];
            uint8_t* p = &pixels_[size_t(y) * size_t(pitch_) + size_t(x) * 4];
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    MakeBitmap();
}

void BitmapImage::ShowAlpha() {
    for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x) {
            const uint8_t a = alpha_[size_t(y) * size_t(alphaPitch_) + size_t(x)];
            uint8_t* p = &pixels_[size_t(y) * size_t(pitch_) + size_t(x) * 4];
            // The same value in all three channels gives grey: 0 is black, 255 white.
            p[0] = p[1] = p[2] = a, p[3] = 255;
        }
    MakeBitmap();
}

bool BitmapImage::MakeBitmap() {
    // The image owns one bitmap at a time, so the old handle is freed before it is replaced. For
    // an empty image it stays null, which painting takes as nothing to draw.
    if (handle_) pw::DeleteObject(handle_);
    handle_ = nullptr;
    if (Empty()) return false;
    handle_ = pw::CreateBitmapFromPixels(width_, height_, 32, pixels_.data(), pitch_);
    return handle_ != nullptr;
}

// Reads the source plane, not the composed pixels, so the values do not depend on the background
// or the plane on show. The outputs are left untouched when it returns false.
bool BitmapImage::GetColour(int32_t x, int32_t y, uint8_t* b, uint8_t* g, uint8_t* r) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    const uint8_t* c = &colour_[size_t(y) * size_t(colourPitch_) + size_t(x) * 3];
    *b = c[0], *g = c[1], *r = c[2];
    return true;
}

bool BitmapImage::GetAlpha(int32_t x, int32_t y, uint8_t* a) const {
    if (x < 0 || y < 0 || x >= alphaPitch_ || y >= height_) return false;
    *a = alpha_[size_t(y) * size_t(alphaPitch_) + size_t(x)];
    return true;
}

void BitmapImage::Release() {
    if (handle_) pw::DeleteObject(handle_);
    handle_ = nullptr;
    pixels_.clear(), colour_.clear(), alpha_.clear();
    width_ = height_ = pitch_ = colourPitch_ = alphaPitch_ = 0;
}

bool BitmapImage::Load(ISurface* s, ColorRef bg) {
    // Released before any check, so every failed load leaves an empty image.
    Release();
    if (!s) return false;
    const int w = s->GetWidth(), h = s->GetHeight(), bpp = s->GetBitsPerPixel(), pitch = s->GetPitch();
    // Only the two depths whose layout is known are read; a pitch that does
    // not hold a row would make the walk leave the surface.
    if ((bpp != 24 && bpp != 32) || w <= 0 || h <= 0 || pitch < w * (bpp / 8)) return false;
    const uint8_t* src = s->GetPixelAddress(0, 0);
    if (!src || !Create(w, h)) return false;
    const uint8_t bgB = uint8_t(pw::BValue(bg)), bgG = uint8_t(pw::GValue(bg)), bgR = uint8_t(pw::RValue(bg));
    const int step = bpp / 8;
    for (int y = 0; y < h; ++y) {
        // Rows are found by the surface's own pitch, which may be longer than the pixels in them.
        const uint8_t* p = src + size_t(y) * size_t(pitch);
        for (int x = 0; x < w; ++x, p += step) {
            // Bytes are taken in the order blue, green, red. At 24 bits there is no fourth byte,
            // so the pixel counts as opaque.
            SetSource(x, y, p[0], p[1], p[2], step == 4 ? p[3] : 255);
            ComposePixel(x, y, bgB, bgG, bgR);
        }
    }
    // The result tells that the pixels were read; the bitmap may still be missing, which is why
    // painting tests Handle().
    MakeBitmap();
    return true;
}

// Page numbers are counted down from -1: -1 is page 0 and -3 is page 2. A null result means that
// there is no such sprite or page, or that the engine has no manager or Direct3D view to ask for
// pages.
ISurface* SourceOf(int32_t n) {
    const EngineReads& e = Engine();
    if (n >= 0) {
        dravel::SpriteDebugRecord rec;
        return e.find(n, &rec) ? rec.surface : nullptr;
    }
    if (!e.hasManager() || !e.hasDirect3DView()) return nullptr;
    return e.pagePreview(-n - 1);
}

// --- resources ---

void AddViewerResources() {
    // Called each time a view is created, so the pictures are added only once.
    if (pw::HasResource(pw::ResourceType::Bitmap, kToolbarBitmap)) return;
    // Five 27 x 16 pictures: the alpha plane (a grey ramp), the colour planes
    // (three bars), a blank, a magnifier with plus and one with minus.
    pw::PictureTable strip;
    strip.palette = {{'k', pw::Rgb(0, 0, 0)},      {'w', pw::Rgb(255, 255, 255)}, {'1', pw::Rgb(64, 64, 64)},
                     {'2', pw::Rgb(128, 128, 128)}, {'3', pw::Rgb(192, 192, 192)}, {'r', pw::Rgb(220, 40, 40)},
                     {'g', pw::Rgb(40, 180, 40)},  {'b', pw::Rgb(40, 60, 220)}};
    for (int y = 0; y < 16; ++y) {
        std::string row;
        for (int x = 0; x < 27; ++x) {  // alpha ramp
            const bool frame = y == 2 || y == 13 || x == 4 || x == 22;
            const bool inside = y > 2 && y < 13 && x > 4 && x < 22;
            const bool edge = frame && y >= 2 && y <= 13 && x >= 4 && x <= 22;
            // The 17 inner columns are split over five shades: x 5 to 8 give index 0, white, x 9
            // gives 20 / 17 = 1, and x 21 gives 80 / 17 = 4, black.
            row += edge ? 'k' : inside ? "w321k"[(x - 5) * 5 / 17] : '.';
        }
        for (int x = 0; x < 27; ++x) {  // colour bars
            const bool in = y >= 3 && y <= 12 && x >= 5 && x <= 21;
            row += in ? (x < 11 ? 'r' : x < 16 ? 'g' : 'b') : '.';
        }
        row += std::string(27, '.');
        // The two magnifiers differ in one stroke: both get the horizontal bar, only the first the
        // vertical one that makes it a plus. Each row ends up 5 x 27 = 135 characters long.
        for (int k = 0; k < 2; ++k)
            for (int x = 0; x < 27; ++x) {  // magnifier: a ring, a handle, a plus or a minus
                const int dx = x - 11, dy = y - 6, d2 = dx * dx + dy * dy;
                char c = '.';
                if (d2 >= 16 && d2 <= 30) c = 'k';
                else if (d2 < 16) c = 'w';
                if (x >= 15 && x <= 19 && y >= 10 && y <= 14 && x - y >= 4 && x - y <= 6) c = 'k';
                if (y == 6 && x >= 9 && x <= 13) c = 'k';
                if (k == 0 && x == 11 && y >= 4 && y <= 8) c = 'k';
                row += c;
            }
        strip.rows.push_back(row);
    }
    pw::AddPictureTable(pw::ResourceType::Bitmap, kToolbarBitmap, strip);
}

// --- sample pane ---

SampleWindow::SampleWindow(void* inst)
    : Window(inst, "SampleWindow", ClassInfo{0, 0, 0, pw::IDC_ARROW, 0, pw::kClassBackgroundRgb | 0xC0C0C0}) {}

SampleWindow::~SampleWindow() { destroyWindow(); }

// Called on every tick, so it has to return early when nothing changed. A row number is compared
// by itself, which means that a sprite is converted once when it becomes current; setting
// `current` to -1 forces it to be converted again.
void SampleWindow::Select(int32_t n) {
    if (n >= 0 && n == current) return;
    ISurface* s = SourceOf(n);
    if (n < 0 && s) {
        // A page's preview stays the same picture until the page changes, when
        // the engine makes a new one: convert only then.
        const int32_t w = s->GetWidth(), h = s->GetHeight();
        if (n == current && s == lastPage_ && w == lastPageW_ && h == lastPageH_) return;
        lastPage_ = s, lastPageW_ = w, lastPageH_ = h;
    } else {
        // Forgetting the page here makes it convert again if it goes missing and then returns with
        // the same surface.
        lastPage_ = nullptr;
    }
    if (s && image.Load(s, background)) ++conversions;
    // Set even if no picture could be converted, so a row without a surface is not tried again on
    // each tick.
    current = n;
}

LResult SampleWindow::WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) {
    switch (msg) {
    case pw::WM_SIZE: {
        pw::Rect r;
        pw::GetClientRect(w, r);
        // The buffer follows the client area, so a paint always fills the whole pane.
        buffer.Create(r.Width(), r.Height(), w);
        return 0;
    }
    case pw::WM_PAINT: {
        pw::PaintStruct ps;
        pw::Dc dc = pw::BeginPaint(w, &ps);
        // A handle exists only for a non-empty image, so the divisions below never meet a zero
        // side.
        if (image.Handle() && buffer.dc) {
            pw::FillRect(buffer.dc, {0, 0, buffer.width, buffer.height}, pw::GetStockObject(pw::LTGRAY_BRUSH));
            const pw::Rect r = PlaceOf(w);
            // The tighter side decides: a 400 x 100 image in a 200 x 100 pane has ratios 0.5 and
            // 1, so it is drawn at 200 x 50, 25 pixels from the top. The limit of 1 keeps small
            // sprites at their own size.
            float s = std::min(float(r.Width()) / float(image.Width()), float(r.Height()) / float(image.Height()));
            if (s > 1.0f) s = 1.0f;
            const int dw = int(s * float(image.Width())), dh = int(s * float(image.Height()));
            BitmapDc src(image.Handle());
            pw::StretchBlt(buffer.dc, int((float(buffer.width) - s * float(image.Width())) / 2),
                           int((float(buffer.height) - s * float(image.Height())) / 2), dw, dh, src.dc, 0, 0,
                           image.Width(), image.Height(), pw::SRCCOPY);
            pw::BitBlt(dc, 0, 0, buffer.width, buffer.height, buffer.dc, 0, 0, pw::SRCCOPY);
        }
        // Has to run even if nothing was drawn: it marks the area as painted, and without it
        // WM_PAINT would keep coming.
        pw::EndPaint(w, &ps);
        return 0;
    }
    default: return pw::DefWindowProc(w, msg, wp, lp);
    }
}

// --- zoom view ---

ViewWindow::ViewWindow(void* inst)
    : Window(inst, "ViewWindow", ClassInfo{pw::CS_DBLCLKS, 130, 130, pw::IDC_ARROW, 0, pw::kClassBackgroundRgb | 0xC0C0C0}) {
    font.height = 16;
    font.colour = 0;
}

ViewWindow::~ViewWindow() { destroyWindow(); }

// False while there is no toolbar, that is before WM_CREATE and after WM_DESTROY.
bool ViewWindow::Checked(int command) const {
    return toolBar && pw::SendMessage(toolBar, pw::TB_ISBUTTONCHECKED, WParam(command), 0) != 0;
}

void ViewWindow::Check(int command, bool on) {
    if (toolBar) pw::SendMessage(toolBar, pw::TB_CHECKBUTTON, WParam(command), on ? 1 : 0);
}

void ViewWindow::ClientLayout() {
    pw::Rect r;
    pw::GetClientRect(hwnd, r);
    Layout(r.Width(), r.Height());
}

// Sets scroll pages and buffer from the client size, so it must run again after every change of
// zoom. Scroll units are image pixels: 400 wide at zoom 4 is a page of 100. The height also loses
// the toolbar and two 16 pixel lines of read-out text.
void ViewWindow::Layout(int w, int h) {
    const int z = int(zoom);
    horizontal.page = w / z;
    vertical.page = (h - 2 * 16 - toolBarHeight) / z;
    horizontal.Apply();
    vertical.Apply();
    // Goes up to the next multiple of the zoom, 401 at zoom 4 becoming 404, so that a partly
    // visible pixel at the edge is drawn and the buffer holds a whole number of enlarged pixels.
    buffer.Create(w + z - w % z, h + z - h % z, hwnd);
    // The scroll position moves only on a change of zoom, not on a plain resize. Going from 1 to 2
    // with a width of 400 moves it by (400 - 200) / 2 / 2 = 50 pixels.
    if (image && zoom != lastZoom) {
        const int sign = zoom > lastZoom ? 1 : -1;
        // Negative sizes are cut to 0 first, as they would turn into huge unsigned values.
        const unsigned uw = unsigned(std::max(0, w)), uh = unsigned(std::max(0, h)), uz = zoom;
        pw::SetScrollPos(hwnd, pw::SB_HORZ, horizontal.Position() + sign * int((uw - uw / uz) / 2 / uz), true);
        pw::SetScrollPos(hwnd, pw::SB_VERT, vertical.Position() + sign * int((uh - uh / uz) / 2 / uz), true);
    }
    lastZoom = zoom;
}

void ViewWindow::Reload(int32_t n, bool* pending) {
    if (!pending || !*pending) return;
    *pending = false;
    // Makes the next Refresh see a changed mode and compose the new picture for the planes that
    // are checked.
    lastMode = 0;
    image = std::make_unique<BitmapImage>();
    // With no surface the image stays empty, and both scroll ranges below become 0.
    image->Load(SourceOf(n), background);
    vertical.range = image->Height();
    horizontal.range = image->Width();
    vertical.Apply();
    horizontal.Apply();
}

void ViewWindow::Refresh() {
    if (!hwnd) return;
    const uint8_t bgB = uint8_t(pw::BValue(background)), bgG = uint8_t(pw::GValue(background)),
                  bgR = uint8_t(pw::RValue(background));
    // Keys count only for the pane last clicked. They are handled before the buttons are read, so
    // the check marks they set already belong to this pass's mode.
    if (activePane && *activePane == hwnd && image && keyStates) {
        auto held = [&](char k) {
            // Looked up with find, as [] would add an entry for each key asked about.
            auto it = keyStates->find(uint8_t(k));
            return it != keyStates->end() && it->second;
        };
        if (held('B')) {
            image->ComposeAll(bgB, bgG, bgR);
            image->MakeBitmap();
            Check(kCommandAlpha, true), Check(kCommandColour, true);
        }
        if (held('P')) {
            image->ShowColour();
            Check(kCommandAlpha, false), Check(kCommandColour, true);
        }
        if (held('A')) {
            image->ShowAlpha();
            Check(kCommandAlpha, true), Check(kCommandColour, false);
        }
    }
    const bool a = Checked(kCommandAlpha), b = Checked(kCommandColour);
    const bool c = toolBar && pw::SendMessage(toolBar, pw::TB_ISBUTTONPRESSED, kCommandZoomIn, 0) != 0;
    const bool d = toolBar && pw::SendMessage(toolBar, pw::TB_ISBUTTONPRESSED, kCommandZoomOut, 0) != 0;
    // Bit 1 is alpha, 2 colour, 4 zoom in, 8 zoom out. With both planes on, pressing zoom in turns
    // 3 into 7 and zooms once; while the button stays down the mode equals lastMode, so one press
    // is one step.
    const uint8_t mode = uint8_t((b ? (a ? 3 : 2) : (a ? 1 : 0)) | (c ? 4 : 0) | (d ? 8 : 0));
    if (mode != lastMode && image) {
        // With no plane checked and no zoom button down, Paint leaves just the grey ground.
        drawImage = mode != 0;
        switch (mode & 3) {
        case 1: image->ShowAlpha(); break;
        case 2: image->ShowColour(); break;
        case 3:
            image->ComposeAll(bgB, bgG, bgR);
            image->MakeBitmap();
            break;
        default: break;
        }
        if (c) ZoomIn();
        if (d) ZoomOut();
        ClientLayout();
    }
    lastMode = mode;
    // Begins below the toolbar, so the buttons are not repainted on each tick.
    const pw::Rect r{0, toolBarHeight, buffer.width, buffer.height};
    pw::InvalidateRect(hwnd, &r, false);
    pw::UpdateWindow(hwnd);
}

void ViewWindow::Wheel(WParam wp) {
    if (!activePane || *activePane != hwnd || !hwnd) return;
    if (pw::SignedHi(wp) / 120 < 0) ZoomOut();
    else ZoomIn();
    ClientLayout();
}

// Undoes what Paint does: the buffer sits below the toolbar and the picture starts 34 pixels into
// it, so both are taken off cy. At zoom 4 and scroll position 10, cx 9 is pixel 10 + 2 = 12.
// Unscrolled, a point just above the picture gives -1 and is refused; plain division would make it
// row 0. The far edges are left to GetColour.
bool ViewWindow::PixelUnder(int cx, int cy, int* x, int* y) const {
    if (!image) return false;
    const int z = int(zoom);
    *x = int16_t(horizontal.Position() + FloorDiv(cx, z));
    *y = int16_t(vertical.Position() + FloorDiv(cy - toolBarHeight - 34, z));
    return *x >= 0 && *y >= 0;
}

bool ViewWindow::ReadOut(int cx, int cy, std::string* colour, std::string* place) const {
    int x = 0, y = 0;
    uint8_t b = 0, g = 0, r = 0, a = 0;
    // PixelUnder has to come first: it fails when there is no image, and the calls through `image`
    // are then skipped.
    if (!PixelUnder(cx, cy, &x, &y) || !image->GetColour(x, y, &b, &g, &r) || !image->GetAlpha(x, y, &a)) return false;
    char text[96];
    int n = std::snprintf(text, sizeof text, " [R:%3d] [G:%3d] [B:%3d] [A:%3d]", r, g, b, a);
    // The clamp covers both a failed format, with -1, and a text longer than the buffer.
    colour->assign(text, size_t(std::clamp(n, 0, int(sizeof text) - 1)));
    n = std::snprintf(text, sizeof text, " [X:%4d/%4d] [Y:%4d/%4d] [Zoom:%2u]", x, image->Width(), y, image->Height(),
                      zoom);
    place->assign(text, size_t(std::clamp(n, 0, int(sizeof text) - 1)));
    return true;
}

void ViewWindow::Paint(HWND w) {
    pw::PaintStruct ps;
    pw::Dc dc = pw::BeginPaint(w, &ps);
    if (buffer.dc) {
        // Everything is drawn into the buffer and reaches the screen in the one blit at the end,
        // so the grey ground never shows as flicker.
        buffer.FillGrey();
        if (image && drawImage && image->Handle()) {
            const int hp = horizontal.Position(), vp = vertical.Position();
            BitmapDc src(image->Handle());
            // At zoom 1 the pixels are copied directly. Otherwise the source area is the buffer's
            // size divided by the zoom, which Layout's rounding makes exact. The scroll positions
            // are image pixels and serve both cases unscaled.
            if (zoom == 1)
                pw::BitBlt(buffer.dc, 0, 34, buffer.width, buffer.height - 34, src.dc, hp, vp, pw::SRCCOPY);
            else
                pw::StretchBlt(buffer.dc, 0, 34, buffer.width, buffer.height, src.dc, hp, vp,
                               buffer.width / int(zoom), buffer.height / int(zoom), pw::SRCCOPY);
        }
        std::string colour, place;
        if (image && ReadOut(cursorX, cursorY, &colour, &place)) {
            font.Select(buffer.dc);
            pw::SetBkMode(buffer.dc, pw::OPAQUE);
            pw::SetBkColor(buffer.dc, 0xC8C8C8);
            pw::TextOut(buffer.dc, 0, 1, colour);
            pw::TextOut(buffer.dc, 0, 17, place);
            font.Restore(buffer.dc);
        }
        pw::BitBlt(dc, 0, toolBarHeight, buffer.width, buffer.height, buffer.dc, 0, 0, pw::SRCCOPY);
    }
    pw::EndPaint(w, &ps);
}

LResult ViewWindow::WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) {
    switch (msg) {
    case pw::WM_CREATE: {
        // Set first, since the size message that follows reaches Layout, which works on both
        // scroll bars.
        vertical.window = horizontal.window = w;
        font.Create();
        AddViewerResources();
        pw::GdiObject strip = pw::LoadBitmap(kToolbarBitmap);
        const pw::TbButton buttons[] = {
            {0, kCommandAlpha, pw::TBSTATE_ENABLED | pw::TBSTATE_CHECKED, pw::TBSTYLE_CHECK, "αプレーン"},
            {1, kCommandColour, pw::TBSTATE_ENABLED | pw::TBSTATE_CHECKED, pw::TBSTYLE_CHECK, "カラープレーン"},
            {2, 0, pw::TBSTATE_ENABLED, pw::TBSTYLE_SEP, ""},
            {3, kCommandZoomIn, pw::TBSTATE_ENABLED, pw::TBSTYLE_BUTTON, "拡大"},
            {4, kCommandZoomOut, pw::TBSTATE_ENABLED, pw::TBSTYLE_BUTTON, "縮小"},
        };
        toolBar = pw::CreateToolbarEx(w, pw::WS_CHILD | pw::WS_VISIBLE | pw::TBSTYLE_TOOLTIPS, kToolbarId, strip, 27,
                                      16, buttons, 5);
        if (strip) pw::DeleteObject(strip);
        // Bit 1 is the alpha plane and 2 the colour plane. Both buttons are created checked, so
        // the stored value only has to clear them; without stored settings it stays 3.
        uint32_t drawType = 3;
        dbgkit::CRegistryKey key;
        if (key.Open(kSettingsKey)) key.ReadDword("DrawType", &drawType);
        if (!(drawType & 1)) Check(kCommandAlpha, false);
        if (!(drawType & 2)) Check(kCommandColour, false);
        return 0;
    }
    case pw::WM_DESTROY: {
        dbgkit::CRegistryKey key;
        if (key.Open(kSettingsKey))
            key.WriteDword("DrawType", (Checked(kCommandAlpha) ? 1u : 0u) | (Checked(kCommandColour) ? 2u : 0u));
        // Cleared only after the check marks were saved, as Checked answers false without a
        // toolbar.
        toolBar = nullptr;
        return 0;
    }
    case pw::WM_SIZE:
        Layout(int(pw::LoWord(uintptr_t(lp))), int(pw::HiWord(uintptr_t(lp))));
        return 0;
    case pw::WM_PAINT: Paint(w); return 0;
    case pw::WM_LBUTTONDOWN:
        // A click makes this the pane that the wheel and the B, P and A keys act on.
        if (activePane) *activePane = w;
        dragging = true;
        // With capture a drag goes on outside the window, where coordinates can be negative, hence
        // the signed reads in WM_MOUSEMOVE.
        pw::SetCapture(w);
        return 0;
    case pw::WM_MOUSEMOVE: {
        const int x = pw::SignedLo(uintptr_t(lp)), y = pw::SignedHi(uintptr_t(lp));
        cursorX = x, cursorY = y;
        // Client points of a pane that does not move stand for screen points.
        if (dragging) {
            const int z = int(zoom);
            // Each position is divided before subtracting, so slow drags lose nothing: at zoom 4,
            // moving from 7 to 8 gives 1 - 2 = -1, while (7 - 8) / 4 would give 0 each time.
            pw::SetScrollPos(w, pw::SB_HORZ, horizontal.Position() + lastCursorX / z - x / z, true);
            pw::SetScrollPos(w, pw::SB_VERT, vertical.Position() + lastCursorY / z - y / z, true);
        }
        lastCursorX = x, lastCursorY = y;
        return 0;
    }
    case pw::WM_LBUTTONUP:
        pw::ReleaseCapture();
        dragging = false;
        return 0;
    // Arrives only because the window class was given CS_DBLCLKS.
    case pw::WM_LBUTTONDBLCLK:
        ZoomIn();
        ClientLayout();
        return 0;
    case 0x0206:  // WM_RBUTTONDBLCLK
        ZoomOut();
        ClientLayout();
        return 0;
    case pw::WM_HSCROLL:
    case pw::WM_VSCROLL:
        (msg == pw::WM_HSCROLL ? horizontal : vertical).Scroll(pw::LoWord(wp));
        // Repaints at once, so the picture follows the scroll bar without waiting for the next
        // tick.
        Refresh();
        return 0;
    default: return pw::DefWindowProc(w, msg, wp, lp);
    }
}

}  // namespace dpsprite

// Repaints per second of a 1000 x 700 text pane full of Japanese and ASCII
// text (12-pixel cells, 50 lines of 166 half cells), through the whole paint
// path: invalidation, WM_PAINT, erase, TextOut for every line, showing the
// picture. Its cost at 60 repaints a second is given as a share of one core,
// beside the reference: the same pane repainted with one FillRect only, timed
// alternately in the same run.
//     kit_repaint_bench [rounds, default 5] [repaints per round, default 200]
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/window/gdi.h"
#include "platform/window/kit.h"

namespace pw = platform::win;

namespace {

bool g_text = true;
std::string g_lines[50];

double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

pw::LResult PaneProc(pw::WindowHandle w, uint32_t msg, pw::WParam wp, pw::LParam lp) {
    if (msg != pw::WM_PAINT) return pw::DefWindowProc(w, msg, wp, lp);
    pw::PaintStruct ps;
    pw::Dc dc = pw::BeginPaint(w, &ps);
    pw::Rect r;
    pw::GetClientRect(w, r);
    pw::FillRect(dc, r, pw::GetStockObject(pw::WHITE_BRUSH));
    if (g_text) {
        pw::SetBkMode(dc, pw::TRANSPARENT);
        for (int i = 0; i < 50; ++i) {
            pw::SetTextColor(dc, i % 3 ? pw::Rgb(0, 0, 0) : pw::Rgb(0x20, 0x40, 0xA0));
            pw::TextOut(dc, 2, i * 14, g_lines[i]);
        }
    }
    pw::EndPaint(w, &ps);
    return 0;
}

double Round(pw::WindowHandle pane, int repaints, bool text) {
    g_text = text;
    const double t0 = Now();
    for (int i = 0; i < repaints; ++i) {
        pw::InvalidateRect(pane, nullptr, false);
        pw::UpdateWindow(pane);
    }
    return (Now() - t0) / repaints;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("MOORVALE_PLATFORM", "headless", 0);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int repaints = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    // Lines of 166 half cells: kanji, kana and ASCII mixed as source text is.
    const std::string pieces[] = {"変数", "x = 10;", "表示(\"文字列\")", "ｶﾀｶﾅ", " // 値を返す ", "if (a < b)", "関数"};
    for (int i = 0; i < 50; ++i) {
        std::string s;
        for (int k = i; s.size() < 166; ++k) s += pieces[k % 7];
        while (s.size() > 166) s.pop_back();
        // Never end on a lone lead byte: cut back to a whole character.
        size_t at = 0;
        while (at < s.size()) at += pw::IsDoubleByteAt(s, at) ? 2 : 1;
        if (at > s.size()) s.pop_back();
        g_lines[i] = s;
    }
    pw::WindowClass c;
    c.name = "BenchFrame";
    c.proc = &pw::DefWindowProc;
    pw::RegisterClass(c);
    c.name = "BenchPane";
    c.proc = &PaneProc;
    pw::RegisterClass(c);
    pw::WindowHandle frame = pw::CreateWindowEx(0, "BenchFrame", "bench", pw::WS_OVERLAPPEDWINDOW | pw::WS_VISIBLE, 0, 0,
                                                1000, 700, nullptr, 0, nullptr);
    pw::WindowHandle pane = pw::CreateWindowEx(0, "BenchPane", "", pw::WS_CHILD | pw::WS_VISIBLE, 0, 0, 1000, 700, frame, 1, nullptr);
    if (!pane) {
        std::fprintf(stderr, "kit_repaint_bench: no window\n");
        return 1;
    }
    Round(pane, 20, true);  // glyphs into the cache
    double best = 1e9, bestFill = 1e9;
    for (int r = 0; r < rounds; ++r) {
        best = std::min(best, Round(pane, repaints, true));
        bestFill = std::min(bestFill, Round(pane, repaints, false));
    }
    std::printf("text pane 1000x700: %.3f ms a repaint, %.1f%% of one core at 60 repaints/s (goal < 10%%)\n",
                best * 1e3, best * 60 * 100);
    std::printf("reference, the pane filled only: %.3f ms a repaint; text / fill = %.2f\n", bestFill * 1e3,
                best / bestFill);
    pw::DestroyWindow(frame);
    return 0;
}

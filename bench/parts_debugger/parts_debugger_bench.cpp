// The parts debugger open on 2,000 parts, headless: every 16 ms (virtual) its
// timer refreshes the table, the state pane and the tree pane, writes the
// status bar and hands the selection on; every eleventh tick it takes a
// snapshot, rebuilds the rows (sorted by alpha) and the tree; the pump paints
// all of it. The engine is a table of 2,000 parts of the nine kinds, in
// parent chains three deep, behind the debugger's engine reads (a map lookup
// per read, as the engine's own). Prints the CPU time per tick and its share
// of one core (the tick's time over the 16 ms it has; goal: under 10%), and
// the same with snapshots turned off (the redraw alone) beside it.
// Usage: parts_debugger_bench [--quick]
#include <cstdio>
#include <cstring>

#include "bench/support/headless_tool_bench.h"
#include "debugger/parts/dpparts.h"
#include "debugger/parts/parts_engine_fake_test_support.h"
#include "platform/window/headless.h"

namespace {

namespace hl = platform::win::headless;
using bench::PumpWaiting;

// CPU seconds per tick over `ticks` timer periods.
double Run(int ticks) { return bench::CpuPerTick(22, ticks, 16); }

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && !std::strcmp(argv[1], "--quick");
    const bench::HeadlessHome home("partsdebugger-bench");

    dpparts::testing::FakeParts parts;
    for (int n = 1; n <= 2000; ++n) {
        fenna::PartsDebugRecord& r = parts.Add(n * 2, 1 + n % 9, n % 256, n % 13 != 0).record;
        r.x = n % 800, r.y = n % 600, r.z = n % 50;
        r.add[0] = n % 7, r.multiply[1] = 255 - n % 5;
        r.parentPartsNumber = n % 3 ? (n - 1) * 2 : 0;  // chains three deep
        parts.parts[n * 2].kinds[2] = n % 2 ? 1 : 0;
    }
    dpparts::testing::FakePartsScope scope(parts);
    if (!dpparts::CreatePlugin(nullptr) || !dpparts::Current()->Open()) return 1;
    dpparts::CMainWindow& m = *dpparts::Current()->mainWindow;
    dpparts::CListWindow& list = *m.list;
    // A selected part, the mouse resting on a row (its part dimmed), the table sorted by alpha.
    for (int k = 0; k < 12; ++k) hl::Advance(16), PumpWaiting();
    hl::Click(list.hwnd, {60, 24 + 8 + 12 * 3 + 6});
    hl::MouseMoveTo(list.hwnd, {60, 24 + 8 + 12 * 5 + 6});
    list.table.sortState = 16;
    const int ticks = quick ? 110 : 1100;
    std::printf("parts debugger, %zu parts, %d ticks of 16 ms\n", parts.parts.size(), ticks);
    const double all = Run(ticks);
    std::printf("  with a snapshot every 11th tick %7.3f ms per tick, %5.2f%% of one core (goal < 10%%)\n", all * 1e3,
                all / 0.016 * 100);
    m.snapshotPeriod = 1 << 30;
    const double redraw = Run(ticks);
    std::printf("  redraw alone                    %7.3f ms per tick, %5.2f%% of one core\n", redraw * 1e3,
                redraw / 0.016 * 100);
    std::printf("  rows %zu, tree lines %d, hovered %d (alpha %d), selected %d\n", list.table.rows.size(),
                m.right ? m.right->childWindow->totalLines : 0, list.hover.hovered,
                list.hover.hovered > 0 ? parts.parts[list.hover.hovered].record.alpha : -1, list.SelectedNumber());
    dpparts::Current()->Close();
    dpparts::DestroyPlugin();
    return 0;
}

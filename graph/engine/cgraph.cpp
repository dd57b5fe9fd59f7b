/*
 * Builds the lookup tables, sets the processor flags and owns the single engine object.
 * CreateComponent makes the object, GetInterface hands out a pointer to it, and Init must then
 * fill the tables before an operation looks one up. Such pointers stay good until DestroyComponent
 * or the next CreateComponent.
 */
#include "graph/engine/cgraph.h"

#include <new>

#include "common/cpu.h"

namespace graph {

CGraph::CGraph() = default;
CGraph::~CGraph() = default;

bool CGraph::Init() {
    // Fresh storage each time; the old tables go with the assignment.
    try {
        std::vector<uint8_t> mul(256 * 256), scr(256 * 256), clamp(511);
        std::vector<uint8_t*> mulRows(256), scrRows(256);
        for (int a = 0; a < 256; ++a) {
            uint8_t* row = mul.data() + 256 * a;
            mulRows[a] = row;
            int acc = 1;  // 2ab + 1, growing by 2a per column
            // This equals ab / 255 rounded down: a = 128, b = 200 gives 51201 / 510 = 100.
            for (int b = 0; b < 256; ++b, acc += 2 * a) row[b] = uint8_t(acc / 510);
        }
        for (int a = 0; a < 256; ++a) {
            uint8_t* row = scr.data() + 256 * a;
            scrRows[a] = row;
            // Inverting the product of the inverses gives a + b - ab / 255, so 128 and 128 give
            // 192.
            for (int b = 0; b < 256; ++b) row[b] = uint8_t(~mul[256 * (255 - a) + (255 - b)]);
        }
        for (int i = 0; i < 511; ++i) clamp[i] = uint8_t(i < 255 ? i : 255);
        // Members change only after the allocations have succeeded, so a false return leaves
        // earlier tables whole.
        mulBlock_ = std::move(mul);
        scrBlock_ = std::move(scr);
        mulRows_ = std::move(mulRows);
        scrRows_ = std::move(scrRows);
        clamp_ = std::move(clamp);
    } catch (const std::bad_alloc&) {
        return false;
    }
    rowLength_ = rowCount_ = 256;
    for (int k = 0; k <= 16; ++k) step_[k] = 16 * k - 1;
    SetCPUExtensions(true);
    return true;
}

void CGraph::SetCPUExtensions(bool enable) {
    if (enable) {
        mmx_ = cpu::IsMMXSupported();
        mmxSse_ = mmx_ && cpu::IsSSESupported();
        sse2_ = cpu::IsSSESupported() && cpu::IsSSE2Supported();
        avx2_ = sse2_ && cpu::IsAVX2Supported();
    } else {
        mmx_ = mmxSse_ = sse2_ = avx2_ = false;
    }
}

namespace {
CGraph* g_engine = nullptr;
}

bool CreateComponent() {
    DestroyComponent();
    g_engine = new (std::nothrow) CGraph();
    return true;
}

void DestroyComponent() {
    delete g_engine;
    g_engine = nullptr;
}

IGraph3* GetInterface(const InterfaceID& id) {
    if (id == IID_Graph || id == IID_Graph2 || id == IID_Graph3) return g_engine;
    return nullptr;
}

}  // namespace graph

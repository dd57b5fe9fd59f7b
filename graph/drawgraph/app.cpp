/*
 * Holds the plug-in object, the engine pointer and the overlay table in one process-wide state,
 * and starts the engine at the first draw that needs it. CreateComponent makes the object,
 * SetInterface stores the two surface mappers, and Ready succeeds once both are present and Start
 * has worked. Letting go of the object clears the engine pointer, which makes the next Ready start
 * over.
 */
#include "graph/drawgraph/app.h"

#include <new>

#include "common/cpu.h"
#include "include/drawgraph.h"

namespace drawgraph {

Library& State() {
    static Library library;
    return library;
}

CApp::CApp() : simd(cpu::IsSSESupported() && cpu::IsSSE2Supported()) {}

CApp::~CApp() { State().engine = nullptr; }

int CApp::Release() {
    // Surplus calls stop here, so the count never drops below zero.
    if (count_ <= 0) return count_;
    if (--count_ > 0) return count_;
    // The object stays: the library owns it. Only the engine is let go.
    State().engine = nullptr;
    return 0;
}

void CApp::SetInterface(const InterfaceID& id, IInterface* service) {
    if (id == IID_ChangeNumToISurface)
        mapper = static_cast<IChangeNumToISurface*>(service);
    else if (id == IID_ChangeNumToISurface2)
        mapper2 = static_cast<IChangeNumToISurface2*>(service);
}

void OverlayTable::Build() {
    Free();
    try {
        std::vector<uint8_t> block(256 * 256);
        std::vector<uint8_t*> rows(256);
        for (int c = 0; c < 256; ++c) {
            uint8_t* row = block.data() + 256 * c;
            rows[c] = row;
            // For c = 200, d = 100 gives 40000 / 255 = 156, and d = 200 gives 2 * (400 - 156) -
            // 255 = 233.
            for (int d = 0, cd = 0; d < 256; ++d, cd += c) {
                // Multiply below the middle, screen from it up.
                int v = d < 128 ? 2 * cd / 255 : 2 * (c + d - cd / 255) - 255;
                row[d] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
        // Moving a vector hands over its heap buffer, so the row pointers taken above stay valid.
        block_ = std::move(block);
        rows_ = std::move(rows);
        width_ = height_ = 256;
    } catch (const std::bad_alloc&) {
        Free();
    }
}

void OverlayTable::Free() {
    // Swapping with a temporary gives the memory back, where clear() would keep the capacity.
    std::vector<uint8_t>().swap(block_);
    std::vector<uint8_t*>().swap(rows_);
    width_ = height_ = 0;
}

bool Start() {
    Library& lib = State();
    lib.engine = graph::GetInterface(IID_Graph3);
    if (!lib.engine) return false;
    if (!lib.engine->Init()) return false;
    lib.engine->SetCPUExtensions(true);
    lib.overlay.Build();
    return !lib.overlay.Empty();
}

bool Ready() {
    Library& lib = State();
    CApp* app = lib.instance;
    if (!app) return false;
    // An engine let go by Release counts as not started: start again.
    if (app->started && lib.engine) return true;
    if (!Start()) return false;
    // With a mapper absent, started stays false and the next call runs Start again.
    if (!app->mapper || !app->mapper2) return false;
    app->started = true;
    return true;
}

ISurface* GetDestSurface(int number) {
    CApp* app = State().instance;
    if (!app) return nullptr;
    if (app->mapper2) return app->mapper2->Change(number);
    if (app->mapper) return app->mapper->Change(number);
    return nullptr;
}

ISurface* GetSourceSurface(int number) {
    CApp* app = State().instance;
    if (!app) return nullptr;
    // Only the second mapper has a separate read lookup; the first one serves reads through
    // Change.
    if (app->mapper2) return app->mapper2->ChangeForRead(number);
    if (app->mapper) return app->mapper->Change(number);
    return nullptr;
}

bool CreateComponent() {
    DestroyComponent();
    State().instance = new (std::nothrow) CApp();
    return true;
}

void DestroyComponent() {
    Library& lib = State();
    delete lib.instance;
    lib.instance = nullptr;
    lib.engine = nullptr;
}

IDrawPlugin* GetInterface(const InterfaceID& id) {
    return id == IID_DrawPlugin ? State().instance : nullptr;
}

}  // namespace drawgraph

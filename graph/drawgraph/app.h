#pragma once
// The DrawGraph plug-in object, the library's process-wide state and the steps
// every script function shares: the lazy start and the surface lookups.
#include <cstdint>
#include <vector>

#include "include/drawplugin.h"
#include "include/graph.h"

namespace drawgraph {

class CApp final : public IDrawPlugin {
public:
    CApp();
    ~CApp();
    int AddRef() override { return ++count_; }
    int Release() override;
    void SetInterface(const InterfaceID& id, IInterface* service) override;
    void Update() override {}
    void Draw(int, int, int, int, int, int, int, int, int) override {}

    bool started = false;
    IChangeNumToISurface* mapper = nullptr;    // borrowed
    IChangeNumToISurface2* mapper2 = nullptr;  // borrowed
    bool simd = false;                         // read by the deformed-sprite rasterizers

private:
    int count_ = 1;
};

// T[c][d]: the overlay of fill component c onto destination value d.
class OverlayTable {
public:
    void Build();
    void Free();
    bool Empty() const { return rows_.empty(); }
    uint8_t At(int c, int d) const { return rows_[c][d]; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    std::vector<uint8_t> block_;
    std::vector<uint8_t*> rows_;
    int width_ = 0, height_ = 0;
};

struct Library {
    CApp* instance = nullptr;
    IGraph3* engine = nullptr;  // not counted
    OverlayTable overlay;
};
Library& State();

bool Start();
// Step 1 of every function: true when the library may draw (started, with an
// engine and both mappers), starting it first when needed.
bool Ready();
ISurface* GetDestSurface(int number);
ISurface* GetSourceSurface(int number);
inline IGraph3* Engine() { return State().engine; }

}  // namespace drawgraph

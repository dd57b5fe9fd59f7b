#pragma once
// The Direct3D effects of the screen transition. Each composes texture 1 (the
// picture brought in, alone at rate 1) and texture 2 (the picture left, alone
// at rate 0) on the bound target with pre-transformed quads.
#include <memory>

#include "transitions/dx_helpers.h"

namespace viewtrans {

using d3d9::IDirect3DTexture9;

class CDXTransitionType {
public:
    CDXTransitionType(int firstCount, int secondCount) : firstCount_(firstCount), secondCount_(secondCount) {}
    CDXTransitionType(const CDXTransitionType&) = delete;
    CDXTransitionType& operator=(const CDXTransitionType&) = delete;
    virtual ~CDXTransitionType() = default;

    virtual bool Init(int width, int height);
    virtual bool Finish();
    virtual bool OnLostDevice();
    virtual bool OnResetDevice();
    virtual bool Draw(IDirect3DTexture9* texture1, IDirect3DTexture9* texture2, DXStateCache& cache,
                      float rate) = 0;

    // For tests.
    const DXVertexBuffer& First() const { return first_; }
    const DXVertexBuffer& Second() const { return second_; }

protected:
    enum class Kind { Opaque, OpaqueSmooth, Blended, BlendedArg2 };
    // Binds the texture and the states of the kind, then draws prims primitives
    // from vertex 0; false only when the stream cannot be bound.
    bool DrawBuffer(DXVertexBuffer& vb, IDirect3DTexture9* texture, DXStateCache& cache, Kind kind,
                    d3d9::D3DPRIMITIVETYPE type, int prims);
    // Fills a four-vertex buffer with the screen quad; false when the lock fails.
    bool FillScreenQuad(DXVertexBuffer& vb, uint32_t alpha = 255);
    static void Quad(ScreenVertex* v, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                     float v1, uint32_t alpha = 255);

    DXVertexBuffer first_, second_;
    int firstCount_, secondCount_;
    int w_ = 0, h_ = 0;
    int x_ = 0, y_ = 0;  // origin, always 0
};

class CDXTransitionCrossFade final : public CDXTransitionType {
public:
    CDXTransitionCrossFade() : CDXTransitionType(4, 4) {}
    bool Draw(IDirect3DTexture9* t1, IDirect3DTexture9* t2, DXStateCache& c, float rate) override;
};

// Blinds: columns (BlindLR), rows (BlindTB) or both (BlindTBLR).
class CDXTransitionBlind : public CDXTransitionType {
public:
    CDXTransitionBlind(bool columns, bool rows)
        : CDXTransitionType(columns && rows ? 192 : 96, 4), columns_(columns), rows_(rows) {}
    bool Draw(IDirect3DTexture9* t1, IDirect3DTexture9* t2, DXStateCache& c, float rate) override;
    int WrittenTriangles() const { return written_; }

private:
    bool columns_, rows_;
    int written_ = 0;
};
class CDXTransitionBlindLR final : public CDXTransitionBlind {
public:
    CDXTransitionBlindLR() : CDXTransitionBlind(true, false) {}
};
class CDXTransitionBlindTB final : public CDXTransitionBlind {
public:
    CDXTransitionBlindTB() : CDXTransitionBlind(false, true) {}
};
class CDXTransitionBlindTBLR final : public CDXTransitionBlind {
public:
    CDXTransitionBlindTBLR() : CDXTransitionBlind(true, true) {}
};

// Soft wipes: a solid part and a 254-pixel fading band moving from one edge.
class CDXTransitionSoftWipe : public CDXTransitionType {
public:
    enum class From { Left, Right, Top, Bottom };
    explicit CDXTransitionSoftWipe(From from) : CDXTransitionType(6, 4), from_(from) {}
    bool Draw(IDirect3DTexture9* t1, IDirect3DTexture9* t2, DXStateCache& c, float rate) override;

private:
    From from_;
};
class CDXTransitionCrossFadeLR final : public CDXTransitionSoftWipe {
public:
    CDXTransitionCrossFadeLR() : CDXTransitionSoftWipe(From::Left) {}
};
class CDXTransitionCrossFadeRL final : public CDXTransitionSoftWipe {
public:
    CDXTransitionCrossFadeRL() : CDXTransitionSoftWipe(From::Right) {}
};
class CDXTransitionCrossFadeTB final : public CDXTransitionSoftWipe {
public:
    CDXTransitionCrossFadeTB() : CDXTransitionSoftWipe(From::Top) {}
};
class CDXTransitionCrossFadeBT final : public CDXTransitionSoftWipe {
public:
    CDXTransitionCrossFadeBT() : CDXTransitionSoftWipe(From::Bottom) {}
};

class CDXTransitionStretchLR final : public CDXTransitionType {
public:
    explicit CDXTransitionStretchLR(bool fromRight) : CDXTransitionType(4, 4), fromRight_(fromRight) {}
    bool Draw(IDirect3DTexture9* t1, IDirect3DTexture9* t2, DXStateCache& c, float rate) override;

private:
    bool fromRight_;
};

class CDXTransitionRotateZ final : public CDXTransitionType {
public:
    CDXTransitionRotateZ(bool turnOut, bool reverse) : CDXTransitionType(4, 4), out_(turnOut), reverse_(reverse) {}
    bool Draw(IDirect3DTexture9* t1, IDirect3DTexture9* t2, DXStateCache& c, float rate) override;

private:
    bool out_, reverse_;
};

class CDXTransitionZoomInCrossFade final : public CDXTransitionType {
public:
    CDXTransitionZoomInCrossFade() : CDXTransitionType(4, 4) {}
    bool Draw(IDirect3DTexture9* t1, IDirect3DTexture9* t2, DXStateCache& c, float rate) override;
};

class CDXTransitionZoomStar final : public CDXTransitionType {
public:
    CDXTransitionZoomStar(bool grow, bool six) : CDXTransitionType(six ? 6 : 12, 4), grow_(grow), six_(six) {}
    bool Draw(IDirect3DTexture9* t1, IDirect3DTexture9* t2, DXStateCache& c, float rate) override;

private:
    bool grow_, six_;
};

class CDXTransitionCrossFadeUneuneY final : public CDXTransitionType {
public:
    CDXTransitionCrossFadeUneuneY(bool scroll, float amplitude)
        : CDXTransitionType(0, 0), scroll_(scroll), amplitude_(amplitude) {}
    bool Init(int width, int height) override;
    bool Draw(IDirect3DTexture9* t1, IDirect3DTexture9* t2, DXStateCache& c, float rate) override;

private:
    bool scroll_;
    float amplitude_;
};

// The effect of a type number (Direct3D column of the type table); null for
// 53, numbers outside 1..60, or when memory runs out.
std::unique_ptr<CDXTransitionType> MakeDXEffect(int type);

}  // namespace viewtrans

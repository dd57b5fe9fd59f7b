#include "sprite/d3d/d3d_view.h"

#include <algorithm>
#include <cstring>

#include "base/usernotice.h"

namespace dravel {

using namespace d3d9;


// --- one Direct3D sprite ---

D3DSprite::~D3DSprite() {
    SafeRelease(surface);
    SafeRelease(pluginObject);
}

bool D3DSprite::UpdateTexture(ISurface* s) {
    // Writers never change a surface that others hold, so new pixels always
    // arrive as a new surface object.
    if (s == surface) return true;
    page = nullptr;
    if (s) s->AddRef();
    SafeRelease(surface);
    surface = s;
    if (!s) {
        ownTexture.Release();
        return true;
    }
    const int w = s->GetWidth(), h = s->GetHeight();
    if (w > 1024 || h > 1024)
        base::ShowErrorMessage(
            "【警告】\n1024x1024サイズをこえるスプライト用テクスチャの作成は禁止されています\n\n(%d x %d)", w, h);
    if (!ownTexture.LoadSurface(s)) {
        base::ShowErrorMessage("Direct3Dスプライトのテクスチャ作成に失敗しました");
        return false;
    }
    return true;
}

bool D3DSprite::Update(Sprite& r, IDirect3DTexture9* whiteTexture) {
    number = r.number;
    if (!UpdateTexture(r.surface)) return false;
    x = r.x, y = r.y, z = r.z;
    width = r.width, height = r.height;
    blendRate = r.blendRate;
    drawMethod = r.drawMethod;
    multiply = r.multiply;
    add = r.add;
    area = r.area;
    show = r.show;
    custom = r.custom;
    transformMode = r.transformMode;
    textureFilter = r.textureFilter;
    if (transformMode == 1) {
        std::memcpy(corners, r.corners, sizeof corners);
        std::memcpy(tex, r.tex, sizeof tex);
    }
    if (!page) pageRect = {};
    if (r.pluginObject != pluginObject) {
        if (r.pluginObject) r.pluginObject->AddRef();
        SafeRelease(pluginObject);
        pluginObject = r.pluginObject;
    }
    white = whiteTexture;
    return true;
}

void D3DSprite::WriteVertices(D3DVertex* out, int32_t ox, int32_t oy) const {
    const D3DTexture* t = RecordInUse();
    const float tw = float(t->TextureWidth()), th = float(t->TextureHeight());
    const uint32_t diffuse = uint32_t(blendRate & 255) << 24 | uint32_t(multiply.r & 255) << 16 |
                             uint32_t(multiply.g & 255) << 8 | uint32_t(multiply.b & 255);
    if (transformMode == 1) {
        static const int order[6] = {0, 1, 2, 2, 1, 3};
        for (int i = 0; i < 6; ++i) {
            const QuadCorner& c = corners[order[i]];
            const TexCoord& tc = tex[order[i]];
            out[i] = {c.x + float(ox) - 0.5f, c.y + float(oy) - 0.5f, c.z, 1.0f / c.q, diffuse,
                      (tc.u + float(pageRect.left)) / tw, (tc.v + float(pageRect.top)) / th};
        }
        return;
    }
    const int32_t L = ox + x, T0 = oy + y;
    int32_t R, B;
    float u0, u1, v0, v1;
    if (area.w > 0 || area.h > 0) {
        R = L + area.w, B = T0 + area.h;
        u0 = float(area.x + pageRect.left) / tw;
        u1 = float(area.x + area.w + pageRect.left) / tw;
        v0 = float(area.y + pageRect.top) / th;
        v1 = float(area.y + area.h + pageRect.top) / th;
    } else {
        R = L + width, B = T0 + height;
        if (page) {
            u0 = float(pageRect.left) / tw, u1 = float(pageRect.right) / tw;
            v0 = float(pageRect.top) / th, v1 = float(pageRect.bottom) / th;
        } else {
            u0 = 0.0f, u1 = float(t->ImageWidth()) / tw;
            v0 = 0.0f, v1 = float(t->ImageHeight()) / th;
        }
    }
    const float l = float(L) - 0.5f, r = float(R) - 0.5f, top = float(T0) - 0.5f, b = float(B) - 0.5f;
    out[0] = {l, top, 0.5f, 1.0f, diffuse, u0, v0};
    out[1] = {r, top, 0.5f, 1.0f, diffuse, u1, v0};
    out[2] = {l, b, 0.5f, 1.0f, diffuse, u0, v1};
    out[3] = out[2];
    out[4] = out[1];
    out[5] = {r, b, 0.5f, 1.0f, diffuse, u1, v1};
}

bool D3DSprite::CanJoin(const D3DSprite& h) const {
    return TextureInUse() == h.TextureInUse() && transformMode == h.transformMode &&
           textureFilter == h.textureFilter && add.r == h.add.r && add.g == h.add.g && add.b == h.add.b &&
           add.a == h.add.a && drawMethod == h.drawMethod && blendRate == h.blendRate && surface && h.surface &&
           surface->HasAMap() == h.surface->HasAMap();
}

bool D3DSpriteBefore(const D3DSprite* a, const D3DSprite* b) {
    // The values copied from the records at this build.
    const D3DSprite& p = *a;
    const D3DSprite& q = *b;
    if (p.z != q.z) return p.z < q.z;
    if (p.width != q.width) return p.width < q.width;
    if (p.height != q.height) return p.height < q.height;
    if (p.y != q.y) return p.y < q.y;
    return p.x < q.x;
}

// --- a set of Direct3D sprites ---

D3DSprite* D3DSpriteSet::Find(int32_t n) const {
    auto it = sprites_.find(n);
    return it == sprites_.end() ? nullptr : it->second.get();
}

void D3DSpriteSet::Clear() {
    ++generation_;
    drawList_.clear();
    sprites_.clear();
    pages_.Clear();
    vertices_.Release();
    SafeRelease(white_);
}

void D3DSpriteSet::MakeWhiteTexture() {
    IDirect3DDevice9* device = GetSharedDevice();
    if (white_ || !device) return;
    if (Failed(device->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &white_))) {
        white_ = nullptr;
        base::ShowErrorMessage("Direct3Dテクスチャの生成に失敗しました\n(%d x %d)", 32, 32);
        return;
    }
    LockedRect lr;
    if (Failed(white_->LockRect(0, &lr, nullptr, 0))) {
        SafeRelease(white_);
        base::ShowErrorMessage("IDirect3DTexture9::LockRect()に失敗しました\n(%d x %d) <- (%d x %d)", 32, 32, 32, 32);
        return;
    }
    for (int y = 0; y < 32; ++y) std::memset(static_cast<uint8_t*>(lr.bits) + intptr_t(y) * lr.pitch, 0xFF, 32 * 4);
    white_->UnlockRect(0);
}

bool D3DSpriteSet::UpdateSprite(int32_t n, Sprite& record) {
    MakeWhiteTexture();
    auto it = sprites_.find(n);
    if (it == sprites_.end()) {
        auto s = std::make_unique<D3DSprite>();
        if (!s->Update(record, white_)) {
            base::ShowErrorMessage("Direct3Dスプライトの作成に失敗しました");
            return false;
        }
        sprites_.emplace(n, std::move(s));
        return true;
    }
    if (!it->second->Update(record, white_)) {
        base::ShowErrorMessage("Direct3Dスプライトの再構築に失敗しました");
        return false;
    }
    return true;
}

void D3DSpriteSet::AssignPages() {
    combine_ = false;
    pages_.Compact();
    // Compaction may have dropped pages: every place is made again here.
    for (D3DSprite* s : drawList_) s->page = nullptr;
    for (auto it = drawList_.rbegin(); it != drawList_.rend(); ++it) {
        D3DSprite& s = **it;
        if (!s.surface) continue;
        PageRect r;
        if (D3DTexture* t = pages_.Place(s.width, s.height, s.surface, &r)) {
            s.page = t;
            s.pageRect = r;
            s.ownTexture.Release();
        } else {
            s.pageRect = {};
            // A sprite that had a page and finds none now needs its own texture back.
            if (!s.ownTexture.Texture()) (void)s.ownTexture.LoadSurface(s.surface);
        }
    }
    pages_.UploadAll();
}

bool D3DSpriteSet::FillVertices() {
    if (drawList_.empty()) return true;
    if (!vertices_.Buffer()) return false;
    void* bits = nullptr;
    if (Failed(vertices_.Buffer()->Lock(0, 0, &bits, D3DLOCK_DISCARD))) {
        base::ShowErrorMessage("IDirect3DVertexBuffer9::Lock()に失敗しました");
        return false;
    }
    auto* v = static_cast<D3DVertex*>(bits);
    int32_t index = 0;
    for (D3DSprite* s : drawList_) {
        if (!s->show || s->blendRate == 0) continue;
        s->firstVertex = index;
        s->WriteVertices(v + index, ox_, oy_);
        index += 6;
    }
    if (Failed(vertices_.Buffer()->Unlock())) {
        base::ShowErrorMessage("IDirect3DVertexBuffer9::Unlock()に失敗しました");
        return false;
    }
    return true;
}

bool D3DSpriteSet::BuildSprites(SpriteSet& set) {
    std::vector<int32_t> numbers;
    set.GetUnsuspendedNumbers(numbers);
    for (auto it = sprites_.begin(); it != sprites_.end();) {
        if (std::binary_search(numbers.begin(), numbers.end(), it->first)) ++it;
        else it = sprites_.erase(it);
    }
    drawList_.clear();  // no stale pointers while sprites are made
    for (int32_t n : numbers) {
        Sprite* record = set.Find(n);
        if (!record || !UpdateSprite(n, *record)) return false;
    }
    for (auto& [n, s] : sprites_) drawList_.push_back(s.get());
    std::sort(drawList_.begin(), drawList_.end(), D3DSpriteBefore);
    if (combine_) AssignPages();
    const int64_t needed = 6 * int64_t(drawList_.size());
    if (needed > vertices_.Capacity() && !vertices_.Create(int32_t(needed))) return false;
    return FillVertices();
}

bool D3DSpriteSet::Build(SpriteSet& set) {
    if (!BuildSprites(set)) return false;
    // An object's build may reach back into the view (ReleaseCombinedTexture
    // drops Direct3D sprites and their references): the walk holds its own
    // reference to every object instead of reading the sprites.
    std::vector<IInterface*> objects;
    for (D3DSprite* s : drawList_)
        if (s->pluginObject) {
            s->pluginObject->AddRef();
            objects.push_back(s->pluginObject);
        }
    const uint64_t generation = generation_;
    bool ok = true;
    for (IInterface* object : objects)
        if (ok && !static_cast<ID3DSpritePlugin*>(object)->Build()) {
            base::ShowErrorMessage("Direct3Dプラグインのビルドに失敗しました");
            ok = false;
        }
    for (IInterface* object : objects) object->Release();
    if (!ok) return false;
    // Sprites dropped meanwhile are made again (with own textures), without
    // building the objects a second time.
    return generation == generation_ || BuildSprites(set);
}

void D3DSpriteSet::DrawBatch(DXStateCache& cache, const D3DSprite* head, int32_t count, const D3DSprite* previous) {
    IDirect3DDevice9* device = GetSharedDevice();
    if (!device || !head->SetStates(cache, previous) || !cache.SetStreamSource(vertices_)) return;
    (void)device->DrawPrimitive(D3DPT_TRIANGLELIST, uint32_t(head->firstVertex), uint32_t(2 * count));
}

bool D3DSpriteSet::Draw() {
    DXStateCache cache;
    const D3DSprite* head = nullptr;
    const D3DSprite* previous = nullptr;
    int32_t count = 0;
    for (D3DSprite* s : drawList_) {
        if (!s->show || s->blendRate == 0) continue;
        if (s->pluginObject) {
            if (head) DrawBatch(cache, head, count, previous);
            head = nullptr;
            previous = nullptr;
            IInterface* object = s->pluginObject;
            object->AddRef();
            const uint64_t generation = generation_;
            const bool drawn = static_cast<ID3DSpritePlugin*>(object)->Draw();
            object->Release();
            if (!drawn) return false;
            // The object gave the combined textures back: the rest of this
            // list is gone, and the next build makes it again.
            if (generation != generation_) return true;
            cache.Reset();  // the object may have changed any state
            continue;
        }
        if (head && s->CanJoin(*head)) {
            ++count;
            continue;
        }
        if (head) {
            DrawBatch(cache, head, count, previous);
            previous = head;
        }
        head = s;
        count = 1;
    }
    if (head) {
        DrawBatch(cache, head, count, previous);
        ResetDrawStates(cache);
    }
    return true;
}

void D3DSpriteSet::OnLostDevice() {
    for (auto& [n, s] : sprites_) {
        s->ownTexture.ReleaseObject();
        s->white = nullptr;  // borrowed from the set, released below
    }
    pages_.ReleaseTextures();
    // The capacity stays so that the reset makes the buffer again at that size.
    const int32_t capacity = vertices_.Capacity();
    vertices_.Release();
    lostCapacity_ = std::max(lostCapacity_, capacity);
    SafeRelease(white_);
}

bool D3DSpriteSet::OnResetDevice() {
    // A build between the loss and the reset made its objects on the lost
    // device: let everything go again, so that all is made on the new one.
    OnLostDevice();
    for (auto& [n, s] : sprites_) {
        if (s->page) continue;
        if (s->surface && !s->ownTexture.LoadSurface(s->surface)) return false;
    }
    pages_.ReuploadAll();
    if (lostCapacity_ > 0) {
        if (!vertices_.Create(lostCapacity_)) return false;
        lostCapacity_ = 0;
    }
    return true;
}

bool D3DSpriteSet::RemovePluginObject(IInterface* object) {
    for (auto& [n, s] : sprites_)
        if (s->pluginObject == object) SafeRelease(s->pluginObject);
    return true;
}

void D3DSpriteSet::ReleaseCombinedTextures() {
    ++generation_;
    pages_.Clear();
    drawList_.clear();
    for (auto it = sprites_.begin(); it != sprites_.end();) {
        if (it->second->page) it = sprites_.erase(it);
        else ++it;
    }
}

bool D3DSpriteSet::HasTexture(int32_t number) const {
    for (const D3DSprite* s : drawList_)
        if (s->number == number) return s->page != nullptr;
    return false;
}

// --- the view ---

CD3DView::CD3DView(ISurfaceFactory* factory, IGraph3* graph, int32_t width, int32_t height)
    : width_(width), height_(height) {
    current_.BindPages(factory, graph);
    previous_.BindPages(factory, graph);
}

CD3DView::~CD3DView() { ReleaseDeviceObjects(); }

void CD3DView::SetTransition(IInterface* transition) {
    SafeRelease(transition_);
    // The transitions component answers this identifier with its Direct3D form.
    transition_ = static_cast<IViewTransitionD3D9*>(transition);
}

bool CD3DView::TransitionRunning() const { return transition_ && transition_->IsRunning(); }

bool CD3DView::Build(int32_t ox, int32_t oy, SpriteSet& current, SpriteSet& previous) {
    built_ = false;
    if (!GetSharedDevice() || !transition_) return true;
    current_.SetOffset(ox, oy);
    if (TransitionRunning()) {
        previous_.SetOffset(ox, oy);
        if (!current_.Build(current) || !previous_.Build(previous)) return false;
    } else {
        if (!current_.Build(current)) return false;
        previous_.Clear();
    }
    built_ = true;
    return true;
}

bool CD3DView::Draw() {
    IDirect3DDevice9* device = GetSharedDevice();
    if (!device) return false;
    if (!transition_) return true;
    (void)device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    if (!built_) return true;
    if (!TransitionRunning()) return current_.Draw();
    // The kept previous view goes to the picture being left, the current
    // sprites to the one brought in.
    if (!transition_->BeginDrawAfter() || !previous_.Draw() || !transition_->EndDrawAfter()) return false;
    if (!transition_->BeginDrawBefore() || !current_.Draw() || !transition_->EndDrawBefore()) return false;
    return transition_->Draw();
}

bool CD3DView::OnLostDevice() {
    built_ = false;
    current_.OnLostDevice();
    previous_.OnLostDevice();
    return transition_ ? transition_->OnLostDevice() : true;
}

bool CD3DView::OnResetDevice() {
    if (!transition_) return false;
    built_ = false;
    if (!current_.OnResetDevice() || !previous_.OnResetDevice()) return false;
    transition_->SetDevice(GetSharedDevice());
    return transition_->OnResetDevice();
}

void CD3DView::ReleaseDeviceObjects() {
    current_.Clear();
    previous_.Clear();
    SafeRelease(transition_);
    built_ = false;
    width_ = height_ = 0;
}

bool CD3DView::BeginTransition(int32_t type, int32_t antialiasLevel) {
    if (!transition_) return false;
    transition_->SetDevice(GetSharedDevice());
    if (!transition_->Create(width_, height_, antialiasLevel)) return false;
    return transition_->Begin(type);
}

bool CD3DView::UpdateTransition(SpriteSet& current, int32_t ox, int32_t oy, SpriteSet& previous, float rate) {
    if (!transition_) return false;
    if (!Build(ox, oy, current, previous)) return false;
    transition_->SetRate(rate);
    return true;
}

bool CD3DView::EndTransition() { return transition_ && transition_->End(); }

bool CD3DView::RemovePluginObject(IInterface* object) {
    current_.RemovePluginObject(object);
    previous_.RemovePluginObject(object);
    return true;
}

}  // namespace dravel

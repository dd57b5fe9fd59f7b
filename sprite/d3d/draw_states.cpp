/*
 * Turns a sprite's draw settings into Direct3D 9 fixed-function state: texture, filter, up to
 * three texture stages and the blend factors. SetStates writes most groups of state only where the
 * sprite differs from the previous one, so its result depends on what the device already holds.
 * ResetDrawStates supplies the baseline, including the clamp addressing and disabled depth test
 * that SetStates leaves alone. Texture binds go straight to the shared device while other states
 * go through the cache. CDXPlugin clears that shared device on loss, and SetStates then returns
 * false.
 */
#include "base/usernotice.h"
#include "sprite/core/helpers.h"
#include "sprite/d3d/d3d_view.h"

namespace dravel {

using namespace d3d9;

namespace {

// The texture is unbound as well as the operations disabled, so a stage no longer in use keeps no
// reference to the texture a previous sprite bound there. Without a device the cache calls still
// run.
void DisableStage(DXStateCache& cache, uint32_t stage) {
    if (IDirect3DDevice9* device = GetSharedDevice()) (void)device->SetTexture(stage, nullptr);
    cache.SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    cache.SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    cache.SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    cache.SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    cache.SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
    cache.SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
}

bool SameColor(const QuadColor& a, const QuadColor& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

}  // namespace

// Returns false, before touching any state, when there is nothing to draw here. prev must be the
// sprite whose states are still in effect, or null to force every group to be set; a stale prev
// makes the comparisons below skip states that are needed.
bool D3DSprite::SetStates(DXStateCache& cache, const D3DSprite* prev) const {
    IDirect3DTexture9* texture = TextureInUse();
    if (!surface || !texture || blendRate <= 0 || !show || custom) return false;
    IDirect3DDevice9* device = GetSharedDevice();
    if (!device) return false;
    const bool amap = HasAMap();

    if (!prev || prev->TextureInUse() != texture) {
        if (Failed(device->SetTexture(0, texture))) {
            base::DebugText("Error:SetTexture テクスチャの設定に失敗しました\n");
            (void)device->SetTexture(0, nullptr);
            return true;
        }
    }
    cache.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    cache.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    cache.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);

    // Linear filtering needs both transformMode 1 and textureFilter 1; every other pair gets point
    // sampling, so both fields take part in the comparison.
    if (!prev || prev->transformMode != transformMode || prev->textureFilter != textureFilter) {
        const uint32_t filter = transformMode == 1 && textureFilter == 1 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
        cache.SetSamplerState(D3DSAMP_MAGFILTER, filter);
        cache.SetSamplerState(D3DSAMP_MINFILTER, filter);
        cache.SetSamplerState(D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        cache.SetSamplerState(D3DSAMP_MAXANISOTROPY, 1);
    }

    const bool extra = blendRate != 255 || amap;  // the multiply and screen methods' extra stage
    // The stage layout depends on all four of these values together, so a change in one rebuilds
    // it. For example, a new add colour can move the method's extra stage from 1 to 2.
    if (!prev || !SameColor(prev->add, add) || prev->drawMethod != drawMethod || prev->blendRate != blendRate ||
        prev->HasAMap() != amap) {
        const uint32_t A = PackColor(add);
        uint32_t next = 1;
        // A nonzero packed colour claims stage 1, which adds it to the output of stage 0.
        if (A != 0) {
            cache.SetRenderState(D3DRS_TEXTUREFACTOR, A);
            (void)device->SetTexture(1, nullptr);
            cache.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
            cache.SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TFACTOR);
            cache.SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
            if (add.a > 0) {
                cache.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_ADD);
                cache.SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
                cache.SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
            }
            next = 2;
        } else {
            cache.SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
        }
        // E is the first free stage: 1 without an add colour, 2 with one. The extra stage must
        // follow the add so that it works on the already tinted colour.
        const uint32_t E = next;
        switch (drawMethod) {
        case 0:
            cache.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            cache.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            cache.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
            break;
        case 1:
            // Additive drawing takes its alpha from texture times diffuse with an alpha map, or
            // from diffuse alone when only blendRate differs from 255. Otherwise alpha is unused,
            // matching the D3DBLEND_ONE source factor chosen further down.
            if (amap) {
                cache.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
                cache.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
                cache.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
            } else if (blendRate != 255) {
                cache.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
                cache.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
            } else {
                cache.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
            }
            break;
        case 2:
        case 3:
            // The blend factors of methods 2 and 3 read colour, not alpha, so transparency has to
            // be worked into the colour by stage E. At full rate without an alpha map that stage
            // is unnecessary.
            if (!extra) break;
            cache.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            cache.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
            cache.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
            if (drawMethod == 2) {
                (void)device->SetTexture(E, white);
                // Computes current * alpha + texture * (1 - alpha). With a texture sample of 1,
                // colour 0.2 at alpha 0.5 becomes 0.6, and alpha 0 gives 1, which leaves the
                // destination unchanged when multiplied.
                cache.SetTextureStageState(E, D3DTSS_COLORARG1, D3DTA_CURRENT);
                cache.SetTextureStageState(E, D3DTSS_COLORARG2, D3DTA_TEXTURE);
                cache.SetTextureStageState(E, D3DTSS_COLOROP, D3DTOP_BLENDCURRENTALPHA);
                cache.SetTextureStageState(E, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
                cache.SetTextureStageState(E, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
            } else {
                (void)device->SetTexture(E, nullptr);
                // Multiplies colour by its own alpha, so alpha 0 gives black, the value that
                // changes nothing in a screen blend.
                cache.SetTextureStageState(E, D3DTSS_COLORARG1, D3DTA_CURRENT | D3DTA_ALPHAREPLICATE);
                cache.SetTextureStageState(E, D3DTSS_COLORARG2, D3DTA_CURRENT);
                cache.SetTextureStageState(E, D3DTSS_COLOROP, D3DTOP_MODULATE);
            }
            next = E + 1;
            break;
        default: break;
        }
        // Clears what an earlier sprite may have left enabled. With an add colour and an extra
        // stage, next is 3 and nothing is disabled; with neither, stages 1 and 2 both are.
        for (uint32_t stage = next; stage <= 2; ++stage) DisableStage(cache, stage);
    }

    // The add colour is not compared here because it affects only the texture stages, not the
    // blend factors.
    if (!prev || prev->drawMethod != drawMethod || prev->blendRate != blendRate || prev->HasAMap() != amap) {
        switch (drawMethod) {
        case 0:
            cache.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
            cache.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            cache.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            break;
        case 1:
            cache.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
            cache.SetRenderState(D3DRS_SRCBLEND, amap || blendRate != 255 ? D3DBLEND_SRCALPHA : D3DBLEND_ONE);
            cache.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
            break;
        case 2:
            cache.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
            // The result is destination * source: 0.5 under a source of 0.4 becomes 0.2.
            cache.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
            cache.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
            cache.SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
            break;
        case 3:
            cache.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
            // The result is source * (1 - destination) + destination: 0.5 over 0.5 gives 0.75, and
            // the sum cannot exceed 1.
            cache.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_INVDESTCOLOR);
            cache.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
            cache.SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
            break;
        default: break;
        }
    }
    return true;
}

// Pass a null prev to the first SetStates after this. A matching prev would skip the blend setup
// and leave blending off.
void ResetDrawStates(DXStateCache& cache) {
    cache.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    cache.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    cache.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    cache.SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
    cache.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    cache.SetRenderState(D3DRS_ZWRITEENABLE, 0);
    cache.SetSamplerState(D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    cache.SetSamplerState(D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    if (IDirect3DDevice9* device = GetSharedDevice()) {
        (void)device->SetTexture(1, nullptr);
        (void)device->SetTexture(2, nullptr);
    }
    for (uint32_t stage = 0; stage <= 2; ++stage) {
        cache.SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        cache.SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        cache.SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        cache.SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        cache.SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
        cache.SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    }
}

}  // namespace dravel

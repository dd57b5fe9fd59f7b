#pragma once
// The axis-aligned blit family: 128 routines that compose one clipped sprite
// rectangle into the target, one per draw method (4 groups) and 5-bit key.
// The renderer picks one per sprite, so no pixel loop tests a mode; the member
// with key bit 0 is the SSE2 form of the one without and gives the same bytes.
#include <cstdint>

#include "include/sprite_rasterizer.h"
#include "include/surface.h"

namespace dravel {

enum BlitKeyBit : unsigned {
    kBlitSIMD = 1,   // four-pixel groups
    kBlitColor = 2,  // multiply and add colour on the source pixel
    kBlitClip = 4,   // weighted by the clipper pixel's alpha
    kBlitBlend = 8,  // weighted by the blend rate
    kBlitAlpha = 16, // weighted by the source alpha
};
inline constexpr unsigned kBlitKeys = 32;
inline constexpr unsigned kBlitMembers = 128;  // member 32 * method + key

// Every member's arguments. Rectangles are already clipped: the caller
// guarantees that each lies inside its surface and that w, h >= 1. The
// clipper, rate and colours are read only by keys that name them.
struct BlitArgs {
    ISurface* target;
    int tx, ty;
    ISurface* source;
    int sx, sy;
    int w, h;
    ISurface* clipper;  // key bit 2: its pixel (cx, cy) lies under target pixel (tx, ty)
    int cx, cy;
    int rate;  // key bit 3: 1..254
    const QuadColor* add;  // key bit 1
    const QuadColor* multiply;
    const BlendTables* tables;
};

using BlitFn = void (*)(const BlitArgs&);

extern const BlitFn kBlit[kBlitMembers];
// "BlitNormalPlain" for member 0, ...; null past the last member.
const char* BlitName(unsigned member);

// Builds the renderer's saturation, multiply and screen tables.
void BuildBlendTables(BlendTables& t);

#define MOORVALE_BLIT_MEMBERS(X) \
    X(0, 0, 0, BlitNormalPlain) X(1, 0, 1, BlitNormalSIMD) X(2, 0, 2, BlitNormalColor) \
    X(3, 0, 3, BlitNormalColorSIMD) X(4, 0, 4, BlitNormalClip) X(5, 0, 5, BlitNormalClipSIMD) \
    X(6, 0, 6, BlitNormalClipColor) X(7, 0, 7, BlitNormalClipColorSIMD) X(8, 0, 8, BlitNormalBlend) \
    X(9, 0, 9, BlitNormalBlendSIMD) X(10, 0, 10, BlitNormalBlendColor) \
    X(11, 0, 11, BlitNormalBlendColorSIMD) X(12, 0, 12, BlitNormalBlendClip) \
    X(13, 0, 13, BlitNormalBlendClipSIMD) X(14, 0, 14, BlitNormalBlendClipColor) \
    X(15, 0, 15, BlitNormalBlendClipColorSIMD) X(16, 0, 16, BlitNormalAlpha) \
    X(17, 0, 17, BlitNormalAlphaSIMD) X(18, 0, 18, BlitNormalAlphaColor) \
    X(19, 0, 19, BlitNormalAlphaColorSIMD) X(20, 0, 20, BlitNormalAlphaClip) \
    X(21, 0, 21, BlitNormalAlphaClipSIMD) X(22, 0, 22, BlitNormalAlphaClipColor) \
    X(23, 0, 23, BlitNormalAlphaClipColorSIMD) X(24, 0, 24, BlitNormalAlphaBlend) \
    X(25, 0, 25, BlitNormalAlphaBlendSIMD) X(26, 0, 26, BlitNormalAlphaBlendColor) \
    X(27, 0, 27, BlitNormalAlphaBlendColorSIMD) X(28, 0, 28, BlitNormalAlphaBlendClip) \
    X(29, 0, 29, BlitNormalAlphaBlendClipSIMD) X(30, 0, 30, BlitNormalAlphaBlendClipColor) \
    X(31, 0, 31, BlitNormalAlphaBlendClipColorSIMD) X(32, 1, 0, BlitAddPlain) X(33, 1, 1, BlitAddSIMD) \
    X(34, 1, 2, BlitAddColor) X(35, 1, 3, BlitAddColorSIMD) X(36, 1, 4, BlitAddClip) \
    X(37, 1, 5, BlitAddClipSIMD) X(38, 1, 6, BlitAddClipColor) X(39, 1, 7, BlitAddClipColorSIMD) \
    X(40, 1, 8, BlitAddBlend) X(41, 1, 9, BlitAddBlendSIMD) X(42, 1, 10, BlitAddBlendColor) \
    X(43, 1, 11, BlitAddBlendColorSIMD) X(44, 1, 12, BlitAddBlendClip) \
    X(45, 1, 13, BlitAddBlendClipSIMD) X(46, 1, 14, BlitAddBlendClipColor) \
    X(47, 1, 15, BlitAddBlendClipColorSIMD) X(48, 1, 16, BlitAddAlpha) X(49, 1, 17, BlitAddAlphaSIMD) \
    X(50, 1, 18, BlitAddAlphaColor) X(51, 1, 19, BlitAddAlphaColorSIMD) X(52, 1, 20, BlitAddAlphaClip) \
    X(53, 1, 21, BlitAddAlphaClipSIMD) X(54, 1, 22, BlitAddAlphaClipColor) \
    X(55, 1, 23, BlitAddAlphaClipColorSIMD) X(56, 1, 24, BlitAddAlphaBlend) \
    X(57, 1, 25, BlitAddAlphaBlendSIMD) X(58, 1, 26, BlitAddAlphaBlendColor) \
    X(59, 1, 27, BlitAddAlphaBlendColorSIMD) X(60, 1, 28, BlitAddAlphaBlendClip) \
    X(61, 1, 29, BlitAddAlphaBlendClipSIMD) X(62, 1, 30, BlitAddAlphaBlendClipColor) \
    X(63, 1, 31, BlitAddAlphaBlendClipColorSIMD) X(64, 2, 0, BlitMultiplyPlain) \
    X(65, 2, 1, BlitMultiplySIMD) X(66, 2, 2, BlitMultiplyColor) X(67, 2, 3, BlitMultiplyColorSIMD) \
    X(68, 2, 4, BlitMultiplyClip) X(69, 2, 5, BlitMultiplyClipSIMD) X(70, 2, 6, BlitMultiplyClipColor) \
    X(71, 2, 7, BlitMultiplyClipColorSIMD) X(72, 2, 8, BlitMultiplyBlend) \
    X(73, 2, 9, BlitMultiplyBlendSIMD) X(74, 2, 10, BlitMultiplyBlendColor) \
    X(75, 2, 11, BlitMultiplyBlendColorSIMD) X(76, 2, 12, BlitMultiplyBlendClip) \
    X(77, 2, 13, BlitMultiplyBlendClipSIMD) X(78, 2, 14, BlitMultiplyBlendClipColor) \
    X(79, 2, 15, BlitMultiplyBlendClipColorSIMD) X(80, 2, 16, BlitMultiplyAlpha) \
    X(81, 2, 17, BlitMultiplyAlphaSIMD) X(82, 2, 18, BlitMultiplyAlphaColor) \
    X(83, 2, 19, BlitMultiplyAlphaColorSIMD) X(84, 2, 20, BlitMultiplyAlphaClip) \
    X(85, 2, 21, BlitMultiplyAlphaClipSIMD) X(86, 2, 22, BlitMultiplyAlphaClipColor) \
    X(87, 2, 23, BlitMultiplyAlphaClipColorSIMD) X(88, 2, 24, BlitMultiplyAlphaBlend) \
    X(89, 2, 25, BlitMultiplyAlphaBlendSIMD) X(90, 2, 26, BlitMultiplyAlphaBlendColor) \
    X(91, 2, 27, BlitMultiplyAlphaBlendColorSIMD) X(92, 2, 28, BlitMultiplyAlphaBlendClip) \
    X(93, 2, 29, BlitMultiplyAlphaBlendClipSIMD) X(94, 2, 30, BlitMultiplyAlphaBlendClipColor) \
    X(95, 2, 31, BlitMultiplyAlphaBlendClipColorSIMD) X(96, 3, 0, BlitScreenPlain) \
    X(97, 3, 1, BlitScreenSIMD) X(98, 3, 2, BlitScreenColor) X(99, 3, 3, BlitScreenColorSIMD) \
    X(100, 3, 4, BlitScreenClip) X(101, 3, 5, BlitScreenClipSIMD) X(102, 3, 6, BlitScreenClipColor) \
    X(103, 3, 7, BlitScreenClipColorSIMD) X(104, 3, 8, BlitScreenBlend) \
    X(105, 3, 9, BlitScreenBlendSIMD) X(106, 3, 10, BlitScreenBlendColor) \
    X(107, 3, 11, BlitScreenBlendColorSIMD) X(108, 3, 12, BlitScreenBlendClip) \
    X(109, 3, 13, BlitScreenBlendClipSIMD) X(110, 3, 14, BlitScreenBlendClipColor) \
    X(111, 3, 15, BlitScreenBlendClipColorSIMD) X(112, 3, 16, BlitScreenAlpha) \
    X(113, 3, 17, BlitScreenAlphaSIMD) X(114, 3, 18, BlitScreenAlphaColor) \
    X(115, 3, 19, BlitScreenAlphaColorSIMD) X(116, 3, 20, BlitScreenAlphaClip) \
    X(117, 3, 21, BlitScreenAlphaClipSIMD) X(118, 3, 22, BlitScreenAlphaClipColor) \
    X(119, 3, 23, BlitScreenAlphaClipColorSIMD) X(120, 3, 24, BlitScreenAlphaBlend) \
    X(121, 3, 25, BlitScreenAlphaBlendSIMD) X(122, 3, 26, BlitScreenAlphaBlendColor) \
    X(123, 3, 27, BlitScreenAlphaBlendColorSIMD) X(124, 3, 28, BlitScreenAlphaBlendClip) \
    X(125, 3, 29, BlitScreenAlphaBlendClipSIMD) X(126, 3, 30, BlitScreenAlphaBlendClipColor) \
    X(127, 3, 31, BlitScreenAlphaBlendClipColorSIMD)

#define MOORVALE_DECLARE_BLIT(index, method, key, name) void name(const BlitArgs& args);
MOORVALE_BLIT_MEMBERS(MOORVALE_DECLARE_BLIT)
#undef MOORVALE_DECLARE_BLIT

}  // namespace dravel

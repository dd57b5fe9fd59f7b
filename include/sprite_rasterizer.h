#pragma once
// The transformed-sprite rasterizers: one family of 128 members, one for each
// value of a 7-bit key, that draw a sprite whose four screen corners are free
// floating-point positions into a 32-bit surface. The software renderer builds
// the key once per sprite and calls the member of that key; the member keeps no
// state, allocates nothing and reports nothing.
#include <cstdint>

#include "include/surface.h"

namespace dravel {

// x, y in destination pixels (y down); q is the perspective divisor. z is
// never read by a member: the caller's key test reads it.
struct QuadCorner {
    float x, y, z, q;
};

// A position in the source in source pixels (u = 2.0 is the left edge of column 2).
struct TexCoord {
    float u, v;
};

// Bounds of every write: left <= x < left + width, top <= y < top + height.
// It must lie inside the destination (the renderer passes the whole surface).
struct ClipRect {
    int32_t left, top, width, height;
};

// Add and multiply colours as the sprite keeps them; a member uses the low
// 8 bits of each integer.
struct QuadColor {
    int32_t r, g, b, a;
};

// The software renderer's lookup tables, built once and only read here.
struct BlendTables {
    uint8_t saturation[512];    // i for i < 256, else 255
    uint8_t multiply[65536];    // [256 i + j] = (2 i j + 1) / 510
    uint8_t screen[65536];      // [256 i + j] = 255 - multiply[256 (255 - i) + (255 - j)]
};

// Bit n of the key switches feature n on.
enum RasterizerKeyBit : unsigned {
    kKeyColor = 1,         // multiply and add colour on every fetched texel
    kKeyBilinear = 2,      // four-texel filter instead of one texel
    kKeySIMD = 4,          // the SSE form
    kKeyEdgeTest = 8,      // every pixel of the box tested against the quad's edges
    kKeyPerspective = 16,  // perspective-correct mapping through each corner's q
    kKeyBlend = 32,        // blended at the blend rate
    kKeyAlpha = 64,        // blended through the texel's own alpha
};
inline constexpr unsigned kRasterizerKeys = 128;

// The arguments of every member. blendRate is read only by keys with
// kKeyBlend, addColor and multiplyColor only by keys with kKeyColor (null
// elsewhere is fine). Nothing is kept after the call; neither surface is
// AddRef'd.
struct QuadArgs {
    ISurface* destination;
    const ClipRect* clip;
    const QuadCorner* corner0;  // where the source's top-left lands
    const TexCoord* tex0;
    const QuadCorner* corner1;  // top-right
    const TexCoord* tex1;
    const QuadCorner* corner2;  // bottom-left
    const TexCoord* tex2;
    const QuadCorner* corner3;  // bottom-right (x and y only)
    int32_t blendRate;
    ISurface* source;
    const QuadColor* addColor;
    const QuadColor* multiplyColor;
    const BlendTables* tables;
};

using DrawQuadFn = void (*)(const QuadArgs&);

// The member of each key, indexed by the key.
extern const DrawQuadFn kDrawQuad[kRasterizerKeys];

// The member's name ("DrawQuadPlain" for key 0, ...); null for a key above 127.
const char* DrawQuadName(unsigned key);

// Whether the processor runs the SSE forms (SSE and SSE2 both reported, as
// MOORVALE_CPU allows): the renderer's SIMD flag, read once when it is made.
bool RasterizerSIMDSupported();

// The members by name.
#define MOORVALE_DRAW_QUAD_MEMBERS(X)                                                                     \
    X(0, DrawQuadPlain) X(1, DrawQuadColor) X(2, DrawQuadBilinear) X(3, DrawQuadBilinearColor)             \
    X(4, DrawQuadSIMD) X(5, DrawQuadSIMDColor) X(6, DrawQuadSIMDBilinear) X(7, DrawQuadSIMDBilinearColor) \
    X(8, DrawQuadEdgeTest) X(9, DrawQuadEdgeTestColor) X(10, DrawQuadEdgeTestBilinear)                     \
    X(11, DrawQuadEdgeTestBilinearColor) X(12, DrawQuadEdgeTestSIMD) X(13, DrawQuadEdgeTestSIMDColor)      \
    X(14, DrawQuadEdgeTestSIMDBilinear) X(15, DrawQuadEdgeTestSIMDBilinearColor)                           \
    X(16, DrawQuadPerspective) X(17, DrawQuadPerspectiveColor) X(18, DrawQuadPerspectiveBilinear)          \
    X(19, DrawQuadPerspectiveBilinearColor) X(20, DrawQuadPerspectiveSIMD)                                 \
    X(21, DrawQuadPerspectiveSIMDColor) X(22, DrawQuadPerspectiveSIMDBilinear)                             \
    X(23, DrawQuadPerspectiveSIMDBilinearColor) X(24, DrawQuadPerspectiveEdgeTest)                         \
    X(25, DrawQuadPerspectiveEdgeTestColor) X(26, DrawQuadPerspectiveEdgeTestBilinear)                     \
    X(27, DrawQuadPerspectiveEdgeTestBilinearColor) X(28, DrawQuadPerspectiveEdgeTestSIMD)                 \
    X(29, DrawQuadPerspectiveEdgeTestSIMDColor) X(30, DrawQuadPerspectiveEdgeTestSIMDBilinear)             \
    X(31, DrawQuadPerspectiveEdgeTestSIMDBilinearColor)                                                    \
    X(32, DrawQuadBlend) X(33, DrawQuadBlendColor) X(34, DrawQuadBlendBilinear)                            \
    X(35, DrawQuadBlendBilinearColor) X(36, DrawQuadBlendSIMD) X(37, DrawQuadBlendSIMDColor)               \
    X(38, DrawQuadBlendSIMDBilinear) X(39, DrawQuadBlendSIMDBilinearColor) X(40, DrawQuadBlendEdgeTest)    \
    X(41, DrawQuadBlendEdgeTestColor) X(42, DrawQuadBlendEdgeTestBilinear)                                 \
    X(43, DrawQuadBlendEdgeTestBilinearColor) X(44, DrawQuadBlendEdgeTestSIMD)                             \
    X(45, DrawQuadBlendEdgeTestSIMDColor) X(46, DrawQuadBlendEdgeTestSIMDBilinear)                         \
    X(47, DrawQuadBlendEdgeTestSIMDBilinearColor) X(48, DrawQuadBlendPerspective)                          \
    X(49, DrawQuadBlendPerspectiveColor) X(50, DrawQuadBlendPerspectiveBilinear)                           \
    X(51, DrawQuadBlendPerspectiveBilinearColor) X(52, DrawQuadBlendPerspectiveSIMD)                       \
    X(53, DrawQuadBlendPerspectiveSIMDColor) X(54, DrawQuadBlendPerspectiveSIMDBilinear)                   \
    X(55, DrawQuadBlendPerspectiveSIMDBilinearColor) X(56, DrawQuadBlendPerspectiveEdgeTest)               \
    X(57, DrawQuadBlendPerspectiveEdgeTestColor) X(58, DrawQuadBlendPerspectiveEdgeTestBilinear)           \
    X(59, DrawQuadBlendPerspectiveEdgeTestBilinearColor) X(60, DrawQuadBlendPerspectiveEdgeTestSIMD)       \
    X(61, DrawQuadBlendPerspectiveEdgeTestSIMDColor) X(62, DrawQuadBlendPerspectiveEdgeTestSIMDBilinear)   \
    X(63, DrawQuadBlendPerspectiveEdgeTestSIMDBilinearColor)                                               \
    X(64, DrawQuadAlpha) X(65, DrawQuadAlphaColor) X(66, DrawQuadAlphaBilinear)                            \
    X(67, DrawQuadAlphaBilinearColor) X(68, DrawQuadAlphaSIMD) X(69, DrawQuadAlphaSIMDColor)               \
    X(70, DrawQuadAlphaSIMDBilinear) X(71, DrawQuadAlphaSIMDBilinearColor) X(72, DrawQuadAlphaEdgeTest)    \
    X(73, DrawQuadAlphaEdgeTestColor) X(74, DrawQuadAlphaEdgeTestBilinear)                                 \
    X(75, DrawQuadAlphaEdgeTestBilinearColor) X(76, DrawQuadAlphaEdgeTestSIMD)                             \
    X(77, DrawQuadAlphaEdgeTestSIMDColor) X(78, DrawQuadAlphaEdgeTestSIMDBilinear)                         \
    X(79, DrawQuadAlphaEdgeTestSIMDBilinearColor) X(80, DrawQuadAlphaPerspective)                          \
    X(81, DrawQuadAlphaPerspectiveColor) X(82, DrawQuadAlphaPerspectiveBilinear)                           \
    X(83, DrawQuadAlphaPerspectiveBilinearColor) X(84, DrawQuadAlphaPerspectiveSIMD)                       \
    X(85, DrawQuadAlphaPerspectiveSIMDColor) X(86, DrawQuadAlphaPerspectiveSIMDBilinear)                   \
    X(87, DrawQuadAlphaPerspectiveSIMDBilinearColor) X(88, DrawQuadAlphaPerspectiveEdgeTest)               \
    X(89, DrawQuadAlphaPerspectiveEdgeTestColor) X(90, DrawQuadAlphaPerspectiveEdgeTestBilinear)           \
    X(91, DrawQuadAlphaPerspectiveEdgeTestBilinearColor) X(92, DrawQuadAlphaPerspectiveEdgeTestSIMD)       \
    X(93, DrawQuadAlphaPerspectiveEdgeTestSIMDColor) X(94, DrawQuadAlphaPerspectiveEdgeTestSIMDBilinear)   \
    X(95, DrawQuadAlphaPerspectiveEdgeTestSIMDBilinearColor)                                               \
    X(96, DrawQuadAlphaBlend) X(97, DrawQuadAlphaBlendColor) X(98, DrawQuadAlphaBlendBilinear)             \
    X(99, DrawQuadAlphaBlendBilinearColor) X(100, DrawQuadAlphaBlendSIMD)                                  \
    X(101, DrawQuadAlphaBlendSIMDColor) X(102, DrawQuadAlphaBlendSIMDBilinear)                             \
    X(103, DrawQuadAlphaBlendSIMDBilinearColor) X(104, DrawQuadAlphaBlendEdgeTest)                         \
    X(105, DrawQuadAlphaBlendEdgeTestColor) X(106, DrawQuadAlphaBlendEdgeTestBilinear)                     \
    X(107, DrawQuadAlphaBlendEdgeTestBilinearColor) X(108, DrawQuadAlphaBlendEdgeTestSIMD)                 \
    X(109, DrawQuadAlphaBlendEdgeTestSIMDColor) X(110, DrawQuadAlphaBlendEdgeTestSIMDBilinear)             \
    X(111, DrawQuadAlphaBlendEdgeTestSIMDBilinearColor) X(112, DrawQuadAlphaBlendPerspective)              \
    X(113, DrawQuadAlphaBlendPerspectiveColor) X(114, DrawQuadAlphaBlendPerspectiveBilinear)               \
    X(115, DrawQuadAlphaBlendPerspectiveBilinearColor) X(116, DrawQuadAlphaBlendPerspectiveSIMD)           \
    X(117, DrawQuadAlphaBlendPerspectiveSIMDColor) X(118, DrawQuadAlphaBlendPerspectiveSIMDBilinear)       \
    X(119, DrawQuadAlphaBlendPerspectiveSIMDBilinearColor) X(120, DrawQuadAlphaBlendPerspectiveEdgeTest)   \
    X(121, DrawQuadAlphaBlendPerspectiveEdgeTestColor)                                                     \
    X(122, DrawQuadAlphaBlendPerspectiveEdgeTestBilinear)                                                  \
    X(123, DrawQuadAlphaBlendPerspectiveEdgeTestBilinearColor)                                             \
    X(124, DrawQuadAlphaBlendPerspectiveEdgeTestSIMD)                                                      \
    X(125, DrawQuadAlphaBlendPerspectiveEdgeTestSIMDColor)                                                 \
    X(126, DrawQuadAlphaBlendPerspectiveEdgeTestSIMDBilinear)                                              \
    X(127, DrawQuadAlphaBlendPerspectiveEdgeTestSIMDBilinearColor)

#define MOORVALE_DECLARE_DRAW_QUAD(key, name) void name(const QuadArgs& args);
MOORVALE_DRAW_QUAD_MEMBERS(MOORVALE_DECLARE_DRAW_QUAD)
#undef MOORVALE_DECLARE_DRAW_QUAD

}  // namespace dravel

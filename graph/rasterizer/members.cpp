// The members by name, the table indexed by the key, and the member names.
#include "graph/rasterizer/members.h"

#include "common/cpu.h"

namespace dravel {

// The wrapper has its own address, so it never compares equal to the table's pointer for the same
// key.
#define MOORVALE_DEFINE_DRAW_QUAD(key, name) \
    void name(const QuadArgs& args) { quad::DrawQuadMember<key, quad::HardwareReciprocal>(args); }
MOORVALE_DRAW_QUAD_MEMBERS(MOORVALE_DEFINE_DRAW_QUAD)
#undef MOORVALE_DEFINE_DRAW_QUAD

#define MOORVALE_DRAW_QUAD_ENTRY(key, name) &quad::DrawQuadMember<key, quad::HardwareReciprocal>,
const DrawQuadFn kDrawQuad[kRasterizerKeys] = {MOORVALE_DRAW_QUAD_MEMBERS(MOORVALE_DRAW_QUAD_ENTRY)};
#undef MOORVALE_DRAW_QUAD_ENTRY

namespace {
#define MOORVALE_DRAW_QUAD_NAME(key, name) #name,
// The key is dropped here: position in the list is the index, so the list must run in ascending
// key order without gaps.
constexpr const char* kNames[kRasterizerKeys] = {MOORVALE_DRAW_QUAD_MEMBERS(MOORVALE_DRAW_QUAD_NAME)};
#undef MOORVALE_DRAW_QUAD_NAME
}  // namespace

// A negative argument converts to a huge unsigned value and also yields null.
const char* DrawQuadName(unsigned key) { return key < kRasterizerKeys ? kNames[key] : nullptr; }

// The SIMD members mix SSE float arithmetic with SSE2 integer lanes.
bool RasterizerSIMDSupported() { return cpu::IsSSESupported() && cpu::IsSSE2Supported(); }

}  // namespace dravel

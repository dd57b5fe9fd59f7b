#pragma once
// The member template with the processor's reciprocal estimate, instantiated
// for all 128 keys in the group files (members_*.cpp).
#include "include/sprite_rasterizer.h"

namespace dravel::quad {

struct HardwareReciprocal;
template <unsigned Key, class Recip>
void DrawQuadMember(const QuadArgs& args);

}  // namespace dravel::quad

// Explicit instantiations of eight consecutive keys from b.
#define MOORVALE_DRAW_QUAD_INSTANTIATE(k) \
    template void dravel::quad::DrawQuadMember<(k), dravel::quad::HardwareReciprocal>(const dravel::QuadArgs&);
#define MOORVALE_DRAW_QUAD_INSTANTIATE8(b)                                                          \
    MOORVALE_DRAW_QUAD_INSTANTIATE(b) MOORVALE_DRAW_QUAD_INSTANTIATE(b + 1)                         \
    MOORVALE_DRAW_QUAD_INSTANTIATE(b + 2) MOORVALE_DRAW_QUAD_INSTANTIATE(b + 3)                     \
    MOORVALE_DRAW_QUAD_INSTANTIATE(b + 4) MOORVALE_DRAW_QUAD_INSTANTIATE(b + 5)                     \
    MOORVALE_DRAW_QUAD_INSTANTIATE(b + 6) MOORVALE_DRAW_QUAD_INSTANTIATE(b + 7)

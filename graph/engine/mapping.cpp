// Texture wraps, stretches, reductions, rotate-zoom and card turns: not built
// yet. Until they are, each call draws nothing.
#include "graph/engine/cgraph.h"

namespace graph {

void CGraph::CopyTextureWrap(ISurface*, int, int, int, int, ISurface*, int, int, int, int, int, int) {}
void CGraph::CopyTextureWrapAlpha(ISurface*, int, int, int, int, ISurface*, int, int, int, int, int, int, int) {}
void CGraph::CopyStretch(ISurface*, int, int, int, int, ISurface*, float, float, float, float) {}
void CGraph::CopyStretchBlend(ISurface*, int, int, int, int, ISurface*, float, float, float, float, int) {}
void CGraph::CopyStretchBlendAMap(ISurface*, int, int, int, int, ISurface*, float, float, float, float) {}
void CGraph::CopyStretchInterp(ISurface*, float, float, float, float, ISurface*, float, float, float, float) {}
void CGraph::CopyStretchAMap(ISurface*, int, int, int, int, ISurface*, float, float, float, float) {}
void CGraph::CopyStretchAMapInterp(ISurface*, float, float, float, float, ISurface*, float, float, float, float) {}
void CGraph::CopyReduce(ISurface*, int, int, int, int, ISurface*, int, int, int, int) {}
void CGraph::CopyReduceAMap(ISurface*, int, int, int, int, ISurface*, int, int, int, int) {}
void CGraph::CopyRotZoom(ISurface*, int, int, ISurface*, int, int, int, int, float, float) {}
void CGraph::CopyRotZoomUseAMap(ISurface*, int, int, ISurface*, int, int, int, int, float, float) {}
void CGraph::CopyRotateY(ISurface*, int, int, ISurface*, ISurface*, int, int, int, int, float, float) {}
void CGraph::CopyRotateYUseAMap(ISurface*, int, int, ISurface*, ISurface*, int, int, int, int, float, float) {}
void CGraph::CopyRotateYFixL(ISurface*, int, int, ISurface*, ISurface*, int, int, int, int, float, float) {}
void CGraph::CopyRotateYFixR(ISurface*, int, int, ISurface*, ISurface*, int, int, int, int, float, float) {}
void CGraph::CopyRotateYFixLUseAMap(ISurface*, int, int, ISurface*, ISurface*, int, int, int, int, float, float) {}
void CGraph::CopyRotateYFixRUseAMap(ISurface*, int, int, ISurface*, ISurface*, int, int, int, int, float, float) {}
void CGraph::CopyRotateX(ISurface*, int, int, ISurface*, ISurface*, int, int, int, int, float, float) {}
void CGraph::CopyRotateXUseAMap(ISurface*, int, int, ISurface*, ISurface*, int, int, int, int, float, float) {}
void CGraph::CopyRotateXFixU(ISurface*, int, int, ISurface*, ISurface*, int, int, int, int, float, float) {}
void CGraph::CopyRotateXFixD(ISurface*, int, int, ISurface*, ISurface*, int, int, int, int, float, float) {}
void CGraph::CopyRotateXFixUUseAMap(ISurface*, int, int, ISurface*, ISurface*, int, int, int, int, float, float) {}
void CGraph::CopyRotateXFixDUseAMap(ISurface*, int, int, ISurface*, ISurface*, int, int, int, int, float, float) {}
void CGraph::CopyStretchWithAlphaMap(ISurface*, int, int, int, int, ISurface*, float, float, float, float) {}
void CGraph::CopyStretchBilinearWithAlphaMap(ISurface*, float, float, float, float, ISurface*, float, float, float, float) {}

}  // namespace graph

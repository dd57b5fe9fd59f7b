/*
 * Dropping the last reference releases the decoded surface, then deletes the wrapper.
 */
#include "resources/decodecg/cg_surface.h"

namespace decodecg {

int CCGSurface::Release() {
    if (refCount_ == 0) return 0;
    if (--refCount_ > 0) return refCount_;
    if (surface_) surface_->Release();
    delete this;
    return 0;
}

}  // namespace decodecg

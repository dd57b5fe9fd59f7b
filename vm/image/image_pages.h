#pragma once
// The page manager's view of a loaded image: the variable types behind each
// owner index, constructors, destructors and the globals' initial values.
#include "vm/pages/page_program.h"
#include "vm/image/vdbfile.h"

namespace orvanevm {

// Replaces `out` with the image's functions, structs, globals and initial values.
void FillPageProgram(const CVdbFile& image, PageProgram* out);

}  // namespace orvanevm

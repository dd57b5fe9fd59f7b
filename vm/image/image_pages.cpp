#include "vm/image/image_pages.h"

namespace orvanevm {

namespace {
std::vector<PageVariable> Types(const std::vector<VariableInfo>& vars) {
    std::vector<PageVariable> out;
    out.reserve(vars.size());
    for (const auto& v : vars) out.push_back({v.type, v.structType});
    return out;
}
}  // namespace

void FillPageProgram(const CVdbFile& image, PageProgram* out) {
    *out = PageProgram();
    for (const auto& f : image.functions) out->AddFunction(Types(f.vars));
    for (const auto& s : image.structs) out->AddStruct(s.constructor, s.destructor, Types(s.members));
    out->SetGlobals(Types(image.globals));
    for (const auto& v : image.initialValues)
        out->AddInitialValue({v.global, v.type, v.intValue, v.floatValue, v.text});
}

}  // namespace orvanevm

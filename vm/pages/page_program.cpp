/*
 * Fills the program description that pages consult; each Add call answers the new entry's number
 * within its own table.
 */
#include "vm/pages/page_program.h"

namespace orvanevm {

int32_t PageProgram::AddFunction(std::vector<PageVariable> variables) {
    PageOwner o;
    o.kind = kOwnerFunction;
    o.variables = std::move(variables);
    functions_.push_back(std::move(o));
    // Adding a function also moves each struct's owner index up by one, because structs follow
    // functions there.
    return FunctionCount() - 1;
}

int32_t PageProgram::AddStruct(int32_t constructor, int32_t destructor, std::vector<PageVariable> members) {
    PageOwner o;
    o.kind = kOwnerStruct;
    o.constructor = constructor;
    o.destructor = destructor;
    o.variables = std::move(members);
    structs_.push_back(std::move(o));
    return StructCount() - 1;
}

void PageProgram::SetGlobals(std::vector<PageVariable> globals) {
    globals_.kind = kOwnerGlobals;
    globals_.variables = std::move(globals);
}

}  // namespace orvanevm

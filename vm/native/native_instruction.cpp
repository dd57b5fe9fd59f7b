#include "vm/native/native_instruction.h"

#include "vm/image/opcodes.h"
#include "vm/machine/pellam_vm.h"
#include "vm/native/native_call.h"

namespace orvanevm {

namespace {
void OpCallHll(CPellamVM& vm, uint16_t) {
    // Both operands are read before anything else can fail.
    const int32_t library = vm.ReadOperand();
    const int32_t function = vm.ReadOperand();
    ExecuteCallHll(vm, NativeValues(&vm.Pages(), &vm.Image()), library, function);
}
}  // namespace

void InstallNativeCallInstruction() { CPellamVM::SetInstructionHandler(OP_CALLHLL, &OpCallHll); }

}  // namespace orvanevm

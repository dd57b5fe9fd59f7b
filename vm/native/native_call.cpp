#include "vm/native/native_call.h"

#include "vm/pages/page_message.h"

namespace orvanevm {

bool DynaCallRefused(const HLLFunctionInfo& record, bool resultKnown) {
    // The result type is looked at first.
    if (!resultKnown)
        ShowPageError("CCallDLL::DynaCall() Couldn't receive result object type [%d]", record.returnType);
    else
        ShowPageError("CCallDLL::DynaCall() Couldn't receive number of args [%d]", int(record.paramTypes.size()));
    return false;
}

}  // namespace orvanevm

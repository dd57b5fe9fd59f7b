#include "native/native_call.h"

#include "pages/page_message.h"

namespace orvanevm {

bool DynaCall(const NativeArg* args, const HLLFunctionInfo& record, const NativeFunction* entry, NativeRet* result) {
    result->string = nullptr;
    result->i = 0;
    switch (record.returnType) {
        case kTypeVoid: case kTypeInt: case kTypeFloat: case kTypeString:
        case kTypeIntLike: case kTypeBool: case kTypeLongInt:
            break;
        default:
            ShowPageError("CCallDLL::DynaCall() Couldn't receive result object type [%d]", record.returnType);
            return false;
    }
    const int32_t n = int32_t(record.paramTypes.size());
    if (n > kMaxNativeParameters) {
        ShowPageError("CCallDLL::DynaCall() Couldn't receive number of args [%d]", n);
        return false;
    }
    if (!entry || !entry->thunk) return false;
    // The thunk writes the result in place: copying a union that was just
    // written through a narrower member would stall on the store.
    entry->thunk(args, result);
    return true;
}

}  // namespace orvanevm

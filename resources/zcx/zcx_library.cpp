// The script library "ZCXLoader": the tables of the component, by line and column.
#include <iterator>

#include "include/istring.h"
#include "include/ivmvalue.h"
#include "include/zcx.h"
#include "resources/zcx/zcx_loader.h"

namespace zcxloader {
namespace {

// A script struct seen as a row target: members by index, type codes of the script.
class StructRow : public IRowTarget {
public:
    explicit StructRow(IVMStruct3* s) : s_(s) {}
    // An index outside the struct gives -1 in place of a type code.
    int32_t MemberType(int32_t index) override {
        return index >= 0 && index < s_->GetNumof() ? s_->GetMemberType(index) : -1;
    }
    bool SetInt(int32_t index, int32_t value) override { return s_->Set(index, &value); }
    // The member is an IString that the struct already holds, and only its text is replaced; a
    // null member gives false.
    bool SetString(int32_t index, const char* text) override {
        auto* str = static_cast<IString*>(s_->Get(index));
        if (!str) return false;
        str->Set(text);
        return true;
    }

private:
    // Borrowed: the struct has to outlive this adapter.
    IVMStruct3* s_;
};

bool ZCX_Load(IString* name) {
    // State() can be null, so the functions that use it test it first and then answer false or 0.
    ZCXState* st = State();
    return st && name && st->Load(name->Get());
}

// Does nothing, so a table loaded earlier stays readable through the getters.
void ZCX_Release() {}

int ZCX_GetNumofLine() { return State() ? State()->GetNumofLine() : 0; }
int ZCX_GetNumofColumn() { return State() ? State()->GetNumofColumn() : 0; }

bool ZCX_GetDataInt(int line, int column, int* value) {
    return State() && State()->GetDataInt(line, column, value);
}

bool ZCX_GetDataString(int line, int column, IString* value) {
    return State() && State()->GetDataString(line, column, value);
}

bool ZCX_GetDataStruct(int line, IVMStruct3* row) {
    if (!State() || !row) return false;
    // The adapter lives on the stack, so its address must not be kept after GetDataStruct returns.
    StructRow target(row);
    return State()->GetDataStruct(line, &target);
}

// The quoted names go without the ZCX_ prefix of the functions behind them.
const NativeFunction kFunctions[] = {
    MOORVALE_NATIVE_NAMED("Load", ZCX_Load),
    MOORVALE_NATIVE_NAMED("Release", ZCX_Release),
    MOORVALE_NATIVE_NAMED("GetNumofLine", ZCX_GetNumofLine),
    MOORVALE_NATIVE_NAMED("GetNumofColumn", ZCX_GetNumofColumn),
    MOORVALE_NATIVE_NAMED("GetDataInt", ZCX_GetDataInt),
    MOORVALE_NATIVE_NAMED("GetDataString", ZCX_GetDataString),
    MOORVALE_NATIVE_NAMED("GetDataStruct", ZCX_GetDataStruct),
};

}  // namespace
}  // namespace zcxloader

const NativeLibrary kZCXLoaderLibrary{"ZCXLoader", zcxloader::kFunctions, std::size(zcxloader::kFunctions)};

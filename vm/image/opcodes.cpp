#include "vm/image/opcodes.h"

#include <iterator>
#include <string>
#include <unordered_map>

namespace orvanevm {

namespace {
using K = OperandKind;
constexpr OpcodeInfo kTable[] = {
#define MOORVALE_OPCODE(number, ident, name, count, letters, ...) {number, name, count, {__VA_ARGS__}, letters},
#define MOORVALE_NO_OPCODE(number) {number, nullptr, 0, {}, ""},
#include "vm/image/opcode_list.h"
#undef MOORVALE_OPCODE
#undef MOORVALE_NO_OPCODE
};
static_assert(std::size(kTable) == kOpcodeLimit);

// Each row stands at its own number, and states as many operands as it names kinds and letters.
constexpr bool RowsInOrder() {
    for (uint16_t k = 0; k < kOpcodeLimit; ++k)
        if (kTable[k].code != k) return false;
    return true;
}
static_assert(RowsInOrder(), "opcode rows out of order");
}  // namespace

const OpcodeInfo* OpcodeTable() { return kTable; }

const OpcodeInfo* FindOpcode(uint32_t code) {
    if (code >= kOpcodeLimit || !kTable[code].name) return nullptr;
    return &kTable[code];
}

const OpcodeInfo* FindOpcodeByName(std::string_view name) {
    static const auto* byName = [] {
        auto* m = new std::unordered_map<std::string_view, const OpcodeInfo*>;
        for (const auto& op : kTable)
            if (op.name) (*m)[op.name] = &op;
        return m;
    }();
    auto it = byName->find(name);
    return it == byName->end() ? nullptr : it->second;
}

const char* OperandKindName(OperandKind k) {
    switch (k) {
    case K::Value: return "value";
    case K::Float: return "float";
    case K::CodeOffset: return "code offset";
    case K::Function: return "function";
    case K::GlobalSlot: return "global slot";
    case K::Slot: return "slot";
    case K::LocalSlot: return "local slot";
    case K::MemberSlot: return "member slot";
    case K::Number: return "number";
    case K::String: return "string";
    case K::StructType: return "struct";
    case K::Low: return "low bound";
    case K::High: return "high bound";
    case K::HllLibrary: return "library";
    case K::HllFunction: return "library function";
    }
    return "?";
}

}  // namespace orvanevm

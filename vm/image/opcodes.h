#pragma once
// The instruction set: every opcode number with its name and operand kinds.
// The interpreter, the assembler and the disassembler share this one table.
#include <cstdint>
#include <string_view>

namespace orvanevm {

// What an operand word stands for. Every operand is one little-endian 32-bit word.
enum class OperandKind : uint8_t {
    Value,        // v: a signed integer
    Float,        // x: the bit pattern of a 32-bit float
    CodeOffset,   // a: byte offset from the start of the code
    Function,     // f: function number
    GlobalSlot,   // g: slot of the global page
    Slot,         // i, j, k: slot index
    LocalSlot,    // l: slot of the current local page
    MemberSlot,   // m: slot of the current this page
    Number,       // n: message, source file, switch table or system call number
    String,       // s: string constant number
    StructType,   // t: struct number
    Low,          // lo: lower bound
    High,         // hi: upper bound
    HllLibrary,   // library index of a native call
    HllFunction,  // function index within that library
};

struct OpcodeInfo {
    uint16_t code;
    const char* name;      // null for the numbers that are no instruction
    uint8_t operandCount;  // 0 to 3
    OperandKind operands[3];
    const char* operandLetters;  // e.g. "l v a"
};

inline constexpr uint16_t kOpcodeLimit = 0xF2;  // opcodes are 0 .. kOpcodeLimit - 1
inline constexpr int kMaxOperands = 3;

enum Opcode : uint16_t {
#define MOORVALE_OPCODE(number, ident, ...) OP_##ident = number,
#define MOORVALE_NO_OPCODE(number)
#include "vm/image/opcode_list.h"
#undef MOORVALE_OPCODE
#undef MOORVALE_NO_OPCODE
};

// The entry of a defined opcode, or null (undefined numbers and anything from kOpcodeLimit up).
const OpcodeInfo* FindOpcode(uint32_t code);
// By exact, case-sensitive name; null when no instruction has it.
const OpcodeInfo* FindOpcodeByName(std::string_view name);
// All kOpcodeLimit rows, index = opcode; undefined rows have a null name.
const OpcodeInfo* OpcodeTable();
// Bytes an instruction takes: 2 for the opcode, 4 per operand.
inline int InstructionSize(const OpcodeInfo& op) { return 2 + 4 * op.operandCount; }
const char* OperandKindName(OperandKind k);

}  // namespace orvanevm

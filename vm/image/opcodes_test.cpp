#include <gtest/gtest.h>

#include <set>

#include "vm/image/opcodes.h"
#include "tools/vdbasm/vdbasm.h"
#include "tools/vdbdump/vdbdump.h"

using namespace orvanevm;

TEST(Opcodes, TableShape) {
    const OpcodeInfo* t = OpcodeTable();
    int named = 0, byCount[4] = {};
    std::set<std::string> names;
    for (int i = 0; i < kOpcodeLimit; ++i) {
        EXPECT_EQ(t[i].code, i);
        if (!t[i].name) continue;
        ++named;
        ++byCount[t[i].operandCount];
        EXPECT_TRUE(names.insert(t[i].name).second) << t[i].name;
        EXPECT_EQ(FindOpcodeByName(t[i].name), &t[i]);
        EXPECT_EQ(FindOpcode(i), &t[i]);
    }
    EXPECT_EQ(named, 237);
    EXPECT_EQ(byCount[0], 152);
    EXPECT_EQ(byCount[1], 39);
    EXPECT_EQ(byCount[2], 33);
    EXPECT_EQ(byCount[3], 13);
    for (uint32_t undefined : {0x47u, 0x4Au, 0x4Bu, 0x4Cu, 0x50u, 0xF2u, 0xFFFFu}) EXPECT_EQ(FindOpcode(undefined), nullptr);
    EXPECT_EQ(FindOpcodeByName("push"), nullptr);

    const OpcodeInfo* hll = FindOpcodeByName("CALLHLL");
    ASSERT_TRUE(hll);
    EXPECT_EQ(hll->code, OP_CALLHLL);
    EXPECT_EQ(hll->operands[0], OperandKind::HllLibrary);
    const OpcodeInfo* lt = FindOpcode(OP_SH_IF_LOCAL_LT);
    EXPECT_EQ(lt->operandCount, 3);
    EXPECT_EQ(InstructionSize(*lt), 14);
    EXPECT_EQ(lt->operands[2], OperandKind::CodeOffset);
    EXPECT_EQ(FindOpcode(OP_F_PUSH)->operands[0], OperandKind::Float);
    EXPECT_EQ(FindOpcode(OP_SH_LOCAL_OUTSIDE)->operands[2], OperandKind::High);
    EXPECT_STREQ(FindOpcode(OP_CALLMESSAGE)->name, "CallMessage");
    EXPECT_STREQ(FindOpcode(0xF1)->name, "A_SORT_MEM");
}

// Every instruction assembles by name and disassembles to the same name and operands.
TEST(Opcodes, EveryInstructionAssemblesAndDisassembles) {
    std::string src = "VERS 6\nCODE {\n";
    std::string expect;
    int32_t at = 0;
    const OpcodeInfo* t = OpcodeTable();
    for (int i = 0; i < kOpcodeLimit; ++i) {
        if (!t[i].name) continue;
        src += "  ";
        src += t[i].name;
        char line[128];
        std::snprintf(line, sizeof line, "    %08X  %s", at, t[i].name);
        expect += line;
        for (int k = 0; k < t[i].operandCount; ++k) {
            int v = i * 3 + k;
            src += " " + std::to_string(v);
            if (t[i].operands[k] == OperandKind::Float) expect += " " + std::to_string(v);
            else if (t[i].operands[k] == OperandKind::CodeOffset) {
                std::snprintf(line, sizeof line, " 0x%X", v);
                expect += line;
            } else expect += " " + std::to_string(v);
        }
        src += "\n";
        expect += "\n";
        at += InstructionSize(t[i]);
    }
    src += "}\n";
    std::vector<uint8_t> payload;
    std::string error;
    ASSERT_TRUE(AssembleVdbPayload(src, &payload, &error)) << error;
    ASSERT_GT(payload.size(), 20u);
    std::string listing;
    Disassemble(payload.data() + 16, payload.size() - 16, &listing);
    EXPECT_EQ(listing, expect);
}

/*
 * Finds, for each byte of the loaded code, the route the dispatcher takes when its instruction
 * pointer stands there. BuildRoutes first gives a byte its plain opcode route, then asks Matcher
 * for a fused form and lets that replace it. Matcher tries longer runs before shorter ones with
 * the same beginning, and proves at load time what the dispatcher later takes for granted: the run
 * lies inside the code, and so does its jump target. Form numbers are computed as a family's first
 * route plus an index, so the index functions here must keep the order of the list in the header.
 */
#include "vm/machine/fused_forms.h"

#include <cstring>
#include <iterator>

#include "vm/image/opcodes.h"

namespace orvanevm {

namespace {

// Generated from the same list as the route enum, so entry 0 belongs to route kFusedBefore + 1
// (ASSIGN_LOCAL_ADD, 30 bytes).
constexpr int kBytes[] = {
#define MOORVALE_FUSED_BYTES(name, bytes) bytes,
    MOORVALE_FUSED_FORMS(MOORVALE_FUSED_BYTES)
#undef MOORVALE_FUSED_BYTES
};
static_assert(std::size(kBytes) == kRouteCount - kFusedBefore - 1);

// The comparisons in the order of the forms (LT GT LTE GTE NE EQ).
int CompareIndex(uint16_t op) {
    switch (op) {
        case OP_LT: return 0;
        case OP_GT: return 1;
        case OP_LTE: return 2;
        case OP_GTE: return 3;
        case OP_NE: return 4;
        case OP_EQ: return 5;
        default: return -1;
    }
}

// The integer operations in the order of the forms.
int BinaryIndex(uint32_t op) {
    // The position is added to a family's _ADD route: OP_MUL is at 2, so kFused_LOCAL_ADD + 2 is
    // kFused_LOCAL_MUL.
    static const uint16_t kOps[] = {OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD, OP_AND, OP_OR, OP_XOR, OP_LSHIFT, OP_RSHIFT};
    for (int k = 0; k < 10; ++k)
        if (kOps[k] == op) return k;
    return -1;
}

class Matcher {
public:
    Matcher(const uint8_t* code, size_t length) : code_(code), length_(length) {}

    // The form starting at x, or 0.
    uint16_t At(size_t x) const { return Fused(x); }

private:
    // The opcode at x, or 0xFFFF when the two bytes are not both inside the code.
    uint32_t Op(size_t x) const { return x + 2 <= length_ ? uint32_t(code_[x] | code_[x + 1] << 8) : 0xFFFFu; }
    // Copied with memcpy because operands follow two-byte opcodes and need not be aligned. There
    // is no bounds check, so callers test Fits first.
    int32_t Word(size_t x) const {
        int32_t v;
        std::memcpy(&v, code_ + x, 4);
        return v;
    }
    bool Fits(size_t x, int bytes) const { return x + size_t(bytes) <= length_; }
    // The unsigned cast turns a negative target into a huge one, so one comparison rejects both
    // ends. The fused jumps set ip from this operand without testing it again.
    bool Target(size_t x) const { return static_cast<uint32_t>(Word(x)) < length_; }
    // PUSH_LOCAL_PAGE, PUSH k, REF, PUSH v, comparison, jump at x: its LOCAL_ form, or 0.
    uint16_t LocalCompareJump(size_t x) const {
        if (Op(x) != OP_PUSH_LOCAL_PAGE || Op(x + 2) != OP_PUSH || Op(x + 8) != OP_REF || !Fits(x, 24) ||
            Op(x + 10) != OP_PUSH)
            return 0;
        const int c = CompareIndex(uint16_t(Op(x + 16)));
        const uint32_t j = Op(x + 18);
        // With GTE and JUMP_IF_NONZERO the offset is 3 + 6 = 9, which is LOCAL_GTE_JNZ.
        if (c >= 0 && (j == OP_JUMP_IF_ZERO || j == OP_JUMP_IF_NONZERO) && Target(x + 20))
            return uint16_t(kFused_LOCAL_LT_JZ + c + (j == OP_JUMP_IF_NONZERO ? 6 : 0));
        return 0;
    }
    uint16_t Fused(size_t x) const {
        const uint32_t first = Op(x);
        // PUSH and SH_PUSH_LOCAL take six bytes each (opcode and one operand), the others here
        // two, which puts the operation at x + 20 and the store at x + 22.
        if (first == OP_PUSH_LOCAL_PAGE && Op(x + 2) == OP_PUSH && Op(x + 8) == OP_SH_PUSH_LOCAL && Fits(x, 26) &&
            Op(x + 14) == OP_PUSH && Op(x + 24) == OP_POP) {
            const int b = BinaryIndex(Op(x + 20));
            const uint32_t store = Op(x + 22);
            if (b >= 0 && store == OP_ASSIGN) return uint16_t(kFused_ASSIGN_SH_ADD + b);
            if (b >= 0 && store == OP_PLUSA) return uint16_t(kFused_PLUSA_SH_ADD + b);
            if (b >= 0 && store == OP_MINUSA) return uint16_t(kFused_MINUSA_SH_ADD + b);
        }
        // Fits comes before Target, which reads the four bytes at x + 16.
        if (first == OP_SH_LOCAL_INC && Fits(x, 20) && Target(x + 16)) {
            switch (Op(x + 6)) {
                case OP_SH_IF_LOCAL_LT: return kFused_INC_SH_LT;
                case OP_SH_IF_LOCAL_GTE: return kFused_INC_SH_GTE;
                case OP_SH_IF_LOCAL_GT: return kFused_INC_SH_GT;
                case OP_SH_IF_LOCAL_NE: return kFused_INC_SH_NE;
                default: break;
            }
        }
        if (first == OP_PUSH_LOCAL_PAGE || first == OP_PUSH_GLOBAL_PAGE) {
            const bool local = first == OP_PUSH_LOCAL_PAGE;
            if (Op(x + 2) != OP_PUSH) return 0;
            const uint32_t third = Op(x + 8);
            // Which function is called is not looked at here; the dispatcher checks at run time
            // that its site takes two words and gives an int, and otherwise falls back.
            if (local && third == OP_PUSH_LOCAL_PAGE && Fits(x, 38) && Op(x + 10) == OP_PUSH && Op(x + 16) == OP_REF &&
                Op(x + 18) == OP_PUSH && Op(x + 24) == OP_CALLHLL && Op(x + 34) == OP_ASSIGN && Op(x + 36) == OP_POP)
                return kFused_ASSIGN_LOCAL_HLL;
            if (local && third == OP_PUSH_LOCAL_PAGE && Fits(x, 30) && Op(x + 10) == OP_PUSH && Op(x + 16) == OP_REF &&
                Op(x + 18) == OP_PUSH && Op(x + 28) == OP_POP) {
                const int b = BinaryIndex(Op(x + 24));
                const uint32_t store = Op(x + 26);
                if (b >= 0 && store == OP_ASSIGN) return uint16_t(kFused_ASSIGN_LOCAL_ADD + b);
                if (b >= 0 && store == OP_PLUSA) return uint16_t(kFused_PLUSA_LOCAL_ADD + b);
                if (b >= 0 && store == OP_MINUSA) return uint16_t(kFused_MINUSA_LOCAL_ADD + b);
            }
            // The increment takes 10 bytes and the comparison jump 24. Both families share one
            // order, so the offset within LOCAL_ carries over to INC_LOCAL_.
            if (local && third == OP_INC && Fits(x, 34)) {
                const uint16_t next = LocalCompareJump(x + 10);
                if (next) return uint16_t(kFused_INC_LOCAL_LT_JZ + (next - kFused_LOCAL_LT_JZ));
            }
            if (local) {
                if (const uint16_t f = LocalCompareJump(x)) return f;
            }
            if (local && third == OP_REF && Fits(x, 18) && Op(x + 10) == OP_PUSH) {
                const int b = BinaryIndex(Op(x + 16));
                // A call form is made only where its return entry lies inside the code,
                // so that the dispatcher's call path need not check it.
                if (b >= 0 && Fits(x, 25) && Op(x + 18) == OP_CALLFUNC) return uint16_t(kFused_CALL_LOCAL_ADD + b);
                if (b >= 0) return uint16_t(kFused_LOCAL_ADD + b);
            }
            // 17 for a 16-byte form, for the same return entry.
            if (local && third == OP_REF && Fits(x, 17) && Op(x + 10) == OP_CALLFUNC) return kFused_LOCAL_REF_CALL;
            if (local && third == OP_REF && Fits(x, 12) && Op(x + 10) == OP_RETURN) return kFused_LOCAL_REF_RETURN;
            if (Fits(x, 10)) {
                if (third == OP_REF) return local ? kFused_LOCAL_REF : kFused_GLOBAL_REF;
                if (local && third == OP_INC) return kFused_LOCAL_INC;
                if (local && third == OP_DEC) return kFused_LOCAL_DEC;
            }
            // The page push and PUSH alone still fuse when what follows matched nothing longer, as
            // with a global INC, which has no form of its own.
            if (Fits(x, 8)) return local ? kFused_LOCAL_PAIR : kFused_GLOBAL_PAIR;
            return 0;
        }
        if (first == OP_PUSH) {
            const uint32_t second = Op(x + 6);
            // Also catches the 0xFFFF that Op gives past the end of the code.
            if (second > 0xFF) return 0;
            const int c = CompareIndex(uint16_t(second));
            if (c >= 0) {
                const uint32_t j = Op(x + 8);
                if (Fits(x, 14) && (j == OP_JUMP_IF_ZERO || j == OP_JUMP_IF_NONZERO) && Target(x + 10))
                    return uint16_t(kFused_CONST_LT_JZ + c + (j == OP_JUMP_IF_NONZERO ? 6 : 0));
                return 0;
            }
            const int b = BinaryIndex(second);
            if (b >= 0 && Fits(x, 8)) return uint16_t(kFused_CONST_ADD + b);
            return 0;
        }
        // The operands are already on the stack, so only the operation and the RETURN are matched.
        if (first <= 0xFF && Op(x + 2) == OP_RETURN && Fits(x, 4)) {
            const int b = BinaryIndex(first);
            if (b >= 0) return uint16_t(kFused_RETURN_ADD + b);
        }
        if ((first == OP_ASSIGN || first == OP_PLUSA || first == OP_MINUSA) && Op(x + 2) == OP_POP && Fits(x, 4))
            return first == OP_ASSIGN ? kFused_ASSIGN_POP : first == OP_PLUSA ? kFused_PLUSA_POP : kFused_MINUSA_POP;
        return 0;
    }

    const uint8_t* code_;
    size_t length_;
};

}  // namespace

// Both bounds are exclusive, so kRouteUndefined and kRouteWatch (equal to kRouteCount) give 0 and
// never index the table.
int FusedFormBytes(uint16_t route) { return route > kFusedBefore && route < kRouteCount ? kBytes[route - kFusedBefore - 1] : 0; }

std::vector<uint16_t> BuildRoutes(const uint8_t* code, size_t length, size_t total) {
    std::vector<uint16_t> routes(total, kRouteUndefined);
    const Matcher m(code, length);
    // Each offset is tried, not just instruction starts, because a jump may land on any of them.
    // The last byte cannot hold a whole opcode and keeps kRouteUndefined.
    for (size_t x = 0; x + 1 < total; ++x) {
        const uint32_t op = uint32_t(code[x] | code[x + 1] << 8);
        routes[x] = op > 0xFF ? kRouteUndefined : uint16_t(op);
        // Bytes of the tail get plain routes only.
        if (x < length) {
            if (uint16_t f = m.At(x)) routes[x] = f;
        }
    }
    return routes;
}

}  // namespace orvanevm

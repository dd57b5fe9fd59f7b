#pragma once
// Fused forms: runs of instructions that compiled code repeats, each done by
// the dispatcher in one step. They are found once, when the code is loaded,
// and kept in a side table with one route per code byte: the opcode at that
// byte, the undefined-instruction route, or a fused form starting there.
// Every byte has its own route, so a jump into the middle of a run lands on
// the plain instruction (or another run) at that byte, and a form whose
// run-time check fails goes on as the plain instruction at its first byte.
// The one-instruction step never looks at the table.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvanevm {

// The ten integer operations of a family of forms, in the order the routes number them.
#define MOORVALE_FUSED_BINARIES(X, prefix, bytes)                                                  \
    X(prefix##_ADD, bytes) X(prefix##_SUB, bytes) X(prefix##_MUL, bytes) X(prefix##_DIV, bytes)    \
    X(prefix##_MOD, bytes) X(prefix##_AND, bytes) X(prefix##_OR, bytes) X(prefix##_XOR, bytes)     \
    X(prefix##_LSHIFT, bytes) X(prefix##_RSHIFT, bytes)
// The twelve comparison jumps (LT GT LTE GTE NE EQ, then JUMP_IF_ZERO before JUMP_IF_NONZERO).
#define MOORVALE_FUSED_COMPARES(X, prefix, bytes)                                                  \
    X(prefix##_LT_JZ, bytes) X(prefix##_GT_JZ, bytes) X(prefix##_LTE_JZ, bytes)                     \
    X(prefix##_GTE_JZ, bytes) X(prefix##_NE_JZ, bytes) X(prefix##_EQ_JZ, bytes)                     \
    X(prefix##_LT_JNZ, bytes) X(prefix##_GT_JNZ, bytes) X(prefix##_LTE_JNZ, bytes)                  \
    X(prefix##_GTE_JNZ, bytes) X(prefix##_NE_JNZ, bytes) X(prefix##_EQ_JNZ, bytes)

// MOORVALE_FUSED(NAME, bytes): the forms, in the order the routes number them.
#define MOORVALE_FUSED_FORMS(X)                                                                        \
    /* PUSH_LOCAL_PAGE, PUSH k, PUSH_LOCAL_PAGE, PUSH j, REF, PUSH v, integer operation,             \
       ASSIGN / PLUSA / MINUSA, POP: a local slot set from another and a constant */                   \
    MOORVALE_FUSED_BINARIES(X, ASSIGN_LOCAL, 30) MOORVALE_FUSED_BINARIES(X, PLUSA_LOCAL, 30)          \
    MOORVALE_FUSED_BINARIES(X, MINUSA_LOCAL, 30)                                                      \
    /* the same with CALLHLL of a two-word function giving an int in place of the operation */       \
    X(ASSIGN_LOCAL_HLL, 38)                                                                           \
    /* the same with SH_PUSH_LOCAL j in place of PUSH_LOCAL_PAGE, PUSH j, REF */                     \
    MOORVALE_FUSED_BINARIES(X, ASSIGN_SH, 26) MOORVALE_FUSED_BINARIES(X, PLUSA_SH, 26)                \
    MOORVALE_FUSED_BINARIES(X, MINUSA_SH, 26)                                                         \
    /* SH_LOCAL_INC l, then SH_IF_LOCAL_LT / GTE / GT / NE */                                          \
    X(INC_SH_LT, 20) X(INC_SH_GTE, 20) X(INC_SH_GT, 20) X(INC_SH_NE, 20)                              \
    /* PUSH_LOCAL_PAGE, PUSH k, INC, then the local comparison jump below */                         \
    MOORVALE_FUSED_COMPARES(X, INC_LOCAL, 34)                                                         \
    /* PUSH_LOCAL_PAGE, PUSH k, REF, PUSH v, comparison, JUMP_IF_ZERO / JUMP_IF_NONZERO a */          \
    X(LOCAL_LT_JZ, 24) X(LOCAL_GT_JZ, 24) X(LOCAL_LTE_JZ, 24) X(LOCAL_GTE_JZ, 24) X(LOCAL_NE_JZ, 24) \
    X(LOCAL_EQ_JZ, 24) X(LOCAL_LT_JNZ, 24) X(LOCAL_GT_JNZ, 24) X(LOCAL_LTE_JNZ, 24)                  \
    X(LOCAL_GTE_JNZ, 24) X(LOCAL_NE_JNZ, 24) X(LOCAL_EQ_JNZ, 24)                                     \
    /* PUSH v, comparison, JUMP_IF_ZERO / JUMP_IF_NONZERO a */                                        \
    X(CONST_LT_JZ, 14) X(CONST_GT_JZ, 14) X(CONST_LTE_JZ, 14) X(CONST_GTE_JZ, 14) X(CONST_NE_JZ, 14) \
    X(CONST_EQ_JZ, 14) X(CONST_LT_JNZ, 14) X(CONST_GT_JNZ, 14) X(CONST_LTE_JNZ, 14)                  \
    X(CONST_GTE_JNZ, 14) X(CONST_NE_JNZ, 14) X(CONST_EQ_JNZ, 14)                                     \
    /* PUSH_LOCAL_PAGE, PUSH k, REF, PUSH v, integer operation, CALLFUNC f: a call's last argument */ \
    MOORVALE_FUSED_BINARIES(X, CALL_LOCAL, 24)                                                        \
    /* integer operation, RETURN */                                                                   \
    MOORVALE_FUSED_BINARIES(X, RETURN, 4)                                                             \
    /* PUSH_LOCAL_PAGE, PUSH k, REF, then CALLFUNC f or RETURN */                                     \
    X(LOCAL_REF_CALL, 16) X(LOCAL_REF_RETURN, 12)                                                     \
    /* PUSH_LOCAL_PAGE, PUSH k, REF, PUSH v, integer operation */                                    \
    X(LOCAL_ADD, 18) X(LOCAL_SUB, 18) X(LOCAL_MUL, 18) X(LOCAL_DIV, 18) X(LOCAL_MOD, 18)             \
    X(LOCAL_AND, 18) X(LOCAL_OR, 18) X(LOCAL_XOR, 18) X(LOCAL_LSHIFT, 18) X(LOCAL_RSHIFT, 18)        \
    /* PUSH_LOCAL_PAGE / PUSH_GLOBAL_PAGE, PUSH k, REF / INC / DEC */                                \
    X(LOCAL_REF, 10) X(GLOBAL_REF, 10) X(LOCAL_INC, 10) X(LOCAL_DEC, 10)                             \
    /* PUSH_LOCAL_PAGE / PUSH_GLOBAL_PAGE, PUSH k */                                                  \
    X(LOCAL_PAIR, 8) X(GLOBAL_PAIR, 8)                                                                \
    /* PUSH v, integer operation */                                                                   \
    X(CONST_ADD, 8) X(CONST_SUB, 8) X(CONST_MUL, 8) X(CONST_DIV, 8) X(CONST_MOD, 8) X(CONST_AND, 8)  \
    X(CONST_OR, 8) X(CONST_XOR, 8) X(CONST_LSHIFT, 8) X(CONST_RSHIFT, 8)                             \
    /* ASSIGN / PLUSA / MINUSA, POP */                                                                \
    X(ASSIGN_POP, 4) X(PLUSA_POP, 4) X(MINUSA_POP, 4)

inline constexpr uint16_t kRouteUndefined = 256;  // an opcode above 0xFF
enum FusedRoute : uint16_t {
    kFusedBefore = kRouteUndefined,
#define MOORVALE_FUSED_ENUM(name, bytes) kFused_##name,
    MOORVALE_FUSED_FORMS(MOORVALE_FUSED_ENUM)
#undef MOORVALE_FUSED_ENUM
    kRouteCount
};
// The trace watch's stop before a watched instruction: only in the routes the
// step loop's fast run uses (see CPellamVM), never in the image's own.
inline constexpr uint16_t kRouteWatch = kRouteCount;

// Bytes the run of a route takes (0 for the plain routes).
int FusedFormBytes(uint16_t route);

// One route per byte of `code` (total bytes, the first `length` of them the
// image's code, the rest its undefined tail). A form is made only where its
// whole run lies inside the code and its jump target, if any, too.
std::vector<uint16_t> BuildRoutes(const uint8_t* code, size_t length, size_t total);

}  // namespace orvanevm

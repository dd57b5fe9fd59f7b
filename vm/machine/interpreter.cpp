// The instruction dispatcher: a threaded loop over a table of the 242
// opcode numbers. The instruction pointer and the stack top live in locals
// and are written back (SYNC) before anything that can report an error,
// call out or run script code, and read again (RELOAD) afterwards.
#include <cassert>
#include <cstring>
#include <iterator>

#include "vm/machine/fused_forms.h"
#include "vm/machine/pellam_vm.h"
#include "vm/machine/vm_arith.h"

namespace orvanevm {

namespace {

InstructionHandler g_handlers[kOpcodeLimit] = {};

}  // namespace

void CPellamVM::SetInstructionHandler(uint16_t opcode, InstructionHandler handler) {
    if (opcode < kOpcodeLimit) g_handlers[opcode] = handler;
}

InstructionHandler CPellamVM::GetInstructionHandler(uint16_t opcode) {
    return opcode < kOpcodeLimit ? g_handlers[opcode] : nullptr;
}

void CPellamVM::OpHandler(uint16_t opcode) {
    if (InstructionHandler h = g_handlers[opcode]) {
        h(*this, opcode);
        return;
    }
    const OpcodeInfo* info = FindOpcode(opcode);
    ReportMachineError("未実装の命令です：命令コード【 %s 】", info ? info->name : "?");
}

namespace {
inline void CacheSlots(CMemoryFrame* page, int32_t** slots, uint32_t* count) {
    *slots = page ? page->Slots() : nullptr;
    *count = page ? page->SlotCount() : 0;
}
// Parameters and result all plain words (the native-call instruction's word
// cases), at most the parameter count it accepts.
bool IsPlainNativeCall(const HLLFunctionInfo& record) {
    const int32_t r = record.returnType;
    if (!(r == kTypeVoid || r == kTypeInt || r == kTypeFloat || r == kTypeIntLike || r == kTypeBool ||
          r == kTypeLongInt))
        return false;
    if (record.paramTypes.size() > size_t(kMaxNativeParameters)) return false;
    for (int32_t t : record.paramTypes)
        if (!(t == 10 || t == 11 || t == 27 || t == 47 || t == 55)) return false;
    return true;
}
inline int32_t Word(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
}  // namespace

void CPellamVM::BuildPlainNatives() {
    plainNativeLibraries_.clear();
    plainNatives_.clear();
    for (NativeSite& site : nativeSites_) site = NativeSite{};
    for (const HLLLibraryInfo& library : image_.libraries) {
        plainNativeLibraries_.push_back({static_cast<uint32_t>(plainNatives_.size()),
                                         static_cast<uint32_t>(library.functions.size())});
        for (const HLLFunctionInfo& record : library.functions)
            plainNatives_.push_back(IsPlainNativeCall(record) && record.entry && record.entry->thunk
                                        ? PlainNative{record.entry->thunk, static_cast<uint32_t>(record.paramTypes.size()),
                                                      record.returnType}
                                        : PlainNative{});
    }
}

// Dispatches a fast run under a trace watch makes before the step loop pumps.
constexpr int32_t kWatchBudgetDispatches = 1 << 16;

#define LIKELY(x) __builtin_expect(!!(x), 1)
#define UNLIKELY(x) __builtin_expect(!!(x), 0)

template <int kMode>
void CPellamVM::Interpret() {
    // The jump table, expanded from the opcode list: a number whose
    // RUNS_INLINE_ name is defined (as a bare comma) goes to its label here,
    // every other instruction to its out-of-line handler, every other number
    // to the undefined-instruction error. A label left out of the defines is
    // reported unused; a define without its label does not compile.
#define ROUTE_SECOND_(a, b, ...) b
#define ROUTE_SECOND(...) ROUTE_SECOND_(__VA_ARGS__)
#define MOORVALE_OPCODE(number, ident, ...) ROUTE_SECOND(RUNS_INLINE_##ident &&L_##ident, &&L_EXTENSION, ~),
#define MOORVALE_NO_OPCODE(number) &&L_UNDEFINED,
#define RUNS_INLINE_PUSH ,
#define RUNS_INLINE_CALLHLL ,
#define RUNS_INLINE_POP ,
#define RUNS_INLINE_REF ,
#define RUNS_INLINE_REFREF ,
#define RUNS_INLINE_PUSH_GLOBAL_PAGE ,
#define RUNS_INLINE_PUSH_LOCAL_PAGE ,
#define RUNS_INLINE_NEG ,
#define RUNS_INLINE_NOT ,
#define RUNS_INLINE_COMPL ,
#define RUNS_INLINE_ADD ,
#define RUNS_INLINE_SUB ,
#define RUNS_INLINE_MUL ,
#define RUNS_INLINE_DIV ,
#define RUNS_INLINE_MOD ,
#define RUNS_INLINE_AND ,
#define RUNS_INLINE_OR ,
#define RUNS_INLINE_XOR ,
#define RUNS_INLINE_LSHIFT ,
#define RUNS_INLINE_RSHIFT ,
#define RUNS_INLINE_LT ,
#define RUNS_INLINE_GT ,
#define RUNS_INLINE_LTE ,
#define RUNS_INLINE_GTE ,
#define RUNS_INLINE_NE ,
#define RUNS_INLINE_EQ ,
#define RUNS_INLINE_ASSIGN ,
#define RUNS_INLINE_PLUSA ,
#define RUNS_INLINE_MINUSA ,
#define RUNS_INLINE_MULA ,
#define RUNS_INLINE_DIVA ,
#define RUNS_INLINE_MODA ,
#define RUNS_INLINE_ANDA ,
#define RUNS_INLINE_ORA ,
#define RUNS_INLINE_XORA ,
#define RUNS_INLINE_LSHIFTA ,
#define RUNS_INLINE_RSHIFTA ,
#define RUNS_INLINE_F_ASSIGN ,
#define RUNS_INLINE_F_PLUSA ,
#define RUNS_INLINE_F_MINUSA ,
#define RUNS_INLINE_F_MULA ,
#define RUNS_INLINE_F_DIVA ,
#define RUNS_INLINE_DUP2 ,
#define RUNS_INLINE_DUP_UNDER2 ,
#define RUNS_INLINE_CMP ,
#define RUNS_INLINE_JUMP ,
#define RUNS_INLINE_JUMP_IF_ZERO ,
#define RUNS_INLINE_JUMP_IF_NONZERO ,
#define RUNS_INLINE_RETURN ,
#define RUNS_INLINE_CALLFUNC ,
#define RUNS_INLINE_INC ,
#define RUNS_INLINE_DEC ,
#define RUNS_INLINE_FTOI ,
#define RUNS_INLINE_ITOF ,
#define RUNS_INLINE_F_NEG ,
#define RUNS_INLINE_F_ADD ,
#define RUNS_INLINE_F_SUB ,
#define RUNS_INLINE_F_MUL ,
#define RUNS_INLINE_F_DIV ,
#define RUNS_INLINE_F_LT ,
#define RUNS_INLINE_F_GT ,
#define RUNS_INLINE_F_LTE ,
#define RUNS_INLINE_F_GTE ,
#define RUNS_INLINE_F_NE ,
#define RUNS_INLINE_F_EQ ,
#define RUNS_INLINE_F_PUSH ,
#define RUNS_INLINE_CALLMESSAGE ,
#define RUNS_INLINE_PUSH_THIS_PAGE ,
#define RUNS_INLINE_CALLMETHOD ,
#define RUNS_INLINE_SH_PUSH_GLOBAL ,
#define RUNS_INLINE_SH_PUSH_LOCAL ,
#define RUNS_INLINE_CMD_SWITCH ,
#define RUNS_INLINE_CMD_STRSWITCH ,
#define RUNS_INLINE_FUNC_MARK ,
#define RUNS_INLINE_EOF_MARK ,
#define RUNS_INLINE_SWAP ,
#define RUNS_INLINE_CALLFUNC2 ,
#define RUNS_INLINE_DUP2_UNDER ,
#define RUNS_INLINE_R_ASSIGN ,
#define RUNS_INLINE_FT_ASSIGNS ,
#define RUNS_INLINE_CHECK_FREED ,
#define RUNS_INLINE_DUP ,
#define RUNS_INLINE_OVER ,
#define RUNS_INLINE_ENDFUNC_MARK ,
#define RUNS_INLINE_R_EQ ,
#define RUNS_INLINE_R_NE ,
#define RUNS_INLINE_SH_LOCAL_INC ,
#define RUNS_INLINE_SH_LOCAL_DEC ,
#define RUNS_INLINE_SH_LOCAL_SET ,
#define RUNS_INLINE_ITOB ,
#define RUNS_INLINE_ITOLI ,
#define RUNS_INLINE_SH_LOCAL_SUB ,
#define RUNS_INLINE_SH_IF_LOCAL_LT ,
#define RUNS_INLINE_SH_IF_LOCAL_GTE ,
#define RUNS_INLINE_SH_IF_LOCAL_GT ,
#define RUNS_INLINE_SH_IF_LOCAL_NE ,
#define RUNS_INLINE_SH_GLOBAL_SET ,
#define RUNS_INLINE_SH_LOCAL_OUTSIDE ,
    static const void* const kTable[] = {
#include "vm/image/opcode_list.h"
        &&L_UNDEFINED, &&L_UNDEFINED, &&L_UNDEFINED, &&L_UNDEFINED, &&L_UNDEFINED, &&L_UNDEFINED, &&L_UNDEFINED,
        &&L_UNDEFINED, &&L_UNDEFINED, &&L_UNDEFINED, &&L_UNDEFINED, &&L_UNDEFINED, &&L_UNDEFINED, &&L_UNDEFINED,
        // The routes beyond the opcodes: a high byte other than 0, then the fused forms.
        &&L_UNDEFINED,
#define MOORVALE_FUSED_LABEL(name, bytes) &&F_##name,
        MOORVALE_FUSED_FORMS(MOORVALE_FUSED_LABEL)
#undef MOORVALE_FUSED_LABEL
        &&L_WATCH,
    };
    static_assert(kOpcodeLimit == 256 - 14, "the jump table's undefined tail no longer fits the opcode list");
    static_assert(std::size(kTable) == kRouteCount + 1 && kRouteWatch == kRouteCount);
#undef MOORVALE_OPCODE
#undef MOORVALE_NO_OPCODE
#undef ROUTE_SECOND
#undef ROUTE_SECOND_
    if (!executing_ || (kMode == kModeFree && runState_ != kFreeRun)) return;

    const uint8_t* ip = ip_;
    int32_t* sp = sp_;
    int32_t* const base = stack_;
    int32_t* const limit = stack_ + kStackWords;
    // The highest stack tops with room for one, two or four more words, so
    // that a check is one comparison.
    const int32_t* const room1 = limit - 1;
    const int32_t* const room2 = limit - 2;
    const int32_t* const room4 = limit - 4;
    const uint8_t* const code = codeBase_;
    // The route of the byte at ip sits at routeBias + 2 * ip: one address
    // computation from the instruction pointer (unsigned, so it wraps as intended).
    const uint16_t* const routeTable =
        kMode == kModeWatch && !watchRoutes_.empty() ? watchRoutes_.data() : routes_.data();
    const uintptr_t routeBias = reinterpret_cast<uintptr_t>(routeTable) - 2 * reinterpret_cast<uintptr_t>(codeBase_);
    // Under a trace watch: dispatches left before the step loop pumps, and
    // the call depth at or below which every instruction is owed a trace.
    int32_t budget = kWatchBudgetDispatches;
    const int32_t watchEvery = watchEvery_;
    const uint32_t codeLength = static_cast<uint32_t>(codeLength_);
    uint16_t op = 0;
    // Pages are created only inside out-of-line work, after which RELOAD reads the table again.
    CMemoryFrame* const* table = pages_.TableData();
    uint32_t tableSize = static_cast<uint32_t>(pages_.TableSize());
    const PlainCall* const plainCalls = plainCalls_.data();
    const uint32_t plainCount = static_cast<uint32_t>(plainCalls_.size());
    // The slots of the pages that the local and global page numbers name, as
    // the table gives them; read again by RELOAD, since only out-of-line work
    // can create, free or resize pages.
    int32_t callWord = 0;  // the last argument of a fused call, on its way to call_with_word
    // The frames in pendingFrames_, and the room the frame stacks leave for
    // them (read again after out-of-line work; a return only adds room).
    uint32_t pending = 0;
    // The frames' records from pending up to heldTop hold the pages of the
    // frames returned from there, freed lazily: their numbers are out of the
    // table already, but they stay out of the page manager, so that the next
    // call at the same depth takes its page back without either stack
    // moving. The order in which they were returned is the order of their
    // depths, highest first, so that settling them (SettleFrames, or before
    // the manager takes or frees a page) frees them as the returns would have.
    uint32_t heldTop = 0;
    uint32_t frameRoom = FrameRoom();
    int32_t* localSlots = nullptr;
    uint32_t localCount = 0;
    int32_t* globalSlots = nullptr;
    uint32_t globalCount = 0;

#define SYNC()                              \
    do {                                    \
        if (heldTop) {                      \
            SettleFrames(pending, heldTop); \
            frameRoom -= pending;           \
            pending = heldTop = 0;          \
        }                                   \
        ip_ = ip;                           \
        sp_ = sp;                           \
        currentOp_ = op;                    \
    } while (0)
#define RELOAD()                                                         \
    (ip = ip_, sp = sp_, table = pages_.TableData(), tableSize = static_cast<uint32_t>(pages_.TableSize()), \
     CacheSlots(PAGE(localNumber_), &localSlots, &localCount), CacheSlots(PAGE(globalNumber_), &globalSlots, &globalCount))
// The page a call at the depth of `frame` takes back from the frame returned
// from there last: table entry restored, every other field as it left it.
#define TAKE_HELD_PAGE(frame, page, number, c)                                                \
    do {                                                                                      \
        page = frame.heldPage;                                                                \
        number = frame.heldNumber;                                                            \
        assert(static_cast<uint32_t>(number) < tableSize && table[number] == nullptr);        \
        assert(page->kind == kLocalPage && page->refCount == 1 && page->SlotCount() == c.vars); \
        MutableTable(table)[number] = page;                                                   \
    } while (0)
// Frees the held pages from depth d up, before the page manager takes or frees one.
#define SETTLE_HELD_FROM(d)                   \
    do {                                      \
        if (UNLIKELY(heldTop > (d))) {        \
            SettleHeldPages((d), heldTop);    \
            heldTop = (d);                    \
        }                                     \
    } while (0)
#define PAGE(p) (static_cast<uint32_t>(p) < tableSize ? table[static_cast<uint32_t>(p)] : nullptr)
#define OPERAND(v)                  \
    int32_t v;                      \
    std::memcpy(&v, ip, 4);         \
    ip += 4
// The low byte selects the row; a high byte other than 0 is always undefined,
// tested apart so that the jump does not wait on it.
// Free and nested runs take the route of the byte, which may start a fused
// form; the one-instruction step decodes the opcode alone. The route of a
// plain instruction is its opcode, so op is the route: only the fused forms
// (on their way back to the plain instruction) and the undefined-instruction
// error, whose ip is then two bytes past the opcode, read the opcode again.
#define ROUTE_AT(p) (*reinterpret_cast<const uint16_t*>(routeBias + 2 * reinterpret_cast<uintptr_t>(p)))
// Whether the instruction at p must not be done together with the one before.
#define WATCHED(p) (kMode == kModeWatch && ROUTE_AT(p) == kRouteWatch)
#define DISPATCH()                                        \
    do {                                                  \
        if constexpr (kMode == kModeWatch) {              \
            if (UNLIKELY(--budget == 0)) goto watch_budget; \
        }                                                 \
        if constexpr (kMode == kModeStep) {               \
            std::memcpy(&op, ip, 2);                      \
            ip += 2;                                      \
            if (UNLIKELY(op > 0xFF)) goto L_UNDEFINED;    \
            goto* kTable[op];                             \
        } else {                                          \
            op = *reinterpret_cast<const uint16_t*>(routeBias + 2 * reinterpret_cast<uintptr_t>(ip)); \
            ip += 2;                                      \
            goto* kTable[op];                             \
        }                                                 \
    } while (0)
#define NEXT()                                      \
    do {                                            \
        if constexpr (kMode == kModeStep) goto leave; \
        else DISPATCH();                            \
    } while (0)
// After a return: under a trace watch, a depth at or below its every-instruction
// depth hands the run back to the step loop.
#define RETURNED()                                                                  \
    do {                                                                            \
        if constexpr (kMode == kModeWatch) {                                        \
            if (UNLIKELY(localStack_.Count() + static_cast<int32_t>(pending) <= watchEvery)) goto watch_owed; \
        }                                                                           \
        NEXT();                                                                     \
    } while (0)
#define NEED(n) \
    if (UNLIKELY(sp < base + (n))) goto underflow
#define ROOM(n) \
    if (UNLIKELY(limit - sp < (n))) goto overflow
#define FAIL(call) \
    do {           \
        SYNC();    \
        call;      \
        goto checked; \
    } while (0)
#define JUMP_TO(target, name)                                                          \
    do {                                                                               \
        if (UNLIKELY(static_cast<uint32_t>(target) >= codeLength))                     \
            FAIL(ReportMachineError("コードの範囲外へのジャンプです（オフセット %d）：命令コード【 %s 】", \
                                    target, name));                                    \
        ip = code + (target);                                                          \
    } while (0)
#define OUT_OF_LINE(call) \
    do {                  \
        SYNC();           \
        call;             \
        goto checked;     \
    } while (0)

// An assignment's result that the next instruction, a POP, would drop is not
// pushed; the POP is passed over (free and nested runs only).
#define PUSH_UNLESS_POPPED(value)                                                  \
    do {                                                                           \
        if constexpr (kMode != kModeStep) {                                        \
            if (ip[0] == OP_POP && ip[1] == 0 && !WATCHED(ip)) {                   \
                ip += 2;                                                           \
                break;                                                             \
            }                                                                      \
        }                                                                          \
        *sp++ = (value);                                                           \
    } while (0)
// A comparison whose truth value the next instruction tests and pops branches
// at once; the jump's target is checked as the jump would check it.
#define COMPARE(label, expr)                                                       \
    label : {                                                                      \
        NEED(2);                                                                   \
        const int32_t b = sp[-1];                                                  \
        const int32_t a = sp[-2];                                                  \
        const int32_t c = (expr);                                                  \
        if constexpr (kMode != kModeStep) {                                        \
            const uint8_t next = ip[0];                                            \
            if ((next == OP_JUMP_IF_ZERO || next == OP_JUMP_IF_NONZERO) && ip[1] == 0 && !WATCHED(ip)) { \
                int32_t target;                                                    \
                std::memcpy(&target, ip + 2, 4);                                   \
                ip += 6;                                                           \
                sp -= 2;                                                           \
                if ((c != 0) == (next == OP_JUMP_IF_NONZERO))                      \
                    JUMP_TO(target, next == OP_JUMP_IF_ZERO ? "JUMP_IF_ZERO" : "JUMP_IF_NONZERO"); \
                NEXT();                                                            \
            }                                                                      \
        }                                                                          \
        sp[-2] = c;                                                                \
        --sp;                                                                      \
        NEXT();                                                                    \
    }

    // A native call that this run is inside of reads the page registers again.
    pages_.NoteLayoutChange();
    CacheSlots(PAGE(localNumber_), &localSlots, &localCount);
    CacheSlots(PAGE(globalNumber_), &globalSlots, &globalCount);
    if constexpr (kMode == kModeWatch) {
        // The instruction a fast run starts on was traced already: it runs
        // as the plain instruction, whatever its route.
        if (ROUTE_AT(ip) == kRouteWatch) {
            std::memcpy(&op, ip, 2);
            ip += 2;
            if (UNLIKELY(op > 0xFF)) goto L_UNDEFINED;
            goto* kTable[op];
        }
    }
    DISPATCH();

    // ------------------------------------------------------------ stack words
L_PUSH: {
    OPERAND(v);
    ROOM(1);
    *sp++ = v;
    NEXT();
}
L_F_PUSH: {
    OPERAND(v);
    ROOM(1);
    *sp++ = v;
    NEXT();
}
L_POP:
    NEED(1);
    --sp;
    NEXT();
L_DUP:
    NEED(1);
    ROOM(1);
    sp[0] = sp[-1];
    ++sp;
    NEXT();
L_DUP2:
    NEED(2);
    ROOM(2);
    sp[0] = sp[-2];
    sp[1] = sp[-1];
    sp += 2;
    NEXT();
L_SWAP: {
    NEED(2);
    int32_t t = sp[-1];
    sp[-1] = sp[-2];
    sp[-2] = t;
    NEXT();
}
L_OVER:
    NEED(2);
    ROOM(1);
    sp[0] = sp[-2];
    ++sp;
    NEXT();
L_DUP_UNDER2: {  // a b c -> c a b c
    NEED(3);
    ROOM(1);
    int32_t a = sp[-3], b = sp[-2], c = sp[-1];
    sp[-3] = c;
    sp[-2] = a;
    sp[-1] = b;
    sp[0] = c;
    ++sp;
    NEXT();
}
L_DUP2_UNDER: {  // a b c -> b c a b c
    NEED(3);
    ROOM(2);
    int32_t a = sp[-3], b = sp[-2], c = sp[-1];
    sp[-3] = b;
    sp[-2] = c;
    sp[-1] = a;
    sp[0] = b;
    sp[1] = c;
    sp += 2;
    NEXT();
}
// A page push followed by "PUSH k" and REF or INC is a variable read or
// increment; in free and nested runs the three are done at once when the
// outcome cannot differ from doing them one by one (room for both pushes,
// slot in range). Anything else takes the plain path, errors included.
#define PAGE_PUSH(number, slots, count)                                                         \
    do {                                                                                       \
        if constexpr (kMode != kModeStep) {                                                    \
            if (ip[0] == OP_PUSH && ip[1] == 0 && LIKELY(sp <= room2) && !WATCHED(ip) && !WATCHED(ip + 6)) { \
                int32_t k;                                                                     \
                std::memcpy(&k, ip + 2, 4);                                                    \
                const uint8_t third = ip[6];                                                   \
                if ((third == OP_REF || third == OP_INC) && ip[7] == 0) {                      \
                    if (LIKELY(static_cast<uint32_t>(k) < (count))) {                          \
                        int32_t* slot = &(slots)[k];                                           \
                        if (third == OP_REF)                                                   \
                            *sp++ = *slot;                                                     \
                        else                                                                   \
                            *slot = arith::Add(*slot, 1);                                      \
                        ip += 8;                                                               \
                        NEXT();                                                                \
                    }                                                                          \
                }                                                                              \
                sp[0] = (number);                                                              \
                sp[1] = k;                                                                     \
                sp += 2;                                                                       \
                ip += 6;                                                                       \
                NEXT();                                                                        \
            }                                                                                  \
        }                                                                                      \
        ROOM(1);                                                                               \
        *sp++ = (number);                                                                      \
        NEXT();                                                                                \
    } while (0)
L_PUSH_GLOBAL_PAGE:
    PAGE_PUSH(globalNumber_, globalSlots, globalCount);
L_PUSH_LOCAL_PAGE:
    PAGE_PUSH(localNumber_, localSlots, localCount);
L_PUSH_THIS_PAGE:
    ROOM(1);
    *sp++ = thisNumber_;
    NEXT();

    // ------------------------------------------------------------ integers
#define UNARY(label, expr) \
    label : {              \
        NEED(1);           \
        int32_t a = sp[-1]; \
        sp[-1] = (expr);   \
        NEXT();            \
    }
// The ten integer operations, for every family that has a form of each:
// F(arg, name, expression of a and b).
#define INT_BINARY_OPS(F, arg)                                                               \
    F(arg, ADD, arith::Add(a, b)) F(arg, SUB, arith::Sub(a, b)) F(arg, MUL, arith::Mul(a, b))  \
    F(arg, DIV, arith::Div(a, b)) F(arg, MOD, arith::Mod(a, b)) F(arg, AND, a & b)             \
    F(arg, OR, a | b) F(arg, XOR, a ^ b) F(arg, LSHIFT, arith::Shl(a, b))                      \
    F(arg, RSHIFT, arith::Sar(a, b))
#define BINARY(label, expr)  \
    label : {                \
        NEED(2);             \
        int32_t b = sp[-1];  \
        int32_t a = sp[-2];  \
        sp[-2] = (expr);     \
        --sp;                \
        NEXT();              \
    }
#define PLAIN_BINARY(unused, op, expr) BINARY(L_##op, expr)
    UNARY(L_NEG, arith::Neg(a))
    UNARY(L_NOT, a == 0)
    UNARY(L_COMPL, ~a)
    UNARY(L_ITOB, a != 0)
    UNARY(L_ITOLI, a > 0 ? a : 0)
    INT_BINARY_OPS(PLAIN_BINARY, _)
    COMPARE(L_LT, a < b)
    COMPARE(L_GT, a > b)
    COMPARE(L_LTE, a <= b)
    COMPARE(L_GTE, a >= b)
    COMPARE(L_NE, a != b)
    COMPARE(L_EQ, a == b)

    // ------------------------------------------------------------ floats
    UNARY(L_F_NEG, arith::FNeg(a))
    UNARY(L_ITOF, arith::IToF(a))
    UNARY(L_FTOI, arith::FToI(a))
    BINARY(L_F_ADD, arith::FAdd(a, b))
    BINARY(L_F_SUB, arith::FSub(a, b))
    BINARY(L_F_MUL, arith::FMul(a, b))
    BINARY(L_F_DIV, arith::FDiv(a, b))
    BINARY(L_F_LT, arith::F(a) < arith::F(b))
    BINARY(L_F_GT, arith::F(a) > arith::F(b))
    BINARY(L_F_LTE, arith::F(a) <= arith::F(b))
    BINARY(L_F_GTE, arith::F(a) >= arith::F(b))
    BINARY(L_F_NE, arith::F(a) != arith::F(b))
    BINARY(L_F_EQ, arith::F(a) == arith::F(b))

    // ------------------------------------------------------------ slots
L_REF: {
    NEED(2);
    const int32_t i = sp[-1], p = sp[-2];
    sp -= 2;
    CMemoryFrame* page = PAGE(p);
    if (UNLIKELY(!page || static_cast<uint32_t>(i) >= page->SlotCount())) {
        const int32_t count = page ? static_cast<int32_t>(page->SlotCount()) : -1;
        if (page && page->kind == kArrayPage)
            FAIL(ReportInstructionError("REF", "配列への範囲外アクセスエラー\n(Page : %d, Index : %d)\n要素数 = %d", p,
                                        i, count));
        FAIL(ReportInstructionError("REF", "範囲外アクセスエラー\n(Page = %d, Index = %d)\n要素数 = %d", p, i, count));
    }
    *sp++ = page->Slots()[i];
    NEXT();
}
L_REFREF: {
    NEED(2);
    const int32_t i = sp[-1], p = sp[-2];
    sp -= 2;
    int32_t q, j;
    if (UNLIKELY(!pages_.ReadSlotPair(p, i, &q, &j)))
        FAIL(ReportInstructionError("REFREF", "取得範囲外エラー Page=%d,Index=%d,%d\n", p, i, arith::Add(i, 1)));
    sp[0] = q;
    sp[1] = j;
    sp += 2;
    NEXT();
}
L_ASSIGN: {
    NEED(3);
    const int32_t v = sp[-1], i = sp[-2], p = sp[-3];
    sp -= 3;
    CMemoryFrame* page = PAGE(p);
    if (UNLIKELY(!page || static_cast<uint32_t>(i) >= page->SlotCount())) {
        const int32_t count = page ? static_cast<int32_t>(page->SlotCount()) : -1;
        if (page && page->kind == kArrayPage)
            FAIL(ReportInstructionError("ASSIGN", "配列への範囲外代入エラー\nData(Page : %d, Index : %d) = %d\n要素数 = %d",
                                        p, i, v, count));
        FAIL(ReportInstructionError("ASSIGN",
                                    "変数代入エラー\nData(Page : %d, Index : %d) = %d\nPageの最大インデックス = %d", p,
                                    i, v, count));
    }
    page->Slots()[i] = v;
    PUSH_UNLESS_POPPED(v);
    NEXT();
}
#define SLOT_OF(name, slot, npop)                                                          \
    NEED(npop);                                                                            \
    const int32_t i = sp[-(npop) + 1], p = sp[-(npop)];                                    \
    sp -= (npop);                                                                          \
    CMemoryFrame* page = PAGE(p);                                                \
    if (UNLIKELY(!page)) FAIL(ReportMachineError("ページエラー：命令コード【 %s 】", name)); \
    if (UNLIKELY(static_cast<uint32_t>(i) >= page->SlotCount()))                           \
        FAIL(ReportMachineError("変数エラー：命令コード【 %s 】", name));                  \
    int32_t* slot = &page->Slots()[i]
#define COMPOUND(label, name, expr)    \
    label : {                          \
        NEED(3);                       \
        const int32_t b = sp[-1];      \
        SLOT_OF(name, slot, 3);        \
        const int32_t a = *slot;       \
        *slot = (expr);                \
        PUSH_UNLESS_POPPED(*slot);     \
        NEXT();                        \
    }
    COMPOUND(L_PLUSA, "PLUSA", arith::Add(a, b))
    COMPOUND(L_MINUSA, "MINUSA", arith::Sub(a, b))
    COMPOUND(L_MULA, "MULA", arith::Mul(a, b))
    COMPOUND(L_DIVA, "DIVA", arith::Div(a, b))
    COMPOUND(L_MODA, "MODA", arith::Mod(a, b))
    COMPOUND(L_ANDA, "ANDA", a & b)
    COMPOUND(L_ORA, "ORA", a | b)
    COMPOUND(L_XORA, "XORA", a ^ b)
    COMPOUND(L_LSHIFTA, "LSHIFTA", arith::Shl(a, b))
    COMPOUND(L_RSHIFTA, "RSHIFTA", arith::Sar(a, b))
    COMPOUND(L_F_ASSIGN, "F_ASSIGN", ((void)a, b))
    COMPOUND(L_F_PLUSA, "F_PLUSA", arith::FAdd(a, b))
    COMPOUND(L_F_MINUSA, "F_MINUSA", arith::FSub(a, b))
    COMPOUND(L_F_MULA, "F_MULA", arith::FMul(a, b))
    COMPOUND(L_F_DIVA, "F_DIVA", arith::FDiv(a, b))
L_INC: {
    SLOT_OF("INC", slot, 2);
    *slot = arith::Add(*slot, 1);
    NEXT();
}
L_DEC: {
    SLOT_OF("DEC", slot, 2);
    *slot = arith::Sub(*slot, 1);
    NEXT();
}
L_R_ASSIGN: {  // p i q j -> p i
    NEED(4);
    const int32_t j = sp[-1], q = sp[-2], i = sp[-3], p = sp[-4];
    sp -= 4;
    if (p != -1) {
        const CMemoryFrame* page = PAGE(p);
        // Both slots are tested before either is written.
        if (UNLIKELY(!page || static_cast<uint32_t>(i) >= page->SlotCount() ||
                     uint64_t{static_cast<uint32_t>(i)} + 1 >= page->SlotCount() ||
                     !pages_.WriteSlotPair(p, i, q, j)))
            FAIL(ReportInstructionError("R_ASSIGN", "変数範囲外エラー Page=%d,Index=%d,%d", p, i, arith::Add(i, 1)));
    }
    sp[0] = p;
    sp[1] = i;
    sp += 2;
    NEXT();
}
L_R_EQ: {
    NEED(4);
    const int32_t j = sp[-1], q = sp[-2], i = sp[-3], p = sp[-4];
    sp -= 3;
    sp[-1] = p == q && i == j;
    NEXT();
}
L_R_NE: {
    NEED(4);
    const int32_t j = sp[-1], q = sp[-2], i = sp[-3], p = sp[-4];
    sp -= 3;
    sp[-1] = p != q || (p != -1 && i != j);
    NEXT();
}
L_CHECK_FREED:
    NEED(1);
    --sp;
    if (UNLIKELY(*sp != -1)) FAIL(ReportMachineError("未解放オブジェクトが発見されました"));
    NEXT();
L_CMP:
    FAIL(ReportMachineError("謎命令が実行されました：命令コード【 CMP 】"));

    // ------------------------------------------------------------ control flow
L_JUMP: {
    OPERAND(a);
    JUMP_TO(a, "JUMP");
    NEXT();
}
L_JUMP_IF_ZERO: {
    OPERAND(a);
    NEED(1);
    if (*--sp == 0) JUMP_TO(a, "JUMP_IF_ZERO");
    NEXT();
}
L_JUMP_IF_NONZERO: {
    OPERAND(a);
    NEED(1);
    if (*--sp != 0) JUMP_TO(a, "JUMP_IF_NONZERO");
    NEXT();
}
L_CALLFUNC: {
    OPERAND(f);
    // A function of plain words is called here, with the very page number,
    // page object and fields the general path would give; anything unusual
    // (stack, frames, no pooled page) takes the general path.
    if (LIKELY(static_cast<uint32_t>(f) < plainCount)) {
        const PlainCall& c = plainCalls[static_cast<uint32_t>(f)];
        // A function without the short path asks for more words than the stack holds.
        const uint32_t args = c.args;
        // The return entry must lie inside the code and the caller have a
        // page for the return to take no checks.
        CMemoryFrame* const callerPage = localPage_;
        const uint32_t back = static_cast<uint32_t>(ip - code);
        if (LIKELY(static_cast<uint64_t>(sp - base) >= args && pending < frameRoom && back < codeLength &&
                   callerPage)) {
            // The record first, counted once the page is there.
            PendingFrame& frame = pendingFrames_[pending];
            frame.callerPage = callerPage;
            frame.caller = localNumber_;
            frame.returnEntry = static_cast<int32_t>(back);
            CMemoryFrame* page;
            int32_t number;
            if (heldTop > pending && frame.heldPage->owner == f) {
                TAKE_HELD_PAGE(frame, page, number, c);
                CMemoryFrameManager::FillPlainSlots(page->Slots(), c.vars, sp - args, args);
            } else {
                SETTLE_HELD_FROM(pending);
                page = pages_.CreatePlainLocalPage(f, c.types, c.vars, sp - args, args, &number);
                if (UNLIKELY(!page)) goto call_general;
                ++heldTop;
            }
            sp -= args;
            ++pending;
            localNumber_ = number;
            localPage_ = page;
            ip = code + c.entry;
            localSlots = page->Slots();
            localCount = c.vars;
            NEXT();
        }
    }
call_general:
    OUT_OF_LINE(OpCallFunc(f));
}
L_CALLFUNC2:
    OUT_OF_LINE(OpCallFunc2());
L_CALLMETHOD: {
    OPERAND(f);
    OUT_OF_LINE(OpCallMethod(f));
}
L_RETURN: {
    // The return from a frame the plain call below pushed since the last
    // out-of-line work: its kind, return entry and page need no checks.
    if (LIKELY(pending != 0)) {
        PendingFrame& frame = pendingFrames_[--pending];
        // The frame's number and page are the ones its call made current.
        const int32_t b = localNumber_;
        CMemoryFrame* const page = localPage_;
        CMemoryFrame* const caller = frame.callerPage;
        assert(static_cast<uint32_t>(b) < tableSize && table[b] == page && page && b != frame.caller);
        assert(static_cast<uint32_t>(frame.caller) < tableSize && table[frame.caller] == caller && caller);
        assert(static_cast<uint32_t>(frame.returnEntry) < codeLength);
        assert(page->kind == kLocalPage && page->refCount == 1);
        assert(CMemoryFrameManager::HoldsOnlyPlainWords(*page));
        localNumber_ = frame.caller;
        localPage_ = caller;
        // Freed lazily: out of the table now, into the page manager when settled.
        frame.heldPage = page;
        frame.heldNumber = b;
        MutableTable(table)[b] = nullptr;
        ip = code + frame.returnEntry;
        localSlots = caller->Slots();
        localCount = caller->SlotCount();
        RETURNED();
    }
    // The return from an ordinary call whose page holds plain words only and
    // nobody else: the same steps as the general path, which takes every
    // other case and every error.
    {
        const int32_t kinds = kindStack_.Count(), locals = localStack_.Count(), returns = returnStack_.Count();
        if (UNLIKELY(((kinds - 1) | (returns - 1) | (locals - 2)) < 0)) goto return_general;
        if (UNLIKELY(kindStack_.AtUnchecked(0) != kCallFunction)) goto return_general;
        const uint32_t b = static_cast<uint32_t>(localStack_.AtUnchecked(0));
        const uint32_t below = static_cast<uint32_t>(localStack_.AtUnchecked(1));
        const uint32_t r = static_cast<uint32_t>(returnStack_.AtUnchecked(0));
        if (UNLIKELY(b >= tableSize || below >= tableSize || r >= codeLength)) goto return_general;
        CMemoryFrame* const page = table[b];
        CMemoryFrame* const caller = table[below];
        if (UNLIKELY(!page || !caller || b == below)) goto return_general;
        if (UNLIKELY(page->kind != kLocalPage || page->refCount != 1)) goto return_general;
        if (UNLIKELY(!CMemoryFrameManager::HoldsOnlyPlainWords(*page))) goto return_general;
        SETTLE_HELD_FROM(0);
        kindStack_.DropUnchecked();
        localStack_.DropUnchecked();
        returnStack_.DropUnchecked();
        localNumber_ = static_cast<int32_t>(below);
        localPage_ = caller;
        pages_.FreeHeldOncePage(static_cast<int32_t>(b), page);
        ip = code + r;
        localSlots = caller->Slots();
        localCount = caller->SlotCount();
        RETURNED();
    }
return_general:
    OUT_OF_LINE(ReturnFrame(false));
}
L_CMD_SWITCH: {
    OPERAND(n);
    OUT_OF_LINE(OpSwitch(n));
}
L_CMD_STRSWITCH: {
    OPERAND(n);
    OUT_OF_LINE(OpStrSwitch(n));
}
L_CALLMESSAGE: {
    OPERAND(n);
    OUT_OF_LINE(OpCallMessage(n));
}
L_FT_ASSIGNS:
    OUT_OF_LINE(OpFtAssigns());
L_FUNC_MARK:
L_ENDFUNC_MARK:
L_EOF_MARK: {
    OPERAND(n);
    OUT_OF_LINE(OpFuncMark(op, n));
}
    // ------------------------------------------------------------ shortcuts (struct/array helper's block)
    // The hottest shortcuts run here on the cached local and global slots.
    // When a check fails (slot outside its page, no page, no room) the
    // instruction goes with its operands unread to its out-of-line handler,
    // which reports it, so the fast path carries no message of its own.
#define SH_CHECK(ok)                \
    if (UNLIKELY(!(ok))) {          \
        ip = operands;              \
        goto L_EXTENSION;           \
    }
#define SH_OPERANDS const uint8_t* const operands = ip
L_SH_PUSH_LOCAL: {
    SH_OPERANDS;
    OPERAND(l);
    SH_CHECK(static_cast<uint32_t>(l) < localCount && sp <= room1);
    *sp++ = localSlots[l];
    NEXT();
}
L_SH_PUSH_GLOBAL: {
    SH_OPERANDS;
    OPERAND(g);
    SH_CHECK(static_cast<uint32_t>(g) < globalCount && sp <= room1);
    *sp++ = globalSlots[g];
    NEXT();
}
L_SH_LOCAL_INC: {
    SH_OPERANDS;
    OPERAND(l);
    SH_CHECK(static_cast<uint32_t>(l) < localCount);
    localSlots[l] = arith::Add(localSlots[l], 1);
    NEXT();
}
L_SH_LOCAL_DEC: {
    SH_OPERANDS;
    OPERAND(l);
    SH_CHECK(static_cast<uint32_t>(l) < localCount);
    localSlots[l] = arith::Sub(localSlots[l], 1);
    NEXT();
}
L_SH_LOCAL_SET: {
    SH_OPERANDS;
    OPERAND(l);
    OPERAND(v);
    SH_CHECK(static_cast<uint32_t>(l) < localCount);
    localSlots[l] = v;
    NEXT();
}
L_SH_LOCAL_SUB: {
    SH_OPERANDS;
    OPERAND(l);
    OPERAND(v);
    SH_CHECK(static_cast<uint32_t>(l) < localCount);
    localSlots[l] = arith::Sub(localSlots[l], v);
    NEXT();
}
L_SH_GLOBAL_SET: {
    SH_OPERANDS;
    OPERAND(g);
    OPERAND(v);
    SH_CHECK(static_cast<uint32_t>(g) < globalCount);
    globalSlots[g] = v;
    NEXT();
}
#define SH_IF_LOCAL(label, name, cmp)                      \
    label : {                                              \
        SH_OPERANDS;                                       \
        OPERAND(l);                                        \
        OPERAND(v);                                        \
        OPERAND(a);                                        \
        SH_CHECK(static_cast<uint32_t>(l) < localCount);   \
        if (localSlots[l] cmp v) JUMP_TO(a, name);         \
        NEXT();                                            \
    }
    SH_IF_LOCAL(L_SH_IF_LOCAL_LT, "SH_IF_LOCAL_LT", <)
    SH_IF_LOCAL(L_SH_IF_LOCAL_GTE, "SH_IF_LOCAL_GTE", >=)
    SH_IF_LOCAL(L_SH_IF_LOCAL_GT, "SH_IF_LOCAL_GT", >)
    SH_IF_LOCAL(L_SH_IF_LOCAL_NE, "SH_IF_LOCAL_NE", !=)
L_SH_LOCAL_OUTSIDE: {
    SH_OPERANDS;
    OPERAND(l);
    OPERAND(lo);
    OPERAND(hi);
    SH_CHECK(static_cast<uint32_t>(l) < localCount && sp <= room1);
    const int32_t x = localSlots[l];
    *sp++ = x < lo || x >= hi;
    NEXT();
}
#undef SH_IF_LOCAL
#undef SH_CHECK
#undef SH_OPERANDS
    // ------------------------------------------------------------ end of the shortcuts block

    // ------------------------------------------------------------ fused forms
    // ip is two bytes into the run, op its first opcode. A check that fails
    // goes on as that plain instruction, which then does what it always does.
#define FALLBACK()              \
    do {                        \
        std::memcpy(&op, ip - 2, 2); \
        goto* kTable[op];       \
    } while (0)
#define LOCAL_COMPARE_JUMP(name, cmp, nonzero)                                              \
    F_##name : {                                                                            \
        const int32_t k = Word(ip + 2);                                                     \
        if (UNLIKELY(static_cast<uint32_t>(k) >= localCount || sp > room2)) FALLBACK(); \
        if ((localSlots[k] cmp Word(ip + 10)) == (nonzero))                                 \
            ip = code + Word(ip + 18);                                                      \
        else                                                                                \
            ip += 22;                                                                       \
        NEXT();                                                                             \
    }
#define CONST_COMPARE_JUMP(name, cmp, nonzero)                                    \
    F_##name : {                                                                  \
        if (UNLIKELY(sp - base < 1 || sp > room1)) FALLBACK();                \
        const int32_t a = *--sp;                                                  \
        if ((a cmp Word(ip)) == (nonzero))                                        \
            ip = code + Word(ip + 8);                                             \
        else                                                                      \
            ip += 12;                                                             \
        NEXT();                                                                   \
    }
#define COMPARE_JUMPS(macro, prefix)                                                                     \
    macro(prefix##_LT_JZ, <, false) macro(prefix##_GT_JZ, >, false) macro(prefix##_LTE_JZ, <=, false)    \
    macro(prefix##_GTE_JZ, >=, false) macro(prefix##_NE_JZ, !=, false) macro(prefix##_EQ_JZ, ==, false)  \
    macro(prefix##_LT_JNZ, <, true) macro(prefix##_GT_JNZ, >, true) macro(prefix##_LTE_JNZ, <=, true)    \
    macro(prefix##_GTE_JNZ, >=, true) macro(prefix##_NE_JNZ, !=, true) macro(prefix##_EQ_JNZ, ==, true)
    COMPARE_JUMPS(LOCAL_COMPARE_JUMP, LOCAL)
    COMPARE_JUMPS(CONST_COMPARE_JUMP, CONST)
// A local increment and then a local comparison jump (the end of a counted
// loop). When only the comparison's check fails, the increment is done and the
// comparison goes on from its own route.
#define INC_COMPARE_JUMP(name, cmp, nonzero)                                                \
    F_##name : {                                                                            \
        const int32_t k = Word(ip + 2);                                                     \
        if (UNLIKELY(static_cast<uint32_t>(k) >= localCount || sp > room2)) FALLBACK(); \
        localSlots[k] = arith::Add(localSlots[k], 1);                                       \
        const int32_t j = Word(ip + 12);                                                    \
        ip += 8;                                                                            \
        if (UNLIKELY(static_cast<uint32_t>(j) >= localCount)) DISPATCH();                   \
        if ((localSlots[j] cmp Word(ip + 12)) == (nonzero))                                 \
            ip = code + Word(ip + 20);                                                      \
        else                                                                                \
            ip += 24;                                                                       \
        NEXT();                                                                             \
    }
    COMPARE_JUMPS(INC_COMPARE_JUMP, INC_LOCAL)
// A local slot set from another local slot and a constant: "x = y op v" and
// "x += y op v", "x -= y op v" with the result dropped.
// jAt, vAt: where the source slot and the constant sit from ip; length: the run's bytes after ip.
#define STORE_FORM(name, store, expr, jAt, vAt, length)                                     \
    F_##name : {                                                                            \
        const int32_t k = Word(ip + 2);                                                     \
        const int32_t j = Word(ip + (jAt));                                                 \
        if (UNLIKELY(static_cast<uint32_t>(k) >= localCount || static_cast<uint32_t>(j) >= localCount || \
                     sp > room4))                                                           \
            FALLBACK();                                                                     \
        const int32_t a = localSlots[j];                                                    \
        const int32_t b = Word(ip + (vAt));                                                 \
        const int32_t r = (expr);                                                           \
        localSlots[k] = store(localSlots[k], r);                                            \
        ip += (length);                                                                     \
        NEXT();                                                                             \
    }
#define LOCAL_STORE(name, store, expr) STORE_FORM(name, store, expr, 10, 18, 28)
#define SH_STORE(name, store, expr) STORE_FORM(name, store, expr, 8, 14, 24)
#define STORE_ASSIGN(old, r) ((void)(old), (r))
#define STORE_PLUSA(old, r) arith::Add(old, r)
#define STORE_MINUSA(old, r) arith::Sub(old, r)
#define LOCAL_STORE_OP(store, op, expr) LOCAL_STORE(store##_LOCAL_##op, STORE_##store, expr)
#define LOCAL_STORES(store) INT_BINARY_OPS(LOCAL_STORE_OP, store)
    LOCAL_STORES(ASSIGN)
    LOCAL_STORES(PLUSA)
    LOCAL_STORES(MINUSA)
#define SH_STORE_OP(store, op, expr) SH_STORE(store##_SH_##op, STORE_##store, expr)
#define SH_STORES(store) INT_BINARY_OPS(SH_STORE_OP, store)
    SH_STORES(ASSIGN)
    SH_STORES(PLUSA)
    SH_STORES(MINUSA)
// SH_LOCAL_INC and then a shortcut comparison jump (its target checked at
// load). When only the comparison's slot is outside the page, the increment
// is done and the comparison goes on from its own route.
#define INC_SH_JUMP(name, cmp)                                                              \
    F_##name : {                                                                            \
        const int32_t l = Word(ip);                                                         \
        if (UNLIKELY(static_cast<uint32_t>(l) >= localCount)) FALLBACK();                   \
        localSlots[l] = arith::Add(localSlots[l], 1);                                       \
        const int32_t m = Word(ip + 6);                                                     \
        ip += 4;                                                                            \
        if (UNLIKELY(static_cast<uint32_t>(m) >= localCount)) DISPATCH();                   \
        if (localSlots[m] cmp Word(ip + 6))                                                 \
            ip = code + Word(ip + 10);                                                      \
        else                                                                                \
            ip += 14;                                                                       \
        NEXT();                                                                             \
    }
    INC_SH_JUMP(INC_SH_LT, <)
    INC_SH_JUMP(INC_SH_GTE, >=)
    INC_SH_JUMP(INC_SH_GT, >)
    INC_SH_JUMP(INC_SH_NE, !=)
#define SLOT_READ(name, slots, count)                                                       \
    F_##name : {                                                                            \
        const int32_t k = Word(ip + 2);                                                     \
        if (UNLIKELY(static_cast<uint32_t>(k) >= (count) || sp > room2)) FALLBACK();    \
        *sp++ = (slots)[k];                                                                 \
        ip += 8;                                                                            \
        NEXT();                                                                             \
    }
// A local slot and a constant: the value pushed is the operation's result.
#define LOCAL_BINARY(name, expr)                                                             \
    F_##name : {                                                                             \
        const int32_t k = Word(ip + 2);                                                      \
        if (UNLIKELY(static_cast<uint32_t>(k) >= localCount || sp > room2)) FALLBACK();  \
        const int32_t a = localSlots[k];                                                     \
        const int32_t b = Word(ip + 10);                                                     \
        *sp++ = (expr);                                                                      \
        ip += 16;                                                                            \
        NEXT();                                                                              \
    }
#define LOCAL_BINARY_OP(unused, op, expr) LOCAL_BINARY(LOCAL_##op, expr)
    INT_BINARY_OPS(LOCAL_BINARY_OP, _)
// The same as a call's last argument, or a local slot read and returned:
// the pushed word, then the call or the return as the plain instruction does it.
#define CALL_LOCAL_BINARY(name, expr)                                                        \
    F_##name : {                                                                             \
        const int32_t k = Word(ip + 2);                                                      \
        if (UNLIKELY(static_cast<uint32_t>(k) >= localCount || sp > room2)) FALLBACK();  \
        const int32_t a = localSlots[k];                                                     \
        const int32_t b = Word(ip + 10);                                                     \
        callWord = (expr);                                                                   \
        ip += 22;                                                                            \
        goto call_with_word;                                                                 \
    }
#define CALL_LOCAL_BINARY_OP(unused, op, expr) CALL_LOCAL_BINARY(CALL_LOCAL_##op, expr)
    INT_BINARY_OPS(CALL_LOCAL_BINARY_OP, _)
F_LOCAL_REF_CALL: {
    const int32_t k = Word(ip + 2);
    if (UNLIKELY(static_cast<uint32_t>(k) >= localCount || sp > room2)) FALLBACK();
    callWord = localSlots[k];
    ip += 14;
    goto call_with_word;
}
call_with_word: {
    // ip is past the CALLFUNC's operand; callWord is the last argument, not
    // pushed yet. A function of one plain word takes it straight into its
    // page; any other call pushes it and goes on as CALLFUNC.
    const int32_t f = Word(ip - 4);
    if (LIKELY(static_cast<uint32_t>(f) < plainCount)) {
        const PlainCall& c = plainCalls[static_cast<uint32_t>(f)];
        CMemoryFrame* const callerPage = localPage_;
        const uint32_t back = static_cast<uint32_t>(ip - code);
        // The call forms are made only where the return entry lies inside the code.
        assert(back < codeLength);
        if (LIKELY(c.args == 1 && pending < frameRoom && callerPage)) {
            // The record first, counted once the page is there.
            PendingFrame& frame = pendingFrames_[pending];
            frame.callerPage = callerPage;
            frame.caller = localNumber_;
            frame.returnEntry = static_cast<int32_t>(back);
            CMemoryFrame* page;
            int32_t number;
            if (heldTop > pending && frame.heldPage->owner == f) {
                TAKE_HELD_PAGE(frame, page, number, c);
                CMemoryFrameManager::FillPlainSlots(page->Slots(), c.vars, callWord);
            } else {
                SETTLE_HELD_FROM(pending);
                page = pages_.CreatePlainLocalPage(f, c.types, c.vars, callWord, &number);
                if (UNLIKELY(!page)) goto call_word_general;
                ++heldTop;
            }
            ++pending;
            localNumber_ = number;
            localPage_ = page;
            ip = code + c.entry;
            localSlots = page->Slots();
            localCount = c.vars;
            NEXT();
        }
    }
call_word_general:
    *sp++ = callWord;
    ip -= 4;
    op = OP_CALLFUNC;
    goto L_CALLFUNC;
}
// An operation on the two top words whose result is returned.
#define BINARY_RETURN(name, expr)                  \
    F_##name : {                                   \
        if (UNLIKELY(sp < base + 2)) FALLBACK();   \
        const int32_t b = sp[-1];                  \
        const int32_t a = sp[-2];                  \
        sp[-2] = (expr);                           \
        --sp;                                      \
        ip += 2;                                   \
        op = OP_RETURN;                            \
        goto L_RETURN;                             \
    }
#define BINARY_RETURN_OP(unused, op, expr) BINARY_RETURN(RETURN_##op, expr)
    INT_BINARY_OPS(BINARY_RETURN_OP, _)
F_LOCAL_REF_RETURN: {
    const int32_t k = Word(ip + 2);
    if (UNLIKELY(static_cast<uint32_t>(k) >= localCount || sp > room2)) FALLBACK();
    *sp++ = localSlots[k];
    ip += 10;
    op = OP_RETURN;
    goto L_RETURN;
}
    SLOT_READ(LOCAL_REF, localSlots, localCount)
    SLOT_READ(GLOBAL_REF, globalSlots, globalCount)
#define LOCAL_STEP(name, fn)                                                                 \
    F_##name : {                                                                             \
        const int32_t k = Word(ip + 2);                                                      \
        if (UNLIKELY(static_cast<uint32_t>(k) >= localCount || sp > room2)) FALLBACK();  \
        localSlots[k] = fn(localSlots[k], 1);                                                \
        ip += 8;                                                                             \
        NEXT();                                                                              \
    }
    LOCAL_STEP(LOCAL_INC, arith::Add)
    LOCAL_STEP(LOCAL_DEC, arith::Sub)
#define PAIR(name, number)                          \
    F_##name : {                                    \
        if (UNLIKELY(sp > room2)) FALLBACK();   \
        sp[0] = (number);                           \
        sp[1] = Word(ip + 2);                       \
        sp += 2;                                    \
        ip += 6;                                    \
        NEXT();                                     \
    }
    PAIR(LOCAL_PAIR, localNumber_)
    PAIR(GLOBAL_PAIR, globalNumber_)
#define CONST_BINARY(name, expr)                                    \
    F_##name : {                                                    \
        if (UNLIKELY(sp - base < 1 || sp > room1)) FALLBACK();  \
        const int32_t a = sp[-1];                                   \
        const int32_t b = Word(ip);                                 \
        sp[-1] = (expr);                                            \
        ip += 6;                                                    \
        NEXT();                                                     \
    }
#define CONST_BINARY_OP(unused, op, expr) CONST_BINARY(CONST_##op, expr)
    INT_BINARY_OPS(CONST_BINARY_OP, _)
// A store whose result the POP drops, into a slot of the local or global page.
#define STORE_POP(name, expr)                                                                \
    F_##name : {                                                                             \
        if (UNLIKELY(sp - base < 3)) FALLBACK();                                             \
        const int32_t b = sp[-1], i = sp[-2], p = sp[-3];                                    \
        int32_t* slot;                                                                       \
        if (p == localNumber_ && static_cast<uint32_t>(i) < localCount)                      \
            slot = &localSlots[i];                                                           \
        else if (p == globalNumber_ && static_cast<uint32_t>(i) < globalCount)               \
            slot = &globalSlots[i];                                                          \
        else                                                                                 \
            FALLBACK();                                                                      \
        const int32_t a = *slot;                                                             \
        (void)a;                                                                             \
        *slot = (expr);                                                                      \
        sp -= 3;                                                                             \
        ip += 2;                                                                             \
        NEXT();                                                                              \
    }
    STORE_POP(ASSIGN_POP, b)
    STORE_POP(PLUSA_POP, arith::Add(a, b))
    STORE_POP(MINUSA_POP, arith::Sub(a, b))
    // A local slot set from a function of another and a constant: the site
    // must be known already as a two-word function giving an int. The call
    // sees the machine as the plain instructions leave it (the page and slot
    // pushed, ip past CALLHLL); unless it ran script code or moved pages, the
    // result goes straight to the slot, else it is pushed and the ASSIGN and
    // POP run as plain instructions.
F_ASSIGN_LOCAL_HLL: {
    const int32_t k = Word(ip + 2), j = Word(ip + 10);
    const uint32_t at = static_cast<uint32_t>(ip + 24 - code);
    NativeSite& site = nativeSites_[(at >> 1) % kNativeSites];
    if (UNLIKELY(static_cast<uint32_t>(k) >= localCount || static_cast<uint32_t>(j) >= localCount || sp > room4 ||
                 site.offset != at || g_handlers[OP_CALLHLL] != nativeCallHandler_ || site.params != 2 ||
                 site.returnType != kTypeInt))
        FALLBACK();
    NativeArg args[2];
    args[0].i = localSlots[j];
    args[1].i = Word(ip + 18);
    sp[0] = localNumber_;
    sp[1] = k;
    sp += 2;
    ip += 32;
    op = OP_CALLHLL;
    SYNC();
    NativeRet ret;
    ret.string = nullptr;
    ret.i = 0;
    const uint64_t layout = pages_.LayoutChanges();
    site.thunk(args, &ret);
    if constexpr (kMode == kModeFree || kMode == kModeNested) {
        if (LIKELY(pages_.LayoutChanges() == layout && ip_ == ip && sp_ == sp && executing_ &&
                   (kMode == kModeNested || runState_ == kFreeRun))) {
            assert(table == pages_.TableData() && tableSize == pages_.TableSize());
            assert(localSlots == (PAGE(localNumber_) ? PAGE(localNumber_)->Slots() : nullptr));
            assert(localCount == (PAGE(localNumber_) ? PAGE(localNumber_)->SlotCount() : 0));
            assert(sp[-2] == localNumber_ && static_cast<uint32_t>(k) < localCount);
            assert(frameRoom <= FrameRoom());
            localSlots[k] = ret.i;
            sp -= 2;
            ip += 4;
            DISPATCH();
        }
    }
    int32_t* top = sp_;
    if (UNLIKELY(top - base >= kStackWords)) {
        PushValue(ret.i);
        goto checked;
    }
    *top++ = ret.i;
    sp_ = top;
    goto checked;
}
#undef FALLBACK
#undef LOCAL_COMPARE_JUMP
#undef CONST_COMPARE_JUMP
#undef COMPARE_JUMPS
#undef INC_COMPARE_JUMP
#undef LOCAL_STORE
#undef STORE_ASSIGN
#undef STORE_PLUSA
#undef STORE_MINUSA
#undef LOCAL_STORES
#undef LOCAL_STORE_OP
#undef STORE_FORM
#undef SH_STORE
#undef SH_STORES
#undef SH_STORE_OP
#undef INC_SH_JUMP
#undef SLOT_READ
#undef LOCAL_BINARY
#undef LOCAL_BINARY_OP
#undef CALL_LOCAL_BINARY
#undef CALL_LOCAL_BINARY_OP
#undef BINARY_RETURN
#undef BINARY_RETURN_OP
#undef LOCAL_STEP
#undef PAIR
#undef CONST_BINARY
#undef CONST_BINARY_OP
#undef STORE_POP

    // ------------------------------------------------------------ native calls
    // A declared function taking and giving plain words: the words go to the
    // thunk straight from the stack, the result is converted and pushed as the
    // native-call instruction does. Every other call, and any call a popped
    // word would be missing for, goes to that instruction with its operands unread.
L_CALLHLL: {
    const uint8_t* const operands = ip;
    const uint32_t at = static_cast<uint32_t>(operands - code);
    NativeSite& site = nativeSites_[(at >> 1) % kNativeSites];
    if (LIKELY((site.offset == at && g_handlers[OP_CALLHLL] == nativeCallHandler_) ||
               FindNativeSite(&site, at, operands)) &&
        LIKELY(static_cast<uint64_t>(sp - base) >= site.params)) {
        ip += 8;
        assert(site.thunk);
        const size_t n = site.params;
        NativeArg args[kMaxNativeParameters];
        sp -= n;
        if (n == 2) {  // the commonest signature, without the loop
            args[0].i = sp[0];
            args[1].i = sp[1];
        } else {
            for (size_t k = 0; k < n; ++k) args[k].i = sp[k];
        }
        SYNC();
        NativeRet ret;
        ret.string = nullptr;
        ret.i = 0;
        // Read before the call: the function may run script code that calls through this site's slot.
        const int32_t returnType = site.returnType;
        const uint64_t layout = pages_.LayoutChanges();
        site.thunk(args, &ret);
        if (returnType != kTypeVoid) {
            const int32_t word = LIKELY(returnType == kTypeInt) ? ret.i
                                 : returnType == kTypeBool      ? (ret.i & 0xFF)
                                 : returnType == kTypeLongInt   ? (ret.i > 0 ? ret.i : 0)
                                                                : ret.i;
            // The function may have run script code: the stack top is read
            // again; the push is PushValue's, its overflow report included.
            int32_t* top = sp_;
            if (UNLIKELY(top - base >= kStackWords)) {
                PushValue(word);
                goto checked;
            }
            *top++ = word;
            sp_ = top;
        }
        if constexpr (kMode == kModeFree || kMode == kModeNested) {
            // Unless the function ran script code or changed the table, a
            // page block or a page register, what the run read of them holds.
            if (LIKELY(pages_.LayoutChanges() == layout)) {
                ip = ip_;
                sp = sp_;
                assert(table == pages_.TableData() && tableSize == pages_.TableSize());
                assert(localSlots == (PAGE(localNumber_) ? PAGE(localNumber_)->Slots() : nullptr));
                assert(localCount == (PAGE(localNumber_) ? PAGE(localNumber_)->SlotCount() : 0));
                assert(globalSlots == (PAGE(globalNumber_) ? PAGE(globalNumber_)->Slots() : nullptr));
                assert(globalCount == (PAGE(globalNumber_) ? PAGE(globalNumber_)->SlotCount() : 0));
                // Frames are pushed out of line only together with a layout change.
                assert(frameRoom <= FrameRoom());
                if (LIKELY(executing_ && (kMode == kModeNested || runState_ == kFreeRun))) DISPATCH();
                return;
            }
        }
        goto checked;
    }
    ip = operands;
    goto L_EXTENSION;
}

L_EXTENSION:
    OUT_OF_LINE(OpHandler(op));
L_UNDEFINED:
    std::memcpy(&op, ip - 2, 2);
    FAIL(ReportMachineError("未定義命令コード【 %d 】が現れました\nOrvaneVM.dllが最新かどうか確認してください", op));

underflow:
    FAIL(StackError(op, false));
overflow:
    FAIL(StackError(op, true));

checked:
    // After anything that may have stopped the run, called, returned or jumped.
    RELOAD();
    frameRoom = FrameRoom();
    if constexpr (kMode == kModeFree) {
        if (UNLIKELY(!executing_ || runState_ != kFreeRun)) return;
    } else if constexpr (kMode == kModeNested) {
        if (UNLIKELY(!executing_)) return;
    } else if constexpr (kMode == kModeWatch) {
        // Out-of-line work may have returned, stopped or paused the run, or
        // pumped messages in which the debugger changed what it watches.
        if (UNLIKELY(!executing_ || runState_ != kStepLoop || !runFlag_ || localStack_.Count() <= watchEvery ||
                     watch_->GetVersion() != watchVersion_))
            return;
    } else {
        return;
    }
    DISPATCH();

leave:
    __attribute__((unused));
    SYNC();
    return;

    // The trace watch's ways out (SYNC leaves ip on the instruction that comes next).
L_WATCH:
    __attribute__((unused));
    ip -= 2;
    SYNC();
    watchExit_ = kWatchOffset;
    return;
watch_budget:
    __attribute__((unused));
    SYNC();
    watchExit_ = kWatchBudget;
    return;
watch_owed:
    __attribute__((unused));
    SYNC();
    watchExit_ = kWatchOwed;
}

#undef SYNC
#undef RELOAD
#undef PUSH_UNLESS_POPPED
#undef COMPARE
#undef PAGE_PUSH
#undef PAGE
#undef TAKE_HELD_PAGE
#undef SETTLE_HELD_FROM
#undef OPERAND
#undef DISPATCH
#undef NEXT
#undef RETURNED
#undef ROUTE_AT
#undef WATCHED
#undef NEED
#undef ROOM
#undef FAIL
#undef JUMP_TO
#undef OUT_OF_LINE
#undef UNARY
#undef BINARY
#undef PLAIN_BINARY
#undef INT_BINARY_OPS
#undef SLOT_OF
#undef COMPOUND

#undef RUNS_INLINE_PUSH
#undef RUNS_INLINE_CALLHLL
#undef RUNS_INLINE_POP
#undef RUNS_INLINE_REF
#undef RUNS_INLINE_REFREF
#undef RUNS_INLINE_PUSH_GLOBAL_PAGE
#undef RUNS_INLINE_PUSH_LOCAL_PAGE
#undef RUNS_INLINE_NEG
#undef RUNS_INLINE_NOT
#undef RUNS_INLINE_COMPL
#undef RUNS_INLINE_ADD
#undef RUNS_INLINE_SUB
#undef RUNS_INLINE_MUL
#undef RUNS_INLINE_DIV
#undef RUNS_INLINE_MOD
#undef RUNS_INLINE_AND
#undef RUNS_INLINE_OR
#undef RUNS_INLINE_XOR
#undef RUNS_INLINE_LSHIFT
#undef RUNS_INLINE_RSHIFT
#undef RUNS_INLINE_LT
#undef RUNS_INLINE_GT
#undef RUNS_INLINE_LTE
#undef RUNS_INLINE_GTE
#undef RUNS_INLINE_NE
#undef RUNS_INLINE_EQ
#undef RUNS_INLINE_ASSIGN
#undef RUNS_INLINE_PLUSA
#undef RUNS_INLINE_MINUSA
#undef RUNS_INLINE_MULA
#undef RUNS_INLINE_DIVA
#undef RUNS_INLINE_MODA
#undef RUNS_INLINE_ANDA
#undef RUNS_INLINE_ORA
#undef RUNS_INLINE_XORA
#undef RUNS_INLINE_LSHIFTA
#undef RUNS_INLINE_RSHIFTA
#undef RUNS_INLINE_F_ASSIGN
#undef RUNS_INLINE_F_PLUSA
#undef RUNS_INLINE_F_MINUSA
#undef RUNS_INLINE_F_MULA
#undef RUNS_INLINE_F_DIVA
#undef RUNS_INLINE_DUP2
#undef RUNS_INLINE_DUP_UNDER2
#undef RUNS_INLINE_CMP
#undef RUNS_INLINE_JUMP
#undef RUNS_INLINE_JUMP_IF_ZERO
#undef RUNS_INLINE_JUMP_IF_NONZERO
#undef RUNS_INLINE_RETURN
#undef RUNS_INLINE_CALLFUNC
#undef RUNS_INLINE_INC
#undef RUNS_INLINE_DEC
#undef RUNS_INLINE_FTOI
#undef RUNS_INLINE_ITOF
#undef RUNS_INLINE_F_NEG
#undef RUNS_INLINE_F_ADD
#undef RUNS_INLINE_F_SUB
#undef RUNS_INLINE_F_MUL
#undef RUNS_INLINE_F_DIV
#undef RUNS_INLINE_F_LT
#undef RUNS_INLINE_F_GT
#undef RUNS_INLINE_F_LTE
#undef RUNS_INLINE_F_GTE
#undef RUNS_INLINE_F_NE
#undef RUNS_INLINE_F_EQ
#undef RUNS_INLINE_F_PUSH
#undef RUNS_INLINE_CALLMESSAGE
#undef RUNS_INLINE_PUSH_THIS_PAGE
#undef RUNS_INLINE_CALLMETHOD
#undef RUNS_INLINE_SH_PUSH_GLOBAL
#undef RUNS_INLINE_SH_PUSH_LOCAL
#undef RUNS_INLINE_CMD_SWITCH
#undef RUNS_INLINE_CMD_STRSWITCH
#undef RUNS_INLINE_FUNC_MARK
#undef RUNS_INLINE_EOF_MARK
#undef RUNS_INLINE_SWAP
#undef RUNS_INLINE_CALLFUNC2
#undef RUNS_INLINE_DUP2_UNDER
#undef RUNS_INLINE_R_ASSIGN
#undef RUNS_INLINE_FT_ASSIGNS
#undef RUNS_INLINE_CHECK_FREED
#undef RUNS_INLINE_DUP
#undef RUNS_INLINE_OVER
#undef RUNS_INLINE_ENDFUNC_MARK
#undef RUNS_INLINE_R_EQ
#undef RUNS_INLINE_R_NE
#undef RUNS_INLINE_SH_LOCAL_INC
#undef RUNS_INLINE_SH_LOCAL_DEC
#undef RUNS_INLINE_SH_LOCAL_SET
#undef RUNS_INLINE_ITOB
#undef RUNS_INLINE_ITOLI
#undef RUNS_INLINE_SH_LOCAL_SUB
#undef RUNS_INLINE_SH_IF_LOCAL_LT
#undef RUNS_INLINE_SH_IF_LOCAL_GTE
#undef RUNS_INLINE_SH_IF_LOCAL_GT
#undef RUNS_INLINE_SH_IF_LOCAL_NE
#undef RUNS_INLINE_SH_GLOBAL_SET
#undef RUNS_INLINE_SH_LOCAL_OUTSIDE

bool CPellamVM::FindNativeSite(NativeSite* site, uint32_t at, const uint8_t* operands) {
    if (g_handlers[OP_CALLHLL] != nativeCallHandler_) return false;
    const int32_t library = Word(operands), function = Word(operands + 4);
    if (static_cast<uint32_t>(library) >= plainNativeLibraries_.size()) return false;
    const PlainNativeLibrary& l = plainNativeLibraries_[static_cast<uint32_t>(library)];
    if (static_cast<uint32_t>(function) >= l.count) return false;
    const PlainNative& entry = plainNatives_[l.first + static_cast<uint32_t>(function)];
    if (!entry.thunk) return false;
    *site = NativeSite{at, entry.params, entry.thunk, entry.returnType};
    return true;
}

void CPellamVM::SettleHeldPages(uint32_t from, uint32_t to) {
    // The highest returned first.
    for (uint32_t k = to; k-- > from;) pages_.FreePlainLocalPage(pendingFrames_[k].heldNumber, pendingFrames_[k].heldPage);
}

void CPellamVM::SettleFrames(uint32_t n, uint32_t heldTop) {
    SettleHeldPages(n, heldTop);
    for (uint32_t k = 0; k < n; ++k) {
        assert(localStack_.HasRoom() && kindStack_.HasRoom() && returnStack_.HasRoom());
        localStack_.PushUnchecked(k + 1 < n ? pendingFrames_[k + 1].caller : localNumber_);
        kindStack_.PushUnchecked(kCallFunction);
        returnStack_.PushUnchecked(pendingFrames_[k].returnEntry);
    }
}

template void CPellamVM::Interpret<0>();
template void CPellamVM::Interpret<1>();
template void CPellamVM::Interpret<2>();
template void CPellamVM::Interpret<3>();

}  // namespace orvanevm

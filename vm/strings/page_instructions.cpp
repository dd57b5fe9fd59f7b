// Page creation and counting, the script assertion, and the long-integer
// instructions, whose values stay between 0 and 2147483647: each result is
// computed in 64 bits from the sign-extended words and then clamped.
#include <cstdint>
#include <string>

#include "vm/machine/pellam_vm.h"
#include "vm/strings/string_instructions.h"
#include "base/usernotice.h"

namespace orvanevm {

namespace {

// Upper end of the long-integer range. It is held as int64_t so that comparisons with 64-bit
// results need no narrowing first.
constexpr int64_t kLongMax = 2147483647;

// The range test comes before the cast, so the narrowing cannot lose bits: -2 gives 0, 2147483648
// gives 2147483647, and values in between pass unchanged.
int32_t Clamp(int64_t x) { return static_cast<int32_t>(x < 0 ? 0 : (x > kLongMax ? kLongMax : x)); }

bool Pop(CPellamVM& vm, int32_t* v) { return vm.PopValue(v); }

// ---------------------------------------------------------------- pages

void OpNew(CPellamVM& vm, uint16_t) {
    int32_t s;
    if (!Pop(vm, &s)) return;
    const int32_t q = vm.Pages().CreateStructPage(s, true);
    // A negative result means no page was made, so nothing is pushed and the message names the
    // struct number.
    if (q < 0) {
        // A constructor that stopped the script has said why already.
        if (vm.IsExecuting()) vm.ReportMachineError("【 NEW 】命令\n構造体フレームの作成に失敗しました StructNum = %d", s);
        return;
    }
    vm.PushValue(q);
}

void OpDelete(CPellamVM& vm, uint16_t) {
    int32_t p;
    if (!Pop(vm, &p)) return;
    // -1 stands for no page, so deleting it does nothing. SP_INC ignores it as well, while SP_DEC
    // passes it on and reports the failure.
    if (p == -1) return;
    // ReleasePage can run a script destructor. The IsExecuting test keeps a second message from
    // following when the script has already been stopped.
    if (!vm.Pages().ReleasePage(p) && vm.IsExecuting())
        vm.ReportInstructionError("DeletePage", "ページ削除に失敗しました Page = %d", p);
}

void OpSpInc(CPellamVM& vm, uint16_t) {
    int32_t p;
    if (!Pop(vm, &p)) return;
    if (p == -1) return;
    if (p < -1 || !vm.Pages().AddRefPage(p))
        vm.ReportMachineError("命令コード【 SP_INC 】\nページ%dをインクリメントできません", p);
}

void OpSpDec(CPellamVM& vm, uint16_t) {
    int32_t p;
    if (!Pop(vm, &p)) return;
    if (!vm.Pages().DropReference(p) && vm.IsExecuting())
        vm.ReportInstructionError("SP_DEC", "ページ%dをデクリメントできません", p);
}

void OpAssert(CPellamVM& vm, uint16_t) {
    int32_t n, a, b, c;
    // Operands come off in reverse of the script's push order: the line number, the file text, the
    // expression text, then the condition.
    if (!Pop(vm, &n) || !Pop(vm, &a) || !Pop(vm, &b) || !Pop(vm, &c)) return;
    auto& pages = vm.Pages();
    // Both pages are checked before either text is read. The file text is looked up first, so its
    // page is the one named when both are absent.
    for (int32_t p : {a, b}) {
        if (!pages.GetPage(p)) {
            vm.ReportMachineError("ページフレームの取得に失敗１:%d：命令コード【 ASSERT 】", p);
            return;
        }
    }
    std::string message = "【 ";
    message += pages.GetText(a);
    message += "(" + std::to_string(n) + ")";
    message += " 】\n\n";
    if (vm.IsDebugMode()) {
        message += pages.GetText(b);
        message += "\n\n";
    }
    message += "ＶＭを続行しますか？";
    // The texts are already copied into the message, so the pages can go now. This must stay ahead
    // of the condition test: a true assertion also has to give up its two text pages.
    if (!pages.ReleasePage(a) || !pages.ReleasePage(b)) {
        vm.ReportMachineError("存在しない文字列フレームを削除しようとしている：命令コード【 ASSERT 】");
        return;
    }
    if (c != 0) return;
    // The texts are the script's: shown as they stand, never as a format.
    if (base::ShowConfirmText(message) == 2) vm.StopScript();
}

// ---------------------------------------------------------------- long integers

int32_t LongBinary(uint16_t opcode, int32_t a32, int32_t b32) {
    const int64_t a = a32, b = b32;
    switch (opcode) {
        case OP_LI_ADD: case OP_LI_PLUSA: return Clamp(a + b);
        case OP_LI_SUB: case OP_LI_MINUSA: return Clamp(a - b);
        case OP_LI_MUL: case OP_LI_MULA: return Clamp(a * b);
        // Division by zero yields 0 instead of trapping. INT32_MIN / -1 is 2147483648 in 64 bits,
        // which clamps to the maximum; in 32 bits it would overflow.
        case OP_LI_DIV: case OP_LI_DIVA: return b == 0 ? 0 : Clamp(a / b);
        // The remainder takes the sign of the dividend: 7 % -2 is 1, while -7 % 2 is -1 and clamps
        // to 0.
        case OP_LI_MOD: case OP_LI_MODA: return b == 0 ? 0 : Clamp(a % b);
        case OP_LI_ANDA: return Clamp(a32 & b32);
        case OP_LI_ORA: return Clamp(a32 | b32);
        case OP_LI_XORA: return Clamp(a32 ^ b32);
        case OP_LI_LSHIFTA: {
            // Only the low eight bits count, so 256 shifts by 0, 300 by 44 and -1 by 255. Counts
            // of 64 and above need their own branch because C++ leaves such shifts undefined.
            const int count = b32 & 0xFF;
            if (count >= 64) return 0;
            // Shifting as unsigned lets bits fall off the top without signed overflow. 1 << 31
            // clamps to the maximum, but 0x40000000 << 33 sets the sign bit and becomes 0.
            return Clamp(static_cast<int64_t>(static_cast<uint64_t>(a) << count));
        }
        case OP_LI_RSHIFTA: {
            const int count = b32 & 0xFF;
            return Clamp(count >= 64 ? (a < 0 ? -1 : 0) : a >> count);
        }
        case OP_LI_INC: return Clamp(a + 1);
        case OP_LI_DEC: return Clamp(a - 1);
        default: return 0;
    }
}

void OpLongArith(CPellamVM& vm, uint16_t opcode) {
    int32_t a, b;
    // The right operand is on top: pushing 3 then 5 for LI_SUB computes 3 - 5 and pushes 0.
    if (!Pop(vm, &b) || !Pop(vm, &a)) return;
    vm.PushValue(LongBinary(opcode, a, b));
}

void OpLongAssign(CPellamVM& vm, uint16_t) {
    int32_t p, i, v;
    if (!Pop(vm, &v) || !Pop(vm, &i) || !Pop(vm, &p)) return;
    if (p == -1) {
        vm.ReportMachineError("命令コード【 LI_ASSIGN 】\n無効な実体に代入しようとしました");
        return;
    }
    CMemoryFrame* page = vm.Pages().GetPage(p);
    if (!page) {
        vm.ReportMachineError("ページが存在しない%d：命令コード【 LI_ASSIGN 】", p);
        return;
    }
    // The value is clamped before the bounds check, so the error text also shows the clamped
    // number: -9 is reported as 0.
    const int32_t w = v > 0 ? v : 0;
    const uint32_t count = page->SlotCount();
    // The unsigned comparison rejects negative indexes too, since -1 becomes 4294967295.
    if (static_cast<uint32_t>(i) >= count) {
        if (page->kind == kArrayPage)
            vm.ReportInstructionError("LI_ASSIGN", "配列への範囲外代入エラー\nData(Page : %d, Index : %d) = %d\n要素数 = %d", p,
                                      i, w, static_cast<int32_t>(count));
        else
            vm.ReportInstructionError("LI_ASSIGN",
                                      "変数代入エラー\nData(Page : %d, Index : %d) = %d\nPageの最大インデックス = %d", p, i,
                                      w, static_cast<int32_t>(count));
        return;
    }
    page->Slots()[i] = w;
    // The stored value goes back on the stack so that an assignment can serve as an operand.
    vm.PushValue(w);
}

void OpLongCompound(CPellamVM& vm, uint16_t opcode) {
    // The step forms take only page and index and push nothing. The other forms also pop a value
    // and push the result.
    const bool step = opcode == OP_LI_INC || opcode == OP_LI_DEC;
    const char* name = FindOpcode(opcode)->name;
    int32_t p, i, v = 0;
    if (!step && !Pop(vm, &v)) return;
    if (!Pop(vm, &i) || !Pop(vm, &p)) return;
    CMemoryFrame* page = vm.Pages().GetPage(p);
    if (!page) {
        vm.ReportMachineError("ページエラー：命令コード【 %s 】", name);
        return;
    }
    if (static_cast<uint32_t>(i) >= page->SlotCount()) {
        vm.ReportMachineError("変数エラー：命令コード【 %s 】", name);
        return;
    }
    // The slot is read as it stands, even if negative, and only the result is clamped: a slot of
    // -7 plus 10 gives 3.
    const int32_t r = LongBinary(opcode, page->Slots()[i], v);
    page->Slots()[i] = r;
    if (!step) vm.PushValue(r);
}

}  // namespace

// Stores a raw value with no clamping, unlike LI_ASSIGN, and reports a bad page or index under the
// system.ResumeSave name. Callers must test the result, since false means nothing was written.
bool WriteSlotChecked(CPellamVM& vm, int32_t p, int32_t i, int32_t v) {
    CMemoryFrame* page = vm.Pages().GetPage(p);
    if (!page) return vm.ReportInstructionError("system.ResumeSave", "ページが存在しません (Page : %d, Index : %d)", p, i);
    if (static_cast<uint32_t>(i) >= page->SlotCount())
        return vm.ReportInstructionError("system.ResumeSave",
                                         "変数設定エラー\nData(Page : %d, Index : %d) = %d\nPageの最大インデックス = %d", p, i,
                                         v, static_cast<int32_t>(page->SlotCount()));
    page->Slots()[i] = v;
    return true;
}

void InstallPageInstructions() {
    CPellamVM::SetInstructionHandler(OP_NEW, OpNew);
    CPellamVM::SetInstructionHandler(OP_DELETE, OpDelete);
    CPellamVM::SetInstructionHandler(OP_SP_INC, OpSpInc);
    CPellamVM::SetInstructionHandler(OP_SP_DEC, OpSpDec);
    CPellamVM::SetInstructionHandler(OP_ASSERT, OpAssert);
    // One handler serves all five, because the dispatcher passes the opcode on and LongBinary
    // selects the operation from it.
    for (uint16_t op : {OP_LI_ADD, OP_LI_SUB, OP_LI_MUL, OP_LI_DIV, OP_LI_MOD})
        CPellamVM::SetInstructionHandler(op, OpLongArith);
    CPellamVM::SetInstructionHandler(OP_LI_ASSIGN, OpLongAssign);
    // These work on a slot in place, so they need the handler that pops page and index.
    // Registering one with OpLongArith would take the wrong operands off the stack.
    for (uint16_t op : {OP_LI_PLUSA, OP_LI_MINUSA, OP_LI_MULA, OP_LI_DIVA, OP_LI_MODA, OP_LI_ANDA, OP_LI_ORA, OP_LI_XORA,
                        OP_LI_LSHIFTA, OP_LI_RSHIFTA, OP_LI_INC, OP_LI_DEC})
        CPellamVM::SetInstructionHandler(op, OpLongCompound);
}

}  // namespace orvanevm

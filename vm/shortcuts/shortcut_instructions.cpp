// The shortcut instructions: fused forms of frequent sequences that name a
// slot of the current local, this or global page by operand. The dispatcher
// runs the hottest ones itself and hands them here whenever a check of its
// fast path fails, so every failure is reported from this one place: a slot
// index outside its page, a page that is not there, a slot that names no
// string or array page, a program string that does not exist.
#include "vm/shortcuts/shortcut_instructions.h"

#include <string>

#include "vm/machine/pellam_vm.h"
#include "vm/machine/vm_arith.h"

namespace orvanevm {
namespace {

// An opcode without an entry or a name yields "?", so the reports can be formatted without a null
// check.
const char* NameOf(uint16_t op) {
    const OpcodeInfo* info = FindOpcode(op);
    return info && info->name ? info->name : "?";
}

// Slot k of page p, or null after reporting.
int32_t* SlotAt(CPellamVM& vm, uint16_t op, int32_t p, int32_t k) {
    CMemoryFrame* page = vm.Pages().GetPage(p);
    // The cast turns a negative index into a large unsigned number, so one comparison rejects both
    // ends: -1 becomes 4294967295. The page is tested first because the count is read from it; a
    // missing page is reported with a count of -1.
    if (!page || static_cast<uint32_t>(k) >= page->SlotCount()) {
        vm.ReportInstructionError(NameOf(op), "範囲外アクセスエラー\n(Page = %d, Index = %d)\n要素数 = %d", p, k,
                                  page ? static_cast<int32_t>(page->SlotCount()) : -1);
        return nullptr;
    }
    // This points into the page itself: handlers such as LocalInc and SetConst change machine
    // state by writing through it.
    return &page->Slots()[k];
}
int32_t* Local(CPellamVM& vm, uint16_t op, int32_t l) { return SlotAt(vm, op, vm.LocalPageNumber(), l); }
int32_t* Member(CPellamVM& vm, uint16_t op, int32_t m) { return SlotAt(vm, op, vm.ThisPageNumber(), m); }
int32_t* Global(CPellamVM& vm, uint16_t op, int32_t g) { return SlotAt(vm, op, vm.GlobalPageNumber(), g); }

enum Base { kLocal, kMember, kGlobal };
// The handlers pass b as a template argument, so one body can serve the three pages. The page
// number is asked of the machine at the moment of use.
int32_t* Var(CPellamVM& vm, uint16_t op, Base b, int32_t k) {
    return b == kLocal ? Local(vm, op, k) : b == kMember ? Member(vm, op, k) : Global(vm, op, k);
}

// The string page whose number a slot holds, or null after reporting.
CMemoryFrame* StringPage(CPellamVM& vm, uint16_t op, int32_t s) {
    CMemoryFrame* page = vm.Pages().GetPage(s);
    // A live page is not enough: an int slot holding 0 names page 0, the global page, which exists
    // but is no string page.
    if (!page || page->kind != kStringPage) {
        vm.ReportInstructionError(NameOf(op), "文字列ページ【 %d 】の取得に失敗しました", s);
        return nullptr;
    }
    return page;
}
// The string page held in a variable's slot.
CMemoryFrame* StringVar(CPellamVM& vm, uint16_t op, Base b, int32_t k, int32_t* number = nullptr) {
    // Two failures can be reported from here: the variable's slot lies outside its page, or the
    // number in it names no string page. `number` may be left null.
    int32_t* slot = Var(vm, op, b, k);
    if (!slot) return nullptr;
    if (number) *number = *slot;
    return StringPage(vm, op, *slot);
}
// `number` is written only on success; callers pass an uninitialised variable and may read it
// after a non-null result.
CMemoryFrame* ArrayVar(CPellamVM& vm, uint16_t op, Base b, int32_t k, int32_t* number) {
    int32_t* slot = Var(vm, op, b, k);
    if (!slot) return nullptr;
    CMemoryFrame* page = vm.Pages().GetPage(*slot);
    if (!page || page->kind != kArrayPage) {
        vm.ReportInstructionError(NameOf(op), "配列ページ【 %d 】の取得に失敗しました", *slot);
        return nullptr;
    }
    *number = *slot;
    return page;
}
// A program string; null after reporting when there is none.
const char* ProgramString(CPellamVM& vm, uint16_t op, int32_t s) {
    const char* text = vm.Image().GetStringConstant(s);
    if (!text) vm.ReportInstructionError(NameOf(op), "文字列定数【 %d 】が存在しません", s);
    return text;
}

// PopValues puts the top of the stack in w[0]. The program pushed page, then slot, so the slot
// comes out first. On failure p and i stay unset.
bool Pop2(CPellamVM& vm, int32_t* p, int32_t* i) {
    int32_t w[2];
    if (!vm.PopValues(w, 2)) return false;
    *i = w[0];
    *p = w[1];
    return true;
}

// Emptiness as S_EMPTY sees it: a buffer that starts with the NUL.
int32_t TextEmpty(const CMemoryFrame* page) { return page->block.data && page->block.size > 0 && page->block.data[0] == 0; }

// ---------------------------------------------------------------- variables

template <Base b>
void PushVar(CPellamVM& vm, uint16_t op) {
    // Operands are read before any check, here and in the other handlers, so a failing instruction
    // has still stepped over its own operands.
    const int32_t k = vm.ReadOperand();
    if (int32_t* s = Var(vm, op, b, k)) vm.PushValue(*s);
}

void LocalInc(CPellamVM& vm, uint16_t op) {
    const int32_t l = vm.ReadOperand();
    // The sum goes through arith::Add; a plain + on int32_t would be undefined behaviour when the
    // slot holds 2147483647.
    if (int32_t* s = Local(vm, op, l)) *s = arith::Add(*s, 1);
}
void LocalDec(CPellamVM& vm, uint16_t op) {
    const int32_t l = vm.ReadOperand();
    if (int32_t* s = Local(vm, op, l)) *s = arith::Sub(*s, 1);
}
void LocalSub(CPellamVM& vm, uint16_t op) {
    const int32_t l = vm.ReadOperand();
    const int32_t v = vm.ReadOperand();
    if (int32_t* s = Local(vm, op, l)) *s = arith::Sub(*s, v);
}
template <Base b>
void SetConst(CPellamVM& vm, uint16_t op) {
    const int32_t k = vm.ReadOperand();
    const int32_t v = vm.ReadOperand();
    if (int32_t* s = Var(vm, op, b, k)) *s = v;
}
// destination[k] = source[j] (as bool when asked)
template <Base d, Base s, bool kBool = false>
void SetVar(CPellamVM& vm, uint16_t op) {
    const int32_t k = vm.ReadOperand();
    const int32_t j = vm.ReadOperand();
    // The source is looked up and copied before the destination, so if both indexes are wrong the
    // report names the source. With kBool a source of -2 is stored as 1.
    const int32_t* from = Var(vm, op, s, j);
    if (!from) return;
    const int32_t v = kBool ? (*from != 0) : *from;
    if (int32_t* to = Var(vm, op, d, k)) *to = v;
}

void LocalSlotSet(CPellamVM& vm, uint16_t op) {
    const int32_t l = vm.ReadOperand();
    const int32_t i = vm.ReadOperand();
    const int32_t v = vm.ReadOperand();
    const int32_t* q = Local(vm, op, l);
    if (!q) return;
    // The local's content is itself a page number, so this second lookup checks i against that
    // page, and a failure is reported with that page's number.
    if (int32_t* s = SlotAt(vm, op, *q, i)) *s = v;
}

void PageSlot(CPellamVM& vm, uint16_t op) {
    const int32_t i = vm.ReadOperand();
    int32_t p;
    // The page number is popped before the index is checked, so a failed lookup leaves the stack
    // one word shorter and without a result.
    if (!vm.PopValue(&p)) return;
    if (const int32_t* s = SlotAt(vm, op, p, i)) vm.PushValue(*s);
}
void PageSlot2(CPellamVM& vm, uint16_t op) {
    const int32_t i = vm.ReadOperand();
    const int32_t j = vm.ReadOperand();
    int32_t p;
    if (!vm.PopValue(&p)) return;
    const int32_t* q = SlotAt(vm, op, p, i);
    if (!q) return;
    if (const int32_t* s = SlotAt(vm, op, *q, j)) vm.PushValue(*s);
}
void PushMemberSlot(CPellamVM& vm, uint16_t op) {
    const int32_t m = vm.ReadOperand();
    const int32_t i = vm.ReadOperand();
    const int32_t* q = Member(vm, op, m);
    if (!q) return;
    if (const int32_t* s = SlotAt(vm, op, *q, i)) vm.PushValue(*s);
}
void PushMemberSlot2(CPellamVM& vm, uint16_t op) {
    const int32_t m = vm.ReadOperand();
    const int32_t i = vm.ReadOperand();
    const int32_t j = vm.ReadOperand();
    // Three hops follow, and each is checked before its content serves as the next page number:
    // member m, slot i of that struct, slot j of the struct below.
    const int32_t* q = Member(vm, op, m);
    if (!q) return;
    const int32_t* r = SlotAt(vm, op, *q, i);
    if (!r) return;
    if (const int32_t* s = SlotAt(vm, op, *r, j)) vm.PushValue(*s);
}

// The reference pair (local[l], local[l+1]).
bool LocalRef(CPellamVM& vm, uint16_t op, int32_t l, int32_t* q, int32_t* j) {
    if (vm.Pages().ReadSlotPair(vm.LocalPageNumber(), l, q, j)) return true;
    // The report shows both indexes, and arith::Add keeps l + 1 defined for the largest operand.
    // The reporter's result is handed back as this function's failure value.
    return vm.ReportInstructionError(NameOf(op), "取得範囲外エラー Page=%d,Index=%d,%d\n", vm.LocalPageNumber(), l,
                                     arith::Add(l, 1));
}
void PushLocalRef(CPellamVM& vm, uint16_t op) {
    const int32_t l = vm.ReadOperand();
    int32_t q, j;
    if (!LocalRef(vm, op, l, &q, &j)) return;
    // Page first, slot on top: the order in which Pop2 takes them back. If the first push fails,
    // the second is not tried.
    if (vm.PushValue(q)) vm.PushValue(j);
}
void RefSetMember(CPellamVM& vm, uint16_t op) {
    const int32_t l = vm.ReadOperand();
    const int32_t m = vm.ReadOperand();
    int32_t q, j;
    if (!LocalRef(vm, op, l, &q, &j)) return;
    const int32_t* x = Member(vm, op, m);
    if (!x) return;
    // Reference, source and destination are checked in this order and the write comes last, so a
    // failure on the way leaves the slots unchanged.
    const int32_t v = *x;
    if (int32_t* s = SlotAt(vm, op, q, j)) *s = v;
}
void RefSetMemberSlot(CPellamVM& vm, uint16_t op) {
    // The member operand comes before the local here, the reverse of RefSetMember. Reads in the
    // other order would still run but address the wrong slots.
    const int32_t m = vm.ReadOperand();
    const int32_t l = vm.ReadOperand();
    const int32_t i = vm.ReadOperand();
    int32_t q, j;
    if (!LocalRef(vm, op, l, &q, &j)) return;
    const int32_t* r = Member(vm, op, m);
    if (!r) return;
    const int32_t* x = SlotAt(vm, op, *r, i);
    if (!x) return;
    const int32_t v = *x;
    if (int32_t* s = SlotAt(vm, op, q, j)) *s = v;
}

// ---------------------------------------------------------------- conditions

enum Cmp { kLt, kGte, kGt, kNe, kEq };
// x is the slot's value and v the operand, so kLt means that the slot is below the constant.
constexpr bool Test(Cmp c, int32_t x, int32_t v) {
    switch (c) {
        case kLt: return x < v;
        case kGte: return x >= v;
        case kGt: return x > v;
        case kNe: return x != v;
        case kEq: return x == v;
    }
    return false;
}
template <Base b, Cmp c>
void IfConst(CPellamVM& vm, uint16_t op) {
    const int32_t k = vm.ReadOperand();
    const int32_t v = vm.ReadOperand();
    const int32_t a = vm.ReadOperand();
    const int32_t* s = Var(vm, op, b, k);
    // Without a jump, execution goes on with the next instruction, since the target a has already
    // been read. With kGte and v = 3, a slot of 3 jumps and one of 2 falls through.
    if (s && Test(c, *s, v)) vm.JumpTo(a, NameOf(op));
}
void IfMemberNeLocal(CPellamVM& vm, uint16_t op) {
    const int32_t m = vm.ReadOperand();
    const int32_t l = vm.ReadOperand();
    const int32_t a = vm.ReadOperand();
    const int32_t* x = Member(vm, op, m);
    if (!x) return;
    const int32_t* y = Local(vm, op, l);
    if (y && *x != *y) vm.JumpTo(a, NameOf(op));
}
void IfMemberZero(CPellamVM& vm, uint16_t op) {
    const int32_t m = vm.ReadOperand();
    const int32_t a = vm.ReadOperand();
    const int32_t* x = Member(vm, op, m);
    if (x && *x == 0) vm.JumpTo(a, NameOf(op));
}
void IfMemberArrayNotEmpty(CPellamVM& vm, uint16_t op) {
    const int32_t m = vm.ReadOperand();
    const int32_t a = vm.ReadOperand();
    int32_t number;
    const CMemoryFrame* page = ArrayVar(vm, op, kMember, m, &number);
    if (!page) return;
    // The innermost size, read along the first element at each level.
    for (int depth = 0; depth < kMaxArrayRank && page; ++depth) {
        // This check must precede the read of Slots()[0] further down. For a two-level array the
        // first pass finds level 1 and moves to row 0; the second finds level 0 and jumps if row 0
        // has elements. An empty row 0 means no jump, whatever row 1 holds.
        if (!page->allocated || page->ElementCount() == 0) return;
        if (page->level <= 0) {
            vm.JumpTo(a, NameOf(op));
            return;
        }
        // A null result here ends the loop through its condition, without a jump.
        page = vm.Pages().GetPage(page->Slots()[0]);
    }
}
void IfStringNeConst(CPellamVM& vm, uint16_t op) {
    const int32_t s = vm.ReadOperand();
    const int32_t a = vm.ReadOperand();
    int32_t p, i;
    if (!Pop2(vm, &p, &i)) return;
    const int32_t* slot = SlotAt(vm, op, p, i);
    if (!slot) return;
    const CMemoryFrame* text = StringPage(vm, op, *slot);
    if (!text) return;
    const char* c = ProgramString(vm, op, s);
    // The page's text is compared in place and by content, so no temporary string is created, as
    // S_REF would do.
    if (c && text->Text() != std::string_view(c)) vm.JumpTo(a, NameOf(op));
}
void MemberGt(CPellamVM& vm, uint16_t op) {
    const int32_t m = vm.ReadOperand();
    const int32_t v = vm.ReadOperand();
    if (const int32_t* x = Member(vm, op, m)) vm.PushValue(*x > v);
}
void LocalOutside(CPellamVM& vm, uint16_t op) {
    const int32_t l = vm.ReadOperand();
    const int32_t lo = vm.ReadOperand();
    const int32_t hi = vm.ReadOperand();
    // The range is half open: with lo = 0 and hi = 10, a value of 9 pushes 0 and 10 pushes 1.
    if (const int32_t* x = Local(vm, op, l)) vm.PushValue(*x < lo || *x >= hi);
}

// ---------------------------------------------------------------- method calls

void ThisCallMethod(CPellamVM& vm, uint16_t op) {
    const int32_t f = vm.ReadOperand();
    vm.CallMethodNoArgs(vm.ThisPageNumber(), f, NameOf(op));
}
void MemberCallMethod(CPellamVM& vm, uint16_t op) {
    const int32_t m = vm.ReadOperand();
    const int32_t f = vm.ReadOperand();
    if (const int32_t* s = Member(vm, op, m)) vm.CallMethodNoArgs(*s, f, NameOf(op));
}
void MemberSlotCallMethod(CPellamVM& vm, uint16_t op) {
    const int32_t m = vm.ReadOperand();
    const int32_t i = vm.ReadOperand();
    const int32_t f = vm.ReadOperand();
    const int32_t* q = Member(vm, op, m);
    if (!q) return;
    if (const int32_t* s = SlotAt(vm, op, *q, i)) vm.CallMethodNoArgs(*s, f, NameOf(op));
}

// ---------------------------------------------------------------- strings

void PushCopy(CPellamVM& vm, uint16_t op, int32_t s) {
    // The check comes first so that a number naming no string page is reported under this
    // instruction. What gets pushed is the number of a copy, so whatever consumes the word does
    // not work on the variable's own page.
    if (!StringPage(vm, op, s)) return;
    const int32_t t = vm.Pages().CopyToTemporaryString(s);
    if (t < 0) {
        vm.ReportInstructionError(NameOf(op), "文字列ページ【 %d 】の取得に失敗しました", s);
        return;
    }
    vm.PushValue(t);
}
template <Base b>
void StringRef(CPellamVM& vm, uint16_t op) {
    const int32_t k = vm.ReadOperand();
    if (const int32_t* s = Var(vm, op, b, k)) PushCopy(vm, op, *s);
}
void PageStringRef(CPellamVM& vm, uint16_t op) {
    const int32_t i = vm.ReadOperand();
    int32_t p;
    if (!vm.PopValue(&p)) return;
    if (const int32_t* s = SlotAt(vm, op, p, i)) PushCopy(vm, op, *s);
}

void AssignConst(CPellamVM& vm, uint16_t op) {
    const int32_t s = vm.ReadOperand();
    int32_t d;
    if (!vm.PopValue(&d)) return;
    if (!StringPage(vm, op, d)) return;
    // A missing program string is not reported here: the text "(null)" is stored instead, which is
    // why ProgramString is not used.
    const char* text = vm.Image().GetStringConstant(s);
    vm.Pages().SetText(d, text ? text : "(null)");
}
void AssignText(CPellamVM& vm, uint16_t op, int32_t d, int32_t s) {
    // Both pages are checked before anything is written. The destination goes first; if it fails,
    // the source is not looked at.
    if (!StringPage(vm, op, d) || !StringPage(vm, op, s)) return;
    vm.Pages().AssignText(d, s);
}
template <Base b>
void AssignFrom(CPellamVM& vm, uint16_t op) {
    const int32_t k = vm.ReadOperand();
    int32_t d;
    if (!vm.PopValue(&d)) return;
    if (const int32_t* s = Var(vm, op, b, k)) AssignText(vm, op, d, *s);
}
void AssignVar(CPellamVM& vm, uint16_t op) {
    int32_t w[3];  // i p d
    if (!vm.PopValues(w, 3)) return;
    const int32_t i = w[0], p = w[1], d = w[2];
    int32_t s;
    // A bad source pair is reported through ReportMachineError with its own text and without the
    // instruction's name, not through SlotAt.
    if (!vm.Pages().ReadSlot(p, i, &s)) {
        vm.ReportMachineError("文字列ページの取得に失敗しました\nページ = %d, インデックス = %d", p, i);
        return;
    }
    AssignText(vm, op, d, s);
}
template <Base b>
void VarAssignLocal(CPellamVM& vm, uint16_t op) {
    const int32_t k = vm.ReadOperand();
    const int32_t l = vm.ReadOperand();
    const int32_t* d = Var(vm, op, b, k);
    if (!d) return;
    const int32_t dst = *d;
    if (const int32_t* s = Local(vm, op, l)) AssignText(vm, op, dst, *s);
}
void AssignFuncName(CPellamVM& vm, uint16_t op) {
    int32_t w[2];  // n d
    if (!vm.PopValues(w, 2)) return;
    const int32_t n = w[0], d = w[1];
    if (!StringPage(vm, op, d)) return;
    std::string name;
    // The debugger's view of the call stack, offered in debug mode only.
    if (vm.IsDebugMode() && n >= 0 && n < vm.CallDepth()) {
        const CMemoryFrame* local = vm.Pages().GetPage(vm.CallStackPage(n));
        const FunctionInfo* fn = local ? vm.Image().GetFunction(local->owner) : nullptr;
        if (fn) name = fn->name;
    }
    vm.Pages().SetText(d, name);
}

template <bool kEqual>
void MemberStringLocal(CPellamVM& vm, uint16_t op) {
    const int32_t m = vm.ReadOperand();
    const int32_t l = vm.ReadOperand();
    const CMemoryFrame* x = StringVar(vm, op, kMember, m);
    if (!x) return;
    const CMemoryFrame* y = StringVar(vm, op, kLocal, l);
    if (!y) return;
    // Comparing the result with kEqual flips it for the not-equal instruction: equal texts push 1
    // when kEqual is true and 0 when it is false.
    vm.PushValue((x->Text() == y->Text()) == kEqual);
}
template <Base b, bool kEqual>
void StringConst(CPellamVM& vm, uint16_t op) {
    const int32_t k = vm.ReadOperand();
    const int32_t s = vm.ReadOperand();
    const CMemoryFrame* x = StringVar(vm, op, b, k);
    if (!x) return;
    const char* c = ProgramString(vm, op, s);
    if (c) vm.PushValue((x->Text() == std::string_view(c)) == kEqual);
}
template <Base b>
void StringEmpty(CPellamVM& vm, uint16_t op) {
    const int32_t k = vm.ReadOperand();
    // TextEmpty looks at the first byte alone; a string page without a buffer counts as not empty
    // and pushes 0.
    if (const CMemoryFrame* x = StringVar(vm, op, b, k)) vm.PushValue(TextEmpty(x));
}
void StringEmptyVar(CPellamVM& vm, uint16_t op) {
    int32_t p, i;
    if (!Pop2(vm, &p, &i)) return;
    const int32_t* s = SlotAt(vm, op, p, i);
    if (!s) return;
    if (const CMemoryFrame* x = StringPage(vm, op, *s)) vm.PushValue(TextEmpty(x));
}

// ---------------------------------------------------------------- structs and arrays

void SrAssign(CPellamVM& vm, uint16_t) {
    int32_t p, i;
    if (!Pop2(vm, &p, &i)) return;
    int32_t s;
    // Page and slot are tested separately so that the two failures get separate messages. These
    // spell out the instruction's name themselves, so the op parameter stays unnamed.
    const CMemoryFrame* page = vm.Pages().GetPage(p);
    if (!page) {
        vm.ReportMachineError("ページフレームの取得に失敗：命令コード【 SH_SR_ASSIGN 】");
        return;
    }
    if (!vm.Pages().ReadSlot(p, i, &s)) {
        vm.ReportMachineError("構造体ページ番号の取得に失敗：命令コード【 SH_SR_ASSIGN 】");
        return;
    }
    int32_t d;
    // The destination lies below the source pair and is popped only once the source is resolved;
    // after a failed lookup it stays on the stack.
    if (!vm.PopValue(&d)) return;
    vm.Pages().AssignStruct(d, s);
}
void MemberSrRef(CPellamVM& vm, uint16_t op) {
    const int32_t m = vm.ReadOperand();
    const int32_t t = vm.ReadOperand();
    const int32_t* s = Member(vm, op, m);
    if (!s) return;
    const int32_t copy = vm.Pages().DuplicateStructPage(*s, t);
    // Page 0 is the global page: a failed copy is an error rather than that number.
    if (copy < 0) {
        vm.ReportMachineError("構造体のコピー生成に失敗：命令コード【 SH_MEMBER_SR_REF 】");
        return;
    }
    vm.PushValue(copy);
}
template <Base b>
void ArrayNumof(CPellamVM& vm, uint16_t op) {
    const int32_t k = vm.ReadOperand();
    int32_t number;
    // The count is that of the array page named by the slot, so for nested arrays it is the number
    // of rows, not of values.
    if (const CMemoryFrame* a = ArrayVar(vm, op, b, k, &number)) vm.PushValue(static_cast<int32_t>(a->ElementCount()));
}
template <Base b, bool kString>
void PushBackLocal(CPellamVM& vm, uint16_t op) {
    const int32_t k = vm.ReadOperand();
    const int32_t l = vm.ReadOperand();
    int32_t a;
    if (!ArrayVar(vm, op, b, k, &a)) return;
    const int32_t* s = Local(vm, op, l);
    if (!s) return;
    // Strings are checked here so that a bad number is reported under this instruction; a struct's
    // number goes to PushBackStruct as found in the slot.
    if (kString) {
        if (!StringPage(vm, op, *s)) return;
        vm.Pages().PushBackString(a, *s);
    } else {
        vm.Pages().PushBackStruct(a, *s);
    }
}
void FindString(CPellamVM& vm, uint16_t op) {
    int32_t w[6];  // j q end start i p
    if (!vm.PopValues(w, 6)) return;
    const int32_t j = w[0], q = w[1], end = w[2], start = w[3], i = w[4], p = w[5];
    CMemoryFrameManager& m = vm.Pages();
    int32_t a, s;
    // A missing array is not an error: `array` becomes null and the search ends with -1. A missing
    // search string is one, and then nothing is pushed.
    const CMemoryFrame* array = m.ReadSlot(p, i, &a) ? m.GetPage(a) : nullptr;
    if (!m.ReadSlot(q, j, &s)) {
        vm.ReportInstructionError(NameOf(op), "範囲外アクセスエラー\n(Page = %d, Index = %d)\n要素数 = %d", q, j,
                                  m.GetSlotCount(q));
        return;
    }
    const CMemoryFrame* needle = StringPage(vm, op, s);
    if (!needle) return;
    int32_t found = -1;
    // Only a one-dimensional string array is searched; another kind of page or element type leaves
    // `found` at -1.
    if (array && array->kind == kArrayPage && array->level == 0 && array->arrayType == kTypeStringArray) {
        const uint32_t count = array->ElementCount();
        // k is 64 bits wide so that it compares correctly with both the signed end and the
        // unsigned count. A negative start counts as 0 and end is exclusive: start = -2, end = 4
        // over 3 elements looks at 0, 1 and 2.
        for (int64_t k = start < 0 ? 0 : start; k < end && k < count; ++k) {
            const CMemoryFrame* e = m.GetPage(array->Slots()[k]);
            if (e && e->Text() == needle->Text()) {
                found = static_cast<int32_t>(k);
                break;
            }
        }
    }
    vm.PushValue(found);
}

}  // namespace

// Handlers are stored through a static function of CPellamVM, so no machine object is needed.
// Calling this again stores the same handlers.
void InstallShortcutInstructions() {
    struct Entry {
        uint16_t op;
        InstructionHandler h;
    };
    // SetVar's template arguments give the destination first, as the instruction names do:
    // SH_GLOBAL_SET_LOCAL takes kGlobal, kLocal. A swapped pair would still compile and copy the
    // other way.
    static const Entry kEntries[] = {
        {OP_SH_PUSH_GLOBAL, PushVar<kGlobal>},
        {OP_SH_PUSH_LOCAL, PushVar<kLocal>},
        {OP_SH_PUSH_MEMBER, PushVar<kMember>},
        {OP_SH_LOCAL_INC, LocalInc},
        {OP_SH_LOCAL_DEC, LocalDec},
        {OP_SH_LOCAL_SET, SetConst<kLocal>},
        {OP_SH_LOCAL_SUB, LocalSub},
        {OP_SH_MEMBER_SET_LOCAL, SetVar<kMember, kLocal>},
        {OP_SH_MEMBER_SET, SetConst<kMember>},
        {OP_SH_GLOBAL_SET_LOCAL, SetVar<kGlobal, kLocal>},
        {OP_SH_MEMBER_SET_BOOL, SetVar<kMember, kLocal, true>},
        {OP_SH_LOCAL_SET_MEMBER, SetVar<kLocal, kMember>},
        {OP_SH_GLOBAL_SET, SetConst<kGlobal>},
        {OP_SH_LOCAL_SLOT_SET, LocalSlotSet},
        {OP_SH_PAGE_SLOT, PageSlot},
        {OP_SH_PAGE_SLOT2, PageSlot2},
        {OP_SH_PUSH_MEMBER_SLOT, PushMemberSlot},
        {OP_SH_PUSH_MEMBER_SLOT2, PushMemberSlot2},
        {OP_SH_PUSH_LOCAL_REF, PushLocalRef},
        {OP_SH_REF_SET_MEMBER, RefSetMember},
        {OP_SH_REF_SET_MEMBER_SLOT, RefSetMemberSlot},
        {OP_SH_IF_LOCAL_LT, IfConst<kLocal, kLt>},
        {OP_SH_IF_LOCAL_GTE, IfConst<kLocal, kGte>},
        {OP_SH_IF_LOCAL_GT, IfConst<kLocal, kGt>},
        {OP_SH_IF_LOCAL_NE, IfConst<kLocal, kNe>},
        {OP_SH_IF_MEMBER_NE_LOCAL, IfMemberNeLocal},
        {OP_SH_IF_MEMBER_GT, IfConst<kMember, kGt>},
        {OP_SH_IF_MEMBER_NE, IfConst<kMember, kNe>},
        {OP_SH_IF_MEMBER_EQ, IfConst<kMember, kEq>},
        {OP_SH_IF_MEMBER_ZERO, IfMemberZero},
        {OP_SH_IF_MEMBER_A_NOTEMPTY, IfMemberArrayNotEmpty},
        {OP_SH_IF_S_NE_CONST, IfStringNeConst},
        {OP_SH_MEMBER_GT, MemberGt},
        {OP_SH_LOCAL_OUTSIDE, LocalOutside},
        {OP_SH_THIS_CALLMETHOD, ThisCallMethod},
        {OP_SH_MEMBER_CALLMETHOD, MemberCallMethod},
        {OP_SH_MEMBER_SLOT_CALLMETHOD, MemberSlotCallMethod},
        {OP_SH_LOCAL_S_REF, StringRef<kLocal>},
        {OP_SH_MEMBER_S_REF, StringRef<kMember>},
        {OP_SH_GLOBAL_S_REF, StringRef<kGlobal>},
        {OP_SH_PAGE_S_REF, PageStringRef},
        {OP_SH_S_ASSIGN_CONST, AssignConst},
        {OP_SH_S_ASSIGN_LOCAL, AssignFrom<kLocal>},
        {OP_SH_S_ASSIGN_MEMBER, AssignFrom<kMember>},
        {OP_SH_S_ASSIGN_GLOBAL, AssignFrom<kGlobal>},
        {OP_SH_S_ASSIGN_VAR, AssignVar},
        {OP_SH_LOCAL_S_ASSIGN_LOCAL, VarAssignLocal<kLocal>},
        {OP_SH_MEMBER_S_ASSIGN_LOCAL, VarAssignLocal<kMember>},
        {OP_SH_S_ASSIGN_FUNC_NAME, AssignFuncName},
        {OP_SH_MEMBER_S_EQ_LOCAL, MemberStringLocal<true>},
        {OP_SH_MEMBER_S_NE_LOCAL, MemberStringLocal<false>},
        {OP_SH_LOCAL_S_EQ_CONST, StringConst<kLocal, true>},
        {OP_SH_LOCAL_S_NE_CONST, StringConst<kLocal, false>},
        {OP_SH_MEMBER_S_NE_CONST, StringConst<kMember, false>},
        {OP_SH_GLOBAL_S_NE_CONST, StringConst<kGlobal, false>},
        {OP_SH_LOCAL_S_EMPTY, StringEmpty<kLocal>},
        {OP_SH_MEMBER_S_EMPTY, StringEmpty<kMember>},
        {OP_SH_GLOBAL_S_EMPTY, StringEmpty<kGlobal>},
        {OP_SH_S_EMPTY_VAR, StringEmptyVar},
        {OP_SH_SR_ASSIGN, SrAssign},
        {OP_SH_MEMBER_SR_REF, MemberSrRef},
        {OP_SH_GLOBAL_A_NUMOF, ArrayNumof<kGlobal>},
        {OP_SH_MEMBER_A_NUMOF, ArrayNumof<kMember>},
        {OP_SH_MEMBER_A_PUSHBACK_SR, PushBackLocal<kMember, false>},
        {OP_SH_GLOBAL_A_PUSHBACK_SR, PushBackLocal<kGlobal, false>},
        {OP_SH_LOCAL_A_PUSHBACK_SR, PushBackLocal<kLocal, false>},
        {OP_SH_LOCAL_A_PUSHBACK_S, PushBackLocal<kLocal, true>},
        {OP_SH_GLOBAL_A_PUSHBACK_S, PushBackLocal<kGlobal, true>},
        {OP_SH_MEMBER_A_PUSHBACK_S, PushBackLocal<kMember, true>},
        {OP_SH_A_FIND_S, FindString},
    };
    // A forgotten or extra line stops the build. The check counts lines and does not compare them;
    // the number has to agree with the case count in the differential test.
    static_assert(sizeof kEntries / sizeof kEntries[0] == 70);
    for (const Entry& e : kEntries) CPellamVM::SetInstructionHandler(e.op, e.h);
}

}  // namespace orvanevm

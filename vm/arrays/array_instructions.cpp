// Struct and array instructions. Each works on pages through the page
// manager and holds page numbers, never page pointers, across anything that
// can run script code (constructors, destructors, comparison functions).
#include "vm/arrays/array_instructions.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "vm/machine/pellam_vm.h"
#include "include/value_types.h"

namespace orvanevm {
namespace {

// Handlers for struct and array opcodes that pop their operands off the machine's stack, turn a
// page and slot pair into the number of the page held there, and let the page manager do the
// allocating, copying and releasing. Look is the outcome of that lookup, so an instruction can
// word its own error for the stage that failed. Push-back, pop-back and realloc share one resize
// rule, and the sorts share one insertion sort that takes the ordering as a parameter. A handler
// that fails reports and returns early. The installer at the end ties the handlers to their
// opcodes.
enum class Look { kOk, kNoPage, kBadIndex, kNoArray };

// The array held at (p, i): page p, slot i in range, an array page in it.
Look LookupArray(CPellamVM& vm, int32_t p, int32_t i, int32_t* a) {
    const CMemoryFrame* page = vm.Pages().GetPage(p);
    if (!page) return Look::kNoPage;
    // The cast folds the negative test into the upper bound: an index of -1 becomes 4294967295 and
    // fails the same comparison as an index past the end.
    if (static_cast<uint32_t>(i) >= page->SlotCount()) return Look::kBadIndex;
    *a = page->Slots()[i];
    // The slot's value is already in *a when its kind is tested, so after kNoArray a caller may
    // still print the number, as OpPushBack does. After kNoPage or kBadIndex *a has not been
    // written.
    const CMemoryFrame* array = vm.Pages().GetPage(*a);
    return array && array->kind == kArrayPage ? Look::kOk : Look::kNoArray;
}

// Fetches the page by number without testing its kind, so callers look the array up first. Called
// again after a step that may run script code, it gives the page's present address, or null if the
// page is gone.
CMemoryFrame* ArrayPage(CPellamVM& vm, int32_t a) { return vm.Pages().GetPage(a); }

// Leaf arrays of strings and structs, and arrays of arrays, own their elements' pages.
bool OwnsElementPages(const CMemoryFrame* a) {
    // The level has to be tested as well as the type, because arrayType names the leaf type at
    // every level: the outer page of a two-dimensional int array says int, yet its slots hold the
    // page numbers of sub-arrays.
    return a->level > 0 || a->arrayType == kTypeStringArray || a->arrayType == kTypeStructArray;
}

// Lookup with the messages most instructions share: "ページフレームの取得に失敗１"
// and "配列ページ番号の取得に失敗１" under the instruction's tag. kNoArray is left
// to the caller.
Look LookupTagged(CPellamVM& vm, const char* tag, int32_t p, int32_t i, int32_t* a) {
    // On a failure of the first two kinds the message is already out when this returns, so callers
    // just leave. Only kNoArray still needs an answer, which some callers give as a message and
    // others as a pushed result.
    const Look r = LookupArray(vm, p, i, a);
    if (r == Look::kNoPage) vm.ReportInstructionError(tag, "ページフレームの取得に失敗１");
    if (r == Look::kBadIndex) vm.ReportInstructionError(tag, "配列ページ番号の取得に失敗１");
    return r;
}

// words[0] receives the top of the stack, so the operand lists beside the arrays below read in
// reverse of the order the program pushed them: a push of p, i, v arrives as v, i, p.
bool Pop(CPellamVM& vm, int32_t* words, int32_t n) { return vm.PopValues(words, n); }

// ---------------------------------------------------------------- structs

void OpSrPop(CPellamVM& vm, uint16_t) {
    int32_t s;
    if (!vm.PopValue(&s)) return;
    // -1 stands for no struct, so there is no page to release.
    if (s != -1) vm.Pages().ReleasePage(s);
}

void OpSrAssign(CPellamVM& vm, uint16_t) {
    int32_t w[2];  // s d
    if (!Pop(vm, w, 2)) return;
    const int32_t s = w[0], d = w[1];
    // The destination is tested before the source, so with both at -1 the message is the one about
    // the destination.
    if (d == -1) {
        vm.ReportMachineError("構造体代入先が存在しません");
        return;
    }
    if (s == -1) {
        vm.ReportMachineError("構造体代入元が存在しません");
        return;
    }
    if (!vm.Pages().AssignStruct(d, s)) {
        vm.ReportMachineError("構造体のコピーに失敗しました：命令コード【 SR_ASSIGN 】");
        return;
    }
    // The source number goes back on the stack as the value of the assignment, which leaves the
    // page in the program's hands: nothing is released here.
    vm.PushValue(s);
}

void OpSrRef(CPellamVM& vm, uint16_t) {
    // The struct type comes from the instruction stream and is read ahead of the early returns, so
    // a failed pop or lookup does not leave the operand unread.
    const int32_t t = vm.ReadOperand();
    int32_t w[2];  // i p
    if (!Pop(vm, w, 2)) return;
    const int32_t i = w[0], p = w[1];
    const CMemoryFrame* page = vm.Pages().GetPage(p);
    if (!page) {
        vm.ReportMachineError("ページフレームの取得に失敗：命令コード【 SR_REF 】");
        return;
    }
    if (static_cast<uint32_t>(i) >= page->SlotCount()) {
        vm.ReportMachineError("構造体ページ番号の取得に失敗：命令コード【 SR_REF 】");
        return;
    }
    // What goes on the stack is a separate copy of the struct in the slot, so later changes to it
    // leave the original alone. The page pointer is not used after this call, since duplicating
    // may run script code.
    const int32_t s2 = vm.Pages().DuplicateStructPage(page->Slots()[i], t);
    if (s2 < 0) {
        vm.ReportMachineError("構造体のコピー生成に失敗：命令コード【 SR_REF 】");
        return;
    }
    vm.PushValue(s2);
}

// Does the work of SR_REF for a struct whose page number is itself on the stack, so there is no
// slot to look up and the failure message can name both page and type.
void OpSrRef2(CPellamVM& vm, uint16_t) {
    const int32_t t = vm.ReadOperand();
    int32_t s;
    if (!vm.PopValue(&s)) return;
    const int32_t s2 = vm.Pages().DuplicateStructPage(s, t);
    if (s2 < 0) {
        vm.ReportMachineError("構造体のコピー生成に失敗：命令コード【 SR_REF2 】\nStructPage = %d, StructNumber = %d", s, t);
        return;
    }
    vm.PushValue(s2);
}

void OpLocalCreate(CPellamVM& vm, uint16_t) {
    // The two operands must be read in this order, slot first and struct type second, as they
    // stand in the instruction stream.
    const int32_t i = vm.ReadOperand();
    const int32_t t = vm.ReadOperand();
    const int32_t s = vm.Pages().CreateStructPage(t, true);
    if (s < 0) {
        vm.ReportMachineError("【 SH_LOCALCREATE 】命令\n構造体フレームの作成に失敗しました StructNum = %d", t);
        return;
    }
    // The constructor ran script code: the local page is looked up afresh.
    CMemoryFrame* local = vm.Pages().GetPage(vm.LocalPageNumber());
    if (!local) {
        vm.ReportInstructionError("SH_LOCALCREATE", "ローカルページが存在しません");
        return;
    }
    // The slot can only be checked once the struct exists, because the page is fetched after
    // construction. A struct that finds no slot is released at once, or its page would be left
    // with no owner.
    if (static_cast<uint32_t>(i) >= local->SlotCount()) {
        vm.Pages().ReleasePage(s);
        vm.ReportInstructionError("SH_LOCALCREATE", "範囲外アクセスエラー (Index = %d)", i);
        return;
    }
    // The compiler pairs this with SH_LOCALDELETE: whatever the slot held is not released.
    local->Slots()[i] = s;
}

void OpLocalDelete(CPellamVM& vm, uint16_t) {
    const int32_t i = vm.ReadOperand();
    const int32_t local = vm.LocalPageNumber();
    const CMemoryFrame* page = vm.Pages().GetPage(local);
    if (!page || static_cast<uint32_t>(i) >= page->SlotCount()) {
        vm.ReportInstructionError("SH_LOCALDELETE", "範囲外アクセスエラー (Index = %d)", i);
        return;
    }
    // The number is taken out of the slot first, because releasing the struct can run its
    // destructor and the page pointer must not be used after that. The write below goes through
    // the page number for the same reason.
    const int32_t s = page->Slots()[i];
    if (s != -1 && !vm.Pages().ReleasePage(s)) vm.ReportInstructionError("DeletePage", "ページ削除に失敗しました Page = %d", s);
    // Writing -1 is what makes a second SH_LOCALDELETE on the same slot harmless: it finds no
    // struct and releases nothing, so the destructor runs once.
    if (!vm.Pages().WriteSlot(local, i, -1))
        vm.ReportInstructionError("SH_LOCALDELETE", "変数エラー 最大頁数%d : 書き込もうとした頁数%d",
                                  vm.Pages().GetSlotCount(local), i);
}

void OpObjSwap(CPellamVM& vm, uint16_t) {
    int32_t w[5];  // ty j q i p
    if (!Pop(vm, w, 5)) return;
    const int32_t ty = w[0], j = w[1], q = w[2], i = w[3], p = w[4];
    CMemoryFrameManager& m = vm.Pages();
    int32_t x, y;
    // Both slots are read before the type is looked at, so an unreadable slot is reported ahead of
    // an unsupported type. The plain types need x and y in hand anyway, since the first write
    // overwrites one of them.
    if (!m.ReadSlot(p, i, &x)) {
        vm.ReportInstructionError("OBJSWAP", "データ取得に失敗しました\nPage = %d, Index = %d", p, i);
        return;
    }
    if (!m.ReadSlot(q, j, &y)) {
        vm.ReportInstructionError("OBJSWAP", "データ取得に失敗しました\nPage = %d, Index = %d", q, j);
        return;
    }
    bool swapped;
    // Plain values trade places in their slots. Strings, structs and arrays keep their page
    // numbers and trade what the pages hold, so whatever refers to a variable by its page number
    // still finds that variable.
    switch (ty) {
        case kTypeInt: case kTypeFloat: case kTypeIntLike: case kTypeBool: case kTypeLongInt:
            if (!m.WriteSlot(p, i, y)) {
                vm.ReportInstructionError("OBJSWAP", "データ設定に失敗しました\nPage = %d, Index = %d", p, i);
                return;
            }
            if (!m.WriteSlot(q, j, x))
                vm.ReportInstructionError("OBJSWAP", "データ設定に失敗しました\nPage = %d, Index = %d", q, j);
            return;
        case kTypeString:
            // The && chain checks that both pages exist before the swap is tried, and a missing
            // page ends in the shared message below.
            swapped = m.GetPage(x) && m.GetPage(y) && m.SwapPageData(x, y);
            break;
        case kTypeStruct:
            swapped = m.GetPage(x) && m.GetPage(y) && m.SwapStructPages(x, y);
            break;
        case kTypeIntArray: case kTypeFloatArray: case kTypeStringArray: case kTypeStructArray:
        case kTypeIntLikeArray: case kTypeBoolArray: case kTypeLongIntArray:
            swapped = m.IsArrayPage(x) && m.IsArrayPage(y) && m.SwapArrayPages(x, y);
            break;
        default:
            vm.ReportInstructionError("OBJSWAP", "未対応の型です");
            return;
    }
    if (!swapped) vm.ReportInstructionError("OBJSWAP", "メモリイメージのスワップに失敗しました\nPage = %d, %d", x, y);
}

// ---------------------------------------------------------------- sizes

void OpAlloc(CPellamVM& vm, uint16_t) {
    int32_t n;
    if (!vm.PopValue(&n)) return;
    // The rank must be checked before it is used as a pop count, because sizes has room for
    // kMaxArrayRank words and a larger n would write past its end.
    if (n < 1 || n > kMaxArrayRank) {
        vm.ReportMachineError("配列確保に失敗しました：命令コード【 A_ALLOC 】");
        return;
    }
    int32_t sizes[kMaxArrayRank];  // innermost first: the first popped is dn
    int32_t w[2];
    if (!Pop(vm, sizes, n) || !Pop(vm, w, 2)) return;
    const int32_t i = w[0], p = w[1];
    ArrayDims dims = {0, 0, 0, 0};
    // The program pushes the outermost size first, so sizes of 2 and then 3 are popped as 3, 2 and
    // need this conversion. Ranks the program did not give begin as 0 in dims.
    DimsFromInnermostFirst(std::span<const int32_t>(sizes, static_cast<size_t>(n)), dims);
    int32_t a;
    if (!vm.Pages().ReadSlot(p, i, &a)) {
        vm.ReportInstructionError("A_ALLOC", "配列ページ番号の取得に失敗しました\nPage = %d, Index = %d", p, i);
        return;
    }
    if (!vm.Pages().IsArrayPage(a)) {
        vm.ReportMachineError("array.Alloc()\n配列ページフレームの取得に失敗しました");
        return;
    }
    // Allocating over a live array first gives up its old contents, so A_ALLOC does not carry
    // elements over the way A_REALLOC does.
    if (ArrayPage(vm, a)->allocated && !vm.Pages().FreeArray(a)) return;
    if (!vm.Pages().AllocArray(a, n, dims, true)) vm.ReportMachineError("配列確保に失敗しました：命令コード【 A_ALLOC 】");
}

// The resize rule of A_REALLOC, A_PUSHBACK and A_POPBACK, after the lookup.
bool Resize(CPellamVM& vm, int32_t a, int32_t size, const char* name) {
    // Four outcomes: a live array shrinks to nothing by being freed, or is resized; an unallocated
    // one stays as it is for a size below 1, or becomes a new one-dimensional array. Popping the
    // last of one element asks for size 0 and so frees the array.
    CMemoryFrameManager& m = vm.Pages();
    if (ArrayPage(vm, a)->allocated) {
        if (size < 1) {
            if (!m.FreeArray(a)) return vm.ReportInstructionError(name, "配列削除に失敗しました\nPage = %d", a);
            return true;
        }
        if (!m.ReallocArrayPage(a, size))
            return vm.ReportMachineError("配列再確保に失敗しました：命令コード【 %s 】", name);
        return true;
    }
    if (size < 1) return true;
    // Pushing onto an unallocated array arrives here with size 1 and gets one dimension holding
    // one element.
    const ArrayDims dims = {size, 0, 0, 0};
    if (!m.AllocArray(a, 1, dims, true)) return vm.ReportMachineError("配列確保に失敗しました：命令コード【 %s 】", name);
    return true;
}

// Lookup with the resize rule's messages; the message for a missing array page is the caller's.
Look LookupResize(CPellamVM& vm, const char* name, int32_t p, int32_t i, int32_t* a) {
    // Covers the same two lookup failures as LookupTagged but through ReportMachineError, so the
    // wording differs. The instruction name is filled into the message because three instructions
    // share this path.
    const Look r = LookupArray(vm, p, i, a);
    if (r == Look::kNoPage) vm.ReportMachineError("ページフレームの取得に失敗：命令コード【 %s 】", name);
    if (r == Look::kBadIndex) vm.ReportMachineError("配列ページ番号の取得に失敗：命令コード【 %s 】", name);
    return r;
}

void OpRealloc(CPellamVM& vm, uint16_t) {
    int32_t n;
    if (!vm.PopValue(&n)) return;
    // The word on top is the number of dimensions, tested before the other operands are popped.
    // Resizing is defined for one dimension, so any other count is refused.
    if (n != 1) {
        vm.ReportMachineError("この命令は一次元のみ使用可能です【 A_REALLOC 】");
        return;
    }
    int32_t w[3];  // size i p
    if (!Pop(vm, w, 3)) return;
    int32_t a;
    const Look r = LookupResize(vm, "A_REALLOC", w[2], w[1], &a);
    // w[0] is the new size. It is passed on unchecked because Resize gives sizes below 1 a meaning
    // of their own.
    if (r == Look::kNoArray) vm.ReportMachineError("配列ページフレームの取得に失敗：命令コード【 %s 】", "A_REALLOC");
    if (r != Look::kOk) return;
    Resize(vm, a, w[0], "A_REALLOC");
}

void OpFree(CPellamVM& vm, uint16_t) {
    int32_t w[2];  // i p
    if (!Pop(vm, w, 2)) return;
    const int32_t i = w[0], p = w[1];
    int32_t a;
    if (!vm.Pages().ReadSlot(p, i, &a)) {
        vm.ReportInstructionError("A_FREE", "配列ページ番号の取得に失敗しました\nPage = %d, Index = %d", p, i);
        return;
    }
    if (!vm.Pages().IsArrayPage(a)) {
        vm.ReportMachineError("配列ページフレームの取得に失敗：命令コード【 A_FREE 】");
        return;
    }
    // Freeing takes the elements away but keeps the array's page, and the slot goes on naming it.
    // The variable is then an unallocated array that can be allocated or pushed to again.
    if (!vm.Pages().FreeArray(a)) vm.ReportInstructionError("A_FREE", "配列削除に失敗しました\nPage = %d", a);
}

void OpNumof(CPellamVM& vm, uint16_t) {
    int32_t w[3];  // dim i p
    if (!Pop(vm, w, 3)) return;
    const int32_t dim = w[0], i = w[1], p = w[2];
    int32_t a;
    if (!vm.Pages().ReadSlot(p, i, &a)) {
        vm.ReportInstructionError("A_NUMOF", "配列ページの取得に失敗しました");
        return;
    }
    // A slot of -1 gets its own message, apart from a slot whose number leads to a page that is
    // not an array.
    if (a == -1) {
        vm.ReportInstructionError("A_NUMOF", "NULL配列オブジェクトに対してNumof関数が呼ばれました");
        return;
    }
    if (!vm.Pages().IsArrayPage(a)) {
        vm.ReportInstructionError("A_NUMOF", "配列ページフレームの取得に失敗しました");
        return;
    }
    int32_t count;
    // Dimensions count from 1 at the outermost: for an array allocated as 3 by 2, dimension 1
    // gives 3 and dimension 2 gives 2. An unallocated array answers 0.
    if (!vm.Pages().GetDimensionCount(a, dim, &count)) {
        vm.ReportInstructionError("A_NUMOF", "配列要素の取得に失敗しました");
        return;
    }
    vm.PushValue(count);
}

// 1 when unallocated or when the innermost size read along the first elements is 0;
// -1 when the tree cannot be read.
int32_t Emptiness(const CMemoryFrameManager& m, int32_t a) {
    const CMemoryFrame* page = m.GetPage(a);
    // Walks down through slot 0, one level per turn. Slot 0 can be read because the count was
    // tested just before. An outer page of two elements whose first sub-array is empty gives 1 on
    // the second turn. The bound ends the walk if levels never reach 0.
    for (int depth = 0; depth < kMaxArrayRank; ++depth) {
        if (!page || page->kind != kArrayPage) return -1;
        if (!page->allocated || page->ElementCount() == 0) return 1;
        if (page->level <= 0) return 0;
        page = m.GetPage(page->Slots()[0]);
    }
    return -1;
}

void OpEmpty(CPellamVM& vm, uint16_t) {
    int32_t w[2];  // i p
    if (!Pop(vm, w, 2)) return;
    int32_t a;
    const Look r = LookupTagged(vm, "A_EMPTY", w[1], w[0], &a);
    if (r == Look::kNoArray) vm.ReportInstructionError("A_EMPTY", "関数ページフレームの取得に失敗２");
    if (r != Look::kOk) return;
    const int32_t e = Emptiness(vm.Pages(), a);
    // A tree that could not be read pushes no result, so a negative answer is kept apart from the
    // 0 and 1 the program can see.
    if (e < 0) {
        vm.ReportInstructionError("A_EMPTY", "次元要素数の取得に失敗");
        return;
    }
    vm.PushValue(e);
}

// ---------------------------------------------------------------- contents

void OpCopy(CPellamVM& vm, uint16_t) {
    int32_t w[6];  // n si a di i p
    if (!Pop(vm, w, 6)) return;
    // The destination is named by page and slot, whereas the source is the array's own page
    // number, which is why the two are checked by different calls.
    const int32_t n = w[0], si = w[1], src = w[2], di = w[3], i = w[4], p = w[5];
    int32_t a;
    const Look r = LookupArray(vm, p, i, &a);
    if (r == Look::kNoPage) {
        vm.ReportMachineError("ページフレームの取得に失敗１：命令コード【 A_COPY 】");
        return;
    }
    if (r == Look::kBadIndex) {
        vm.ReportMachineError("配列ページ番号の取得に失敗１：命令コード【 A_COPY 】");
        return;
    }
    if (r == Look::kNoArray) {
        vm.ReportMachineError("配列ページフレームの取得に失敗２：命令コード【 A_COPY 】");
        return;
    }
    if (!vm.Pages().IsArrayPage(src)) {
        vm.ReportMachineError("配列ページフレームの取得に失敗３：命令コード【 A_COPY 】");
        return;
    }
    int32_t copied = 0;
    // The length is clipped to what both arrays can give and take, and the number pushed is the
    // count really copied. Asking for 9 elements from index 0 into index 2 of a three-element
    // array copies 1.
    if (!vm.Pages().CopyRange(a, di, src, si, n, &copied)) {
        vm.ReportMachineError(
            "配列のコピーに失敗：命令コード【 A_COPY 】\nSrcIndex = %d, DestIndex = %d, Length = %d\nDestLength = %d, "
            "SrcLength = %d",
            si, di, copied, vm.Pages().GetElementCount(a), vm.Pages().GetElementCount(src));
        return;
    }
    vm.PushValue(copied);
}

void OpFill(CPellamVM& vm, uint16_t) {
    int32_t w[5];  // v n start i p
    if (!Pop(vm, w, 5)) return;
    const int32_t v = w[0], n = w[1], start = w[2], i = w[3], p = w[4];
    int32_t a;
    const Look r = LookupArray(vm, p, i, &a);
    if (r == Look::kNoPage) {
        vm.ReportMachineError("ページフレームの取得に失敗１：命令コード【 A_FILL 】");
        return;
    }
    if (r == Look::kBadIndex) {
        vm.ReportMachineError("配列ページ番号の取得に失敗：命令コード【 A_FILL 】");
        return;
    }
    if (r == Look::kNoArray) {
        vm.ReportMachineError("関数ページフレームの取得に失敗２：命令コード【 A_FILL 】");
        return;
    }
    int32_t filled = 0;
    if (!vm.Pages().FillRange(a, start, n, v, &filled)) {
        vm.ReportMachineError("配列のＦＩＬＬに失敗：命令コード【 A_FILL 】");
        return;
    }
    // The page is fetched again after the fill. Its level matters too, since an array of arrays
    // carries its leaf type without holding such values itself. In a leaf of strings or structs v
    // names a page that this instruction consumes, so it is released once the fill is done.
    const CMemoryFrame* page = ArrayPage(vm, a);
    const int32_t type = page ? page->arrayType : -1;
    if (page && page->level <= 0 && type == kTypeStringArray && !vm.Pages().ReleasePage(v)) {
        vm.ReportMachineError("popオブジェクトの開放に失敗：命令コード【 A_FILL 】");
        return;
    }
    if (page && page->level <= 0 && type == kTypeStructArray && !vm.Pages().ReleasePage(v)) {
        vm.ReportMachineError("命令コード【 A_FILL 】\n構造体一時オブジェクトの解放に失敗しました");
        return;
    }
    vm.PushValue(filled);
}

void OpPushBack(CPellamVM& vm, uint16_t) {
    int32_t w[3];  // v i p
    if (!Pop(vm, w, 3)) return;
    const int32_t v = w[0], i = w[1], p = w[2];
    CMemoryFrameManager& m = vm.Pages();
    int32_t a;
    const Look r = LookupResize(vm, "A_PUSHBACK", p, i, &a);
    if (r == Look::kNoArray) vm.ReportMachineError("配列ページフレーム【 %d 】の取得に失敗：命令コード【 %s 】", a, "A_PUSHBACK");
    if (r != Look::kOk) return;
    const CMemoryFrame* page = ArrayPage(vm, a);
    // The count before growing is also the index of the new last element, so it has to be taken
    // before Resize changes it.
    const int32_t c = static_cast<int32_t>(page->ElementCount());
    if (!Resize(vm, a, c + 1, "A_PUSHBACK")) return;
    // Resize may have moved or replaced the storage, so the earlier pointer is dropped. Type -1
    // for an outer level keeps it out of the string and struct branches, whose elements are not
    // sub-arrays.
    page = ArrayPage(vm, a);
    const int32_t type = page->level > 0 ? -1 : page->arrayType;
    int32_t e;
    if (!m.ReadSlot(a, c, &e)) {
        vm.ReportMachineError("ページが存在しない%d：命令コード【 A_PUSHBACK 】", p);
        return;
    }
    if (type == kTypeStringArray) {
        // The array takes over the temporary page in place of the fresh one.
        if (!m.ReleasePage(e)) {
            vm.ReportMachineError("ページ削除に失敗%d：命令コード【 A_PUSHBACK 】", e);
            return;
        }
        // The slot is cleared as soon as its page is released, so that if v turns out not to be a
        // page the array does not go on naming a released one.
        m.WriteSlot(a, c, -1);
        CMemoryFrame* text = m.GetPage(v);
        if (!text) {
            vm.ReportInstructionError("A_PUSHBACK", "stringエラー");
            return;
        }
        // The flag goes off because the page now belongs to the array. Control then falls through
        // to the write at the end, which stores v itself.
        text->temporary = false;
    } else if (type == kTypeStructArray) {
        // A struct takes the other course: its contents are copied into the element that growing
        // made, then v is released. The return matters, since storing v would put a released page
        // into the array.
        if (!m.AssignStruct(e, v)) {
            vm.ReportMachineError("構造体のコピーに失敗しました：命令コード【 A_PUSHBACK 】");
            return;
        }
        if (!m.ReleasePage(v)) vm.ReportMachineError("命令コード【 A_PUSHBACK 】\n構造体一時オブジェクトの解放に失敗しました");
        return;
    }
    if (!m.WriteSlot(a, c, v))
        vm.ReportMachineError("変数エラー 最大頁数%d : 書き込もうとした頁数%d：命令コード【 A_PUSHBACK 】", m.GetSlotCount(a),
                              i);
}

void OpPopBack(CPellamVM& vm, uint16_t) {
    int32_t w[2];  // i p
    if (!Pop(vm, w, 2)) return;
    int32_t a;
    const Look r = LookupResize(vm, "A_POPBACK", w[1], w[0], &a);
    if (r == Look::kNoArray) vm.ReportMachineError("配列ページフレームの取得に失敗：命令コード【 %s 】", "A_POPBACK");
    if (r != Look::kOk) return;
    const CMemoryFrame* page = ArrayPage(vm, a);
    // Popping from an unallocated array is not an error and leaves it untouched.
    if (!page->allocated) return;
    Resize(vm, a, static_cast<int32_t>(page->ElementCount()) - 1, "A_POPBACK");
}

void OpErase(CPellamVM& vm, uint16_t) {
    int32_t w[3];  // k i p
    if (!Pop(vm, w, 3)) return;
    const int32_t k = w[0];
    int32_t a;
    const Look r = LookupTagged(vm, "A_ERASE", w[2], w[1], &a);
    if (r == Look::kNoArray) vm.PushValue(0);  // nothing to remove: the failure result keeps the stack whole
    if (r != Look::kOk) return;
    CMemoryFrame* page = ArrayPage(vm, a);
    // An index outside the array removes nothing and answers 0, without an error message. The
    // program can therefore tell by the result whether an element went away.
    if (k < 0 || static_cast<uint32_t>(k) >= page->ElementCount()) {
        vm.PushValue(0);
        return;
    }
    if (OwnsElementPages(page)) {
        const int32_t e = page->Slots()[k];
        // The slot is emptied before the release because a destructor can run script code that
        // looks at this array, and it must not find the number of a page being destroyed.
        page->Slots()[k] = -1;
        if (e != -1 && !vm.Pages().ReleasePage(e)) {
            vm.ReportMachineError("array.Eraseでのオブジェクト削除に失敗しました");
            return;
        }
        // That same script code may have freed or shortened the array, so the page and the index
        // are both checked again before any words move.
        page = ArrayPage(vm, a);
        if (!page || static_cast<uint32_t>(k) >= page->SlotCount()) {
            vm.ReportMachineError("array.Eraseでのオブジェクト削除に失敗しました");
            return;
        }
    }
    int32_t* s = page->Slots();
    const uint32_t count = page->SlotCount();
    // Closes the gap by sliding the tail one word left. With four elements and k = 1, (4 - 1 - 1)
    // * 4 = 8 bytes move. The order counts: the block gets shorter only after the last word has
    // been moved down.
    std::memmove(s + k, s + k + 1, size_t{count - 1 - static_cast<uint32_t>(k)} * 4);
    vm.Pages().NoteLayoutChange();
    page->block.size -= 4;  // an array of one keeps its allocated flag with no elements
    vm.PushValue(1);
}

void OpInsert(CPellamVM& vm, uint16_t) {
    int32_t w[4];  // v k i p
    if (!Pop(vm, w, 4)) return;
    const int32_t v = w[0];
    int32_t k = w[1];
    CMemoryFrameManager& m = vm.Pages();
    int32_t a;
    if (LookupTagged(vm, "A_INSERT", w[3], w[2], &a) != Look::kOk) return;
    CMemoryFrame* page = ArrayPage(vm, a);
    if (page->level > 0) {
        // An element of an array of arrays is an owned sub-array, never a value.
        vm.ReportMachineError("配列確保に失敗しました：命令コード【 A_INSERT 】");
        return;
    }
    if (page->arrayType == kTypeStringArray) {
        CMemoryFrame* text = m.GetPage(v);
        if (!text) {
            vm.ReportInstructionError("A_INSERT", "stringエラー");
            return;
        }
        // The array adopts the text page itself rather than a copy, so it must stop being a
        // temporary before its number is stored.
        text->temporary = false;
    }
    const uint32_t count = page->ElementCount();
    // An unallocated or empty array takes v as its first element.
    if (count == 0) {
        // This path sets level, rank and the allocated flag by hand, because the page grows
        // directly and not through AllocArray. The index k plays no part here.
        if (!m.SetWordCount(page, 1)) {
            vm.ReportInstructionError("A_INSERT", "配列確保に失敗しました");
            return;
        }
        page->Slots()[0] = v;
        page->level = 0;
        if (page->rank < 1) page->rank = 1;
        page->allocated = true;
        return;
    }
    // The index is held to an existing element, so an insert cannot append. With elements 5, 6, 7
    // an index of 99 becomes 2 and a 9 lands before the last: 5, 6, 9, 7.
    k = std::clamp<int32_t>(k, 0, static_cast<int32_t>(count) - 1);
    if (!m.SetWordCount(page, int64_t{count} + 1)) {
        vm.ReportMachineError("配列再確保に失敗しました：命令コード【 A_INSERT 】");
        return;
    }
    // Slots are fetched after growing, since the storage may have moved. The tail then shifts
    // right before the write, or v would overwrite the element at k.
    int32_t* s = page->Slots();
    std::memmove(s + k + 1, s + k, size_t{count - static_cast<uint32_t>(k)} * 4);
    s[k] = v;
}

void OpReverse(CPellamVM& vm, uint16_t) {
    int32_t w[2];  // i p
    if (!Pop(vm, w, 2)) return;
    int32_t a;
    if (LookupTagged(vm, "A_REVERSE", w[1], w[0], &a) != Look::kOk) return;
    CMemoryFrame* page = ArrayPage(vm, a);
    // Just the words change places, so strings, structs and sub-arrays keep their pages and
    // nothing is copied or released. On an array of arrays the order of the sub-arrays is reversed
    // and their contents stay as they are.
    if (page->ElementCount() > 0) std::reverse(page->Slots(), page->Slots() + page->SlotCount());
}

void OpDup(CPellamVM& vm, uint16_t) {
    int32_t a;
    if (!vm.PopValue(&a)) return;
    // A number that is not an array and a failed duplication both end as a negative value, so one
    // message serves for the two.
    const int32_t b = vm.Pages().IsArrayPage(a) ? vm.Pages().DuplicateArrayPage(a) : -1;
    if (b < 0) {
        vm.ReportMachineError("配列一時オブジェクトの作成に失敗しました");
        return;
    }
    // The copy is marked as a temporary because no variable holds it yet; its number exists only
    // on the stack.
    vm.Pages().GetPage(b)->temporary = true;
    vm.PushValue(b);
}

// ---------------------------------------------------------------- find and sort

float AsFloat(int32_t w) { return std::bit_cast<float>(w); }

// The byte-wise order of two texts.
int CompareText(std::string_view a, std::string_view b) {
    // Compares the shared length first and lets the shorter text come first on a tie, so "ab"
    // sorts before "abc". The n test keeps memcmp from being handed the pointer of an empty view.
    const size_t n = std::min(a.size(), b.size());
    const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c) return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

void OpFind(CPellamVM& vm, uint16_t) {
    int32_t w[6];  // f v end start i p
    if (!Pop(vm, w, 6)) return;
    const int32_t f = w[0], v = w[1], end = w[2], start = w[3];
    CMemoryFrameManager& m = vm.Pages();
    int32_t a;
    const Look r = LookupTagged(vm, "A_FIND", w[5], w[4], &a);
    // Searching where there is no array counts as not found, so the program still gets its -1.
    if (r == Look::kNoArray) vm.PushValue(-1);
    if (r != Look::kOk) return;
    const CMemoryFrame* page = ArrayPage(vm, a);
    const int32_t type = page->level > 0 ? -1 : page->arrayType;
    const int32_t from = std::max(start, 0);
    // The count is read again at each step because a comparison function may change the array. The
    // search covers max(start, 0) up to, but not including, the smaller of end and the count.
    // element may be called only after this has said yes.
    auto inRange = [&](int32_t k) {
        const CMemoryFrame* now = ArrayPage(vm, a);
        return now && k < end && static_cast<uint32_t>(k) < now->ElementCount();
    };
    auto element = [&](int32_t k) { return ArrayPage(vm, a)->Slots()[k]; };
    int32_t found = -1;
    switch (type) {
        case kTypeIntArray:
        case kTypeLongIntArray:
        case kTypeFloatArray:
        case kTypeBoolArray:
            // A comparison function has no meaning for plain values: nothing matches.
            if (f != 0) break;
            for (int32_t k = from; inRange(k); ++k) {
                const int32_t e = element(k);
                // Floats are compared as numbers, not as bits, so 0 matches -0 and a NaN matches
                // nothing. For bools any nonzero needle counts as 1.
                const bool match = type == kTypeFloatArray ? AsFloat(e) == AsFloat(v)
                                   : type == kTypeBoolArray ? e == (v != 0 ? 1 : 0)
                                                            : e == v;
                if (match) {
                    found = k;
                    break;
                }
            }
            break;
        case kTypeStringArray: {
            if (!m.GetPage(v)) break;  // no needle: nothing found, nothing to release
            if (f == 0) {
                // The needle is compared as a copy of its text. With a comparison function given,
                // the search is skipped and the result stays -1.
                const std::string needle(m.GetPage(v)->Text());
                for (int32_t k = from; inRange(k); ++k) {
                    const CMemoryFrame* e = m.GetPage(element(k));
                    if (e && e->Text() == needle) {
                        found = k;
                        break;
                    }
                }
            }
            // The needle page is consumed whether or not a match was found, so it must not be used
            // after this.
            if (!m.ReleasePage(v)) {
                vm.ReportMachineError("存在しない文字列フレームを削除しようとしている：命令コード【 array.Find 】");
                return;
            }
            break;
        }
        case kTypeStructArray:
            if (f == 0) {
                vm.ReportMachineError("比較関数が指定されていません：命令コード【 A_FIND 】");
                return;
            }
            for (int32_t k = from; inRange(k); ++k) {
                int32_t answer = 0;
                if (!vm.CallCompare(f, element(k), v, &answer)) {
                    vm.ReportMachineError("比較関数呼び出しに失敗しました(code 4)");
                    return;
                }
                // Any nonzero answer is a match here, unlike in the sorts, where only an answer
                // above 0 counts.
                if (answer != 0) {
                    found = k;
                    break;
                }
            }
            break;
        default:
            vm.ReportMachineError("配列検索出来ない型【 %d 】です", page->arrayType);
            return;
    }
    vm.PushValue(found);
}

// Stable insertion sort: each element moves left past its predecessors while
// `greater(predecessor, element)` answers 1; 0 stops, -1 ends after a report.
// The array is read afresh at every step, since comparison functions run script code.
template <typename Greater>
void InsertionSort(CPellamVM& vm, int32_t a, Greater greater) {
    // Takes x out and shifts larger predecessors one slot right until its place is found. With 3,
    // 1, 2 the first round shifts 3 and writes 1 in front; the second moves 3 past 2 and stops at
    // 1.
    for (uint32_t j = 1;; ++j) {
        const CMemoryFrame* page = ArrayPage(vm, a);
        if (!page || j >= page->ElementCount()) return;
        const int32_t x = page->Slots()[j];
        uint32_t k = j;
        while (k > 0) {
            page = ArrayPage(vm, a);
            if (!page || k > page->ElementCount() - 1) return;
            const int32_t pred = page->Slots()[k - 1];
            const int g = greater(pred, x);
            if (g < 0) return;
            // Stopping on 0 leaves equal elements in their old order, which is what makes the sort
            // stable.
            if (g == 0) break;
            page = ArrayPage(vm, a);
            if (!page || k >= page->ElementCount()) return;
            const_cast<CMemoryFrame*>(page)->Slots()[k] = pred;
            --k;
        }
        page = ArrayPage(vm, a);
        if (!page || k >= page->ElementCount()) return;
        const_cast<CMemoryFrame*>(page)->Slots()[k] = x;
    }
}

void OpSort(CPellamVM& vm, uint16_t) {
    int32_t w[3];  // f i p
    if (!Pop(vm, w, 3)) return;
    const int32_t f = w[0];
    CMemoryFrameManager& m = vm.Pages();
    int32_t a;
    if (LookupTagged(vm, "A_SORT", w[2], w[1], &a) != Look::kOk) return;
    const CMemoryFrame* page = ArrayPage(vm, a);
    const int32_t type = page->level > 0 ? -1 : page->arrayType;
    // Brings a script's answer down to what InsertionSort expects: 1 above 0, otherwise 0, and -1
    // once a failed call has been reported. The code in the message tells which element type was
    // being sorted.
    auto call = [&](int32_t x, int32_t y, int code) {
        int32_t answer = 0;
        if (!vm.CallCompare(f, x, y, &answer)) {
            vm.ReportMachineError("比較関数呼び出しに失敗しました(code %d)", code);
            return -1;
        }
        return answer > 0 ? 1 : 0;
    };
    switch (type) {
        case kTypeIntArray:
        case kTypeLongIntArray:
            if (f == 0)
                InsertionSort(vm, a, [](int32_t x, int32_t y) { return x > y ? 1 : 0; });
            else
                InsertionSort(vm, a, [&](int32_t x, int32_t y) { return call(x, y, 1); });
            return;
        case kTypeFloatArray:
            if (f == 0)
                InsertionSort(vm, a, [](int32_t x, int32_t y) { return AsFloat(x) > AsFloat(y) ? 1 : 0; });
            else
                InsertionSort(vm, a, [&](int32_t x, int32_t y) { return call(x, y, 2); });
            return;
        case kTypeStringArray:
            InsertionSort(vm, a, [&](int32_t x, int32_t y) {
                const CMemoryFrame* px = m.GetPage(x);
                const CMemoryFrame* py = m.GetPage(y);
                if (!px || !py) {
                    vm.ReportMachineError("文字列ページ【 %d 】の取得に失敗しました", px ? y : x);
                    return -1;
                }
                if (f == 0) return CompareText(px->Text(), py->Text()) > 0 ? 1 : 0;
                // The texts are copied out before the call because the views point into pages, and
                // the comparison function may change or release those while it runs.
                const std::string tx(px->Text()), ty(py->Text());
                int32_t answer = 0;
                if (!vm.CallCompareStrings(f, tx, ty, &answer)) {
                    vm.ReportMachineError("比較関数呼び出しに失敗しました(code 3)");
                    return -1;
                }
                return answer > 0 ? 1 : 0;
            });
            return;
        case kTypeStructArray:
            // Structs have no order of their own, so a sort without a comparison function is
            // refused before anything moves.
            if (f == 0) {
                vm.ReportMachineError("比較関数が指定されていません：命令コード【 A_SORT 】");
                return;
            }
            InsertionSort(vm, a, [&](int32_t x, int32_t y) { return call(x, y, 4); });
            return;
        default:
            vm.ReportMachineError("配列ソート出来ない型【 %d 】です", page->arrayType);
            return;
    }
}

void OpSortMember(CPellamVM& vm, uint16_t) {
    int32_t w[3];  // k i p
    if (!Pop(vm, w, 3)) return;
    const int32_t k = w[0];
    CMemoryFrameManager& m = vm.Pages();
    int32_t a;
    if (LookupTagged(vm, "A_SORT_MEM", w[2], w[1], &a) != Look::kOk) return;
    const CMemoryFrame* page = ArrayPage(vm, a);
    if (page->level > 0 || page->arrayType != kTypeStructArray) {
        vm.ReportMachineError("配列メンバソート出来ない型【 %d 】です", page->arrayType);
        return;
    }
    // An empty array counts as sorted, and leaving here keeps the next line from reading a first
    // element that does not exist.
    if (page->ElementCount() == 0) return;
    const CMemoryFrame* first = m.GetPage(page->Slots()[0]);
    // The first element's member decides how the whole array is compared. If that struct is
    // missing the type becomes -1, which the test below refuses along with the unsupported types.
    const int32_t memberType = first ? first->MemberType(static_cast<uint32_t>(k)) : -1;
    if (memberType != kTypeInt && memberType != kTypeLongInt && memberType != kTypeFloat &&
        memberType != kTypeString) {
        vm.ReportMachineError("配列メンバソート出来ない型【 %d 】です", memberType);
        return;
    }
    auto member = [&](int32_t s, int32_t* word) { return m.ReadSlot(s, k, word); };
    InsertionSort(vm, a, [&](int32_t x, int32_t y) {
        int32_t wx, wy;
        if (!member(x, &wx) || !member(y, &wy)) {
            vm.ReportMachineError("配列メンバソート出来ない型【 %d 】です", memberType);
            return -1;
        }
        // Float members have to be compared as floats: as raw integers, negative values would come
        // out in reverse order. String members hold page numbers, so their texts are fetched and
        // compared instead of the words.
        if (memberType == kTypeFloat) return AsFloat(wx) > AsFloat(wy) ? 1 : 0;
        if (memberType != kTypeString) return wx > wy ? 1 : 0;
        const CMemoryFrame* tx = m.GetPage(wx);
        const CMemoryFrame* ty = m.GetPage(wy);
        if (!tx || !ty) {
            vm.ReportMachineError("文字列ページ【 %d 】の取得に失敗しました", tx ? wy : wx);
            return -1;
        }
        return CompareText(tx->Text(), ty->Text()) > 0 ? 1 : 0;
    });
}

}  // namespace

void InstallStructArrayInstructions() {
    struct Entry {
        uint16_t op;
        InstructionHandler h;
    };
    static const Entry kEntries[] = {
        {OP_SR_POP, OpSrPop},         {OP_SR_ASSIGN, OpSrAssign},       {OP_SR_REF, OpSrRef},
        {OP_SR_REF2, OpSrRef2},       {OP_SH_LOCALCREATE, OpLocalCreate}, {OP_SH_LOCALDELETE, OpLocalDelete},
        {OP_OBJSWAP, OpObjSwap},      {OP_A_ALLOC, OpAlloc},            {OP_A_REALLOC, OpRealloc},
        {OP_A_FREE, OpFree},          {OP_A_NUMOF, OpNumof},            {OP_A_COPY, OpCopy},
        {OP_A_FILL, OpFill},          {OP_A_PUSHBACK, OpPushBack},      {OP_A_POPBACK, OpPopBack},
        {OP_A_EMPTY, OpEmpty},        {OP_A_ERASE, OpErase},            {OP_A_INSERT, OpInsert},
        {OP_A_FIND, OpFind},          {OP_A_SORT, OpSort},              {OP_A_SORT_MEM, OpSortMember},
        {OP_A_REVERSE, OpReverse},    {OP_A_DUP, OpDup},
    };
    // Handlers are registered by opcode and take effect for the class, not for one machine object.
    // A new instruction in this family needs its row in the table above, or this loop will not
    // register it.
    for (const Entry& e : kEntries) CPellamVM::SetInstructionHandler(e.op, e.h);
}

}  // namespace orvanevm

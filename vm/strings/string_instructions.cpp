// The string instructions and the format operator. A string value on the
// stack is a page number, usually of a temporary page that the consuming
// instruction releases; the right-hand operand lies on top and is popped first.
#include "vm/strings/string_instructions.h"

#include <cstring>
#include <string_view>

#include "vm/machine/pellam_vm.h"
#include "include/sjis.h"
#include "vm/strings/string_format.h"

namespace orvanevm {

namespace {

bool Pop(CPellamVM& vm, int32_t* v) { return vm.PopValue(v); }

CMemoryFrame* Page(CPellamVM& vm, int32_t p) { return vm.Pages().GetPage(p); }

// A string page in place; the text is appended or cut through SetText.
bool AppendCode(CMemoryFrameManager& pages, int32_t p, int32_t c) {
    // Works on a copy that is written back whole. Code 0x4F82 appends 0x82 and then 0x4F; a code
    // below 256, negative ones included, appends only its low byte. Code 0 leaves the text as it
    // was, since the added zero byte is cut off again.
    std::string text = pages.GetText(p);
    const char lo = static_cast<char>(c);
    const char hi = static_cast<char>(c >> 8);
    text += lo;
    if (c >= 256) text += hi;
    // A zero byte ends the text where it was written.
    text.resize(::strnlen(text.c_str(), text.size()));
    return pages.SetText(p, text);
}

// Walks from the front, because the last byte alone may be a character of its own or the second
// half of one. For 'A' followed by 0x82 0x4F, last ends at 1 and "A" remains. An empty text stays
// empty, and a lone lead byte at the end counts as one character.
std::string_view WithoutLastChar(std::string_view t) {
    size_t k = 0, last = 0;
    while (k < t.size()) {
        last = k;
        k += (IsSjisLead(t[k]) && k + 1 < t.size()) ? 2 : 1;
    }
    return t.substr(0, last);
}

// The result counts characters, not bytes, and -1 means not found. Matches are tried only where a
// character starts, so a search for a backslash does not hit the second byte of 0x95 0x5C. An
// empty u is found at 0, unless t is empty too, which gives -1.
int32_t FindText(std::string_view t, std::string_view u) {
    if (t.empty()) return -1;
    int32_t position = 0;
    for (size_t k = 0; k < t.size(); ++position) {
        if (t.size() - k >= u.size() && std::memcmp(t.data() + k, u.data(), u.size()) == 0) return position;
        k += (IsSjisLead(t[k]) && k + 1 < t.size()) ? 2 : 1;
    }
    return -1;
}

// Reduced to exactly -1, 0 or 1 because OpSCompare tests for -1 and 1 by equality. The order is
// that of the byte values, and a text that begins another one sorts before it.
int CompareText(std::string_view a, std::string_view b) {
    const int r = a.compare(b);  // bytes as unsigned char, like strcmp
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// ---------------------------------------------------------------- make and release

void OpSPush(CPellamVM& vm, uint16_t) {
    // The constant's index comes from the instruction stream, not from the stack.
    const int32_t s = vm.ReadOperand();
    const char* text = vm.Image().GetStringConstant(s);
    if (!text) {
        vm.ReportMachineError("存在しない文字列データ%d：命令コード【 S_PUSH 】", s);
        return;
    }
    const int32_t t = vm.Pages().CreateTemporaryString(text);
    if (t < 0) {
        vm.ReportMachineError("文字列フレームの生成に失敗：命令コード【 S_PUSH 】");
        return;
    }
    // Pushes the number of the new page; whichever instruction consumes it has to release it.
    vm.PushValue(t);
}

// Discards a string value: taking the number off the stack is not enough, the page behind it has
// to be released as well.
void OpSPop(CPellamVM& vm, uint16_t) {
    int32_t t;
    if (!Pop(vm, &t)) return;
    if (!vm.Pages().ReleasePage(t))
        vm.ReportMachineError("存在しない文字列フレームを削除しようとしている：命令コード【 S_POP 】");
}

// ---------------------------------------------------------------- combine

void OpSAdd(CPellamVM& vm, uint16_t) {
    // The left page t is extended in place and becomes the result, while the right page u is
    // released. No third page is made, so t has to be a page that may be changed.
    int32_t t, u;
    if (!Pop(vm, &u) || !Pop(vm, &t)) return;
    auto& pages = vm.Pages();
    if (!Page(vm, t)) {
        vm.ReportMachineError("ページフレームの取得に失敗１：命令コード【 S_ADD 】");
        return;
    }
    if (!Page(vm, u)) {
        vm.ReportMachineError("ページフレームの取得に失敗２：命令コード【 S_ADD 】");
        return;
    }
    if (!pages.AppendText(t, u)) {
        vm.ReportMachineError("代入エラー：命令コード【 S_ADD 】");
        return;
    }
    if (!pages.ReleasePage(u)) {
        vm.ReportMachineError("存在しない文字列フレームを削除しようとしている：命令コード【 S_ADD 】");
        return;
    }
    vm.PushValue(t);
}

// Copies the text of u into page d and leaves u on the stack as the value of the assignment. u is
// not released here, so that an instruction after this one can use it or drop it with OpSPop.
void OpSAssign(CPellamVM& vm, uint16_t) {
    int32_t d, u;
    if (!Pop(vm, &u) || !Pop(vm, &d)) return;
    if (!Page(vm, d)) {
        vm.ReportMachineError("ページフレームの取得に失敗１:%d：命令コード【  S_ASSIGN 】", d);
        return;
    }
    if (!Page(vm, u)) {
        vm.ReportMachineError("ページフレームの取得に失敗２：命令コード【  S_ASSIGN 】");
        return;
    }
    if (!vm.Pages().AssignText(d, u)) {
        vm.ReportMachineError("代入エラー：命令コード【  S_ASSIGN 】");
        return;
    }
    vm.PushValue(u);
}

// Appends u to page d. What goes back on the stack is u, the appended text, and not the joined
// one, still unreleased as in OpSAssign.
void OpSPlusA(CPellamVM& vm, uint16_t) {
    int32_t d, u;
    if (!Pop(vm, &u) || !Pop(vm, &d)) return;
    if (!Page(vm, d)) {
        vm.ReportMachineError("ページフレームの取得に失敗１：命令コード【 S_PLUSA 】");
        return;
    }
    if (!Page(vm, u)) {
        vm.ReportMachineError("ページフレームの取得に失敗２：命令コード【 S_PLUSA 】");
        return;
    }
    if (!vm.Pages().AppendText(d, u)) {
        vm.ReportMachineError("代入エラー：命令コード【 S_PLUSA 】");
        return;
    }
    vm.PushValue(u);
}

// Unlike OpSPlusA, the result is the joined text, and u is released here.
void OpSPlusA2(CPellamVM& vm, uint16_t) {
    int32_t d, u;
    if (!Pop(vm, &u) || !Pop(vm, &d)) return;
    auto& pages = vm.Pages();
    if (!Page(vm, u)) {
        vm.ReportInstructionError("S_PLUSA2", "関数ページフレームの取得に失敗%d", u);
        return;
    }
    if (!Page(vm, d)) {
        vm.ReportInstructionError("S_PLUSA2", "関数ページフレームの取得に失敗%d", d);
        return;
    }
    if (!pages.AppendText(d, u)) {
        vm.ReportInstructionError("S_PLUSA2", "代入エラー");
        return;
    }
    // A copy is pushed instead of d itself, so that a consumer that releases its operand does not
    // take the target page with it.
    const int32_t r = pages.CopyToTemporaryString(d);
    if (r < 0) {
        vm.ReportInstructionError("S_PLUSA2", "一時文字列オブジェクトの生成に失敗しました");
        return;
    }
    if (!pages.ReleasePage(u)) {
        vm.ReportInstructionError("S_PLUSA2", "存在しない文字列フレームを削除しようとしている");
        return;
    }
    vm.PushValue(r);
}

// Reads an element of a string page array: slot i of page p holds the number of the string's page.
void OpSRef(CPellamVM& vm, uint16_t) {
    int32_t p, i;
    if (!Pop(vm, &i) || !Pop(vm, &p)) return;
    CMemoryFrame* page = Page(vm, p);
    if (!page) {
        vm.ReportMachineError("関数ページフレームの取得に失敗１　%d：命令コード【 S_REF 】", p);
        return;
    }
    // The cast turns a negative index into a huge one, so this one comparison refuses both ends:
    // -1 becomes 4294967295.
    if (static_cast<uint32_t>(i) >= page->SlotCount()) {
        vm.ReportInstructionError("S_REF", "string配列範囲外エラー\nPage = %d, Index = %d", p, i);
        return;
    }
    const int32_t s = page->Slots()[i];
    if (!Page(vm, s)) {
        vm.ReportMachineError("関数ページフレームの取得に失敗２　%d：命令コード【 S_REF 】", s);
        return;
    }
    // The value handed out is a temporary copy, since the consuming instruction may release or
    // change it while the slot still refers to s.
    const int32_t t = vm.Pages().CopyToTemporaryString(s);
    if (t < 0) {
        vm.ReportMachineError("文字列フレームの生成に失敗：命令コード【 S_REF 】");
        return;
    }
    vm.PushValue(t);
}

// ---------------------------------------------------------------- compare

void OpSEquality(CPellamVM& vm, uint16_t opcode) {
    // Serves both S_EQ and S_NE. Both pages are consumed, and the texts are compared before either
    // is released.
    int32_t t, u;
    if (!Pop(vm, &u)) return;
    if (!Page(vm, u)) {
        vm.ReportInstructionError("S_LT", "関数ページフレームの取得に失敗%d", u);
        return;
    }
    if (!Pop(vm, &t)) return;
    if (!Page(vm, t)) {
        vm.ReportInstructionError("S_LT", "関数ページフレームの取得に失敗%d", t);
        return;
    }
    auto& pages = vm.Pages();
    const bool equal = Page(vm, t)->Text() == Page(vm, u)->Text();
    pages.ReleasePage(t);
    pages.ReleasePage(u);
    // The inner comparison flips the result for S_NE: with equal texts S_EQ gives true == true, so
    // 1, and S_NE gives false == true, so 0.
    vm.PushValue((opcode == OP_S_EQ) == equal ? 1 : 0);
}

// Shared by the four ordering opcodes. The opcode must have an entry in the opcode table, whose
// name is used in error reports. PopTextArgument copies and releases both operands, the right one
// first, so t stays the left side of the comparison.
void OpSCompare(CPellamVM& vm, uint16_t opcode) {
    const char* tag = FindOpcode(opcode)->name;
    std::string t, u;
    if (!PopTextArgument(vm, &u, tag) || !PopTextArgument(vm, &t, tag)) return;
    const int r = CompareText(t, u);
    bool e = false;
    switch (opcode) {
        case OP_S_LT: e = r == -1; break;
        case OP_S_GT: e = r == 1; break;
        case OP_S_LTE: e = r <= 0; break;
        // Reached by S_GTE, the remaining opcode installed for this handler.
        default: e = r >= 0; break;
    }
    vm.PushValue(e ? 1 : 0);
}

// ---------------------------------------------------------------- measure

void OpSLength(CPellamVM& vm, uint16_t opcode) {
    // Measures the string held in a variable, given as page p and slot i. The string page is only
    // looked at and not released, because the slot goes on referring to it. For a two-byte
    // character followed by "3", S_LENGTH gives 2 and S_LENGTHBYTE gives 3.
    const char* tag = opcode == OP_S_LENGTH ? "S_LENGTH" : "S_LENGTHBYTE";
    int32_t p, i, s;
    if (!Pop(vm, &i) || !Pop(vm, &p)) return;
    if (!vm.Pages().ReadSlot(p, i, &s)) {
        vm.ReportInstructionError(tag, "文字列ページ番号の取得に失敗しました\nPage = %d, Index = %d", p, i);
        return;
    }
    const CMemoryFrame* page = Page(vm, s);
    if (!page) {
        vm.ReportInstructionError(tag, "文字列ページ[%d]の取得に失敗しました", s);
        return;
    }
    const std::string_view text = page->Text();
    vm.PushValue(opcode == OP_S_LENGTH ? CharCount(text) : static_cast<int32_t>(text.size()));
}

// The counterpart of OpSLength for a string value on the stack: the operand is the string page
// itself, and it is consumed.
void OpSLength2(CPellamVM& vm, uint16_t opcode) {
    const bool chars = opcode == OP_S_LENGTH2;
    const char* tag = chars ? "S_LENGTH2" : "S_LENGTHBYTE2";
    int32_t t;
    if (!Pop(vm, &t)) return;
    const CMemoryFrame* page = Page(vm, t);
    if (!page) {
        vm.ReportInstructionError(tag, "文字列ページ[%d]の取得に失敗しました", t);
        return;
    }
    // Counted before the release, since the text belongs to the page.
    const int32_t n = chars ? CharCount(page->Text()) : static_cast<int32_t>(page->Text().size());
    if (!vm.Pages().ReleasePage(t)) {
        if (chars)
            vm.ReportMachineError("存在しない文字列フレームを削除しようとしている：命令コード【 S_LENGTH2 】");
        else
            vm.ReportMachineError("存在しない文字列フレームを削除しようとしている：命令コード【 S_LENGTHBYTE2 】");
        return;
    }
    vm.PushValue(n);
}

void OpSEmpty(CPellamVM& vm, uint16_t) {
    int32_t t;
    if (!Pop(vm, &t)) return;
    const CMemoryFrame* page = Page(vm, t);
    if (!page) {
        vm.ReportInstructionError("S_EMPTY", "関数ページフレームの取得に失敗%d", t);
        return;
    }
    // The answer is taken before the page is released and pushed only if the release succeeds.
    const int32_t e = page->Text().empty() ? 1 : 0;
    if (!vm.Pages().ReleasePage(t)) {
        vm.ReportInstructionError("S_EMPTY", "存在しない文字列フレームを削除しようとしている");
        return;
    }
    vm.PushValue(e);
}

// The text to look for lies on top, the text to search below it. The pushed position counts
// characters, or is -1.
void OpSFind(CPellamVM& vm, uint16_t) {
    std::string t, u;
    if (!PopTextArgument(vm, &u, "S_FIND") || !PopTextArgument(vm, &t, "S_FIND")) return;
    vm.PushValue(FindText(t, u));
}

void OpSGetPart(CPellamVM& vm, uint16_t) {
    // n is on top, then the start k, then the string. All three are taken off before the page is
    // checked.
    int32_t t, k, n;
    if (!Pop(vm, &n) || !Pop(vm, &k) || !Pop(vm, &t)) return;
    auto& pages = vm.Pages();
    if (!Page(vm, t)) {
        vm.ReportInstructionError("S_GETPART", "関数ページフレームの取得に失敗%d", t);
        return;
    }
    const std::string text = pages.GetText(t);
    // A negative start is moved to 0 while n stays as given, so start -2 with n = 5 asks for 5
    // from the beginning. The part goes to a page of its own, and the source page t is released
    // afterwards.
    const int32_t r = pages.CreateTemporaryString(Substring(text, k < 0 ? 0 : k, n));
    if (r < 0) {
        vm.ReportInstructionError("S_GETPART", "文字列フレームの生成に失敗");
        return;
    }
    if (!pages.ReleasePage(t)) {
        vm.ReportInstructionError("S_GETPART", "存在しない文字列フレームを削除しようとしている");
        return;
    }
    vm.PushValue(r);
}

// ---------------------------------------------------------------- edit

enum class Edit { kPushBack, kPopBack, kErase };

// The edit on string page s; false after reporting.
bool EditText(CPellamVM& vm, const char* tag, Edit edit, int32_t s, int32_t arg) {
    // arg depends on the edit: a character code for kPushBack, the position given to EraseChar for
    // kErase, and unused for kPopBack. The page is edited in place and is neither released nor
    // pushed, which leaves the stack to the callers.
    auto& pages = vm.Pages();
    CMemoryFrame* page = Page(vm, s);
    if (!page) return vm.ReportInstructionError(tag, "文字列ページの取得に失敗しました\nPage = %d", s);
    switch (edit) {
        case Edit::kPushBack:
            if (!AppendCode(pages, s, arg)) return vm.ReportInstructionError(tag, "文字列データ設定に失敗しました");
            return true;
        case Edit::kPopBack: {
            // WithoutLastChar returns a view into the text it was given, so the rest is copied
            // before SetText writes to the same page.
            const std::string text(WithoutLastChar(page->Text()));
            if (!pages.SetText(s, text)) return vm.ReportInstructionError(tag, "文字列データ設定に失敗しました");
            return true;
        }
        case Edit::kErase:
            pages.EraseChar(s, arg);
            return true;
    }
    return true;
}

// The string page of the variable at (p, i); false after reporting.
bool VariablePage(CPellamVM& vm, const char* tag, int32_t p, int32_t i, int32_t* s) {
    // *s is the page number stored in the slot; whether such a page exists is checked afterwards
    // by EditText.
    if (vm.Pages().ReadSlot(p, i, s)) return true;
    return vm.ReportInstructionError(tag, "データ取得に失敗しました\nPage = %d, Index = %d", p, i);
}

// The variable form: p and i name the slot that holds the string page, with the character code c
// on top of them. Like the other instructions built on EditText, it pushes no result.
void OpSPushBack(CPellamVM& vm, uint16_t) {
    int32_t p, i, c, s;
    if (!Pop(vm, &c) || !Pop(vm, &i) || !Pop(vm, &p)) return;
    if (!VariablePage(vm, "S_PUSHBACK", p, i, &s)) return;
    EditText(vm, "S_PUSHBACK", Edit::kPushBack, s, c);
}

// Here the stack holds the number of the string page itself, so no slot is read. The page keeps
// the change and is not released.
void OpSPushBack2(CPellamVM& vm, uint16_t) {
    int32_t t, c;
    if (!Pop(vm, &c) || !Pop(vm, &t)) return;
    EditText(vm, "S_PUSHBACK2", Edit::kPushBack, t, c);
}

// Looks up the page through the slot as OpSPushBack does; the 0 only fills the argument that
// kPopBack does not read.
void OpSPopBack(CPellamVM& vm, uint16_t) {
    int32_t p, i, s;
    if (!Pop(vm, &i) || !Pop(vm, &p)) return;
    if (!VariablePage(vm, "S_POPBACK", p, i, &s)) return;
    EditText(vm, "S_POPBACK", Edit::kPopBack, s, 0);
}

void OpSPopBack2(CPellamVM& vm, uint16_t) {
    int32_t t;
    if (!Pop(vm, &t)) return;
    EditText(vm, "S_POPBACK2", Edit::kPopBack, t, 0);
}

void OpSErase(CPellamVM& vm, uint16_t) {
    // The operands lie on the stack as p, i, k, x from bottom to top, so they come off in reverse.
    // k is the position handed to the erase.
    int32_t p, i, k, x, s;
    if (!Pop(vm, &x) || !Pop(vm, &k) || !Pop(vm, &i) || !Pop(vm, &p)) return;
    if (!VariablePage(vm, "S_ERASE", p, i, &s)) return;
    EditText(vm, "S_ERASE", Edit::kErase, s, k);
}

void OpSErase2(CPellamVM& vm, uint16_t) {
    int32_t t, k, x;
    if (!Pop(vm, &x) || !Pop(vm, &k) || !Pop(vm, &t)) return;
    // The same edit as in OpSErase, but on the page t taken straight from the stack.
    EditText(vm, "S_ERASE2", Edit::kErase, t, k);
}

// Pushes the code of character k of string page t. The page is only read and stays alive, so this
// suits a string that is still in use elsewhere.
void OpCRef(CPellamVM& vm, uint16_t) {
    int32_t t, k;
    if (!Pop(vm, &k) || !Pop(vm, &t)) return;
    const CMemoryFrame* page = Page(vm, t);
    if (!page) {
        vm.ReportMachineError("ページエラー：命令コード【 C_REF 】");
        return;
    }
    vm.PushValue(GetCharCode(page->Text(), k));
}

void OpCAssign(CPellamVM& vm, uint16_t) {
    int32_t t, k, c;
    if (!Pop(vm, &c) || !Pop(vm, &k) || !Pop(vm, &t)) return;
    // The page is checked first, so SetCharCode runs only on a page that exists; either failure
    // gives the same report.
    if (!Page(vm, t) || !vm.Pages().SetCharCode(t, k, c)) {
        vm.ReportMachineError("ページエラー：命令コード【 C_ASSIGN 】");
        return;
    }
    // The code goes back on the stack as the value of the assignment, so assignments can be
    // chained.
    vm.PushValue(c);
}

// ---------------------------------------------------------------- convert

void OpIString(CPellamVM& vm, uint16_t) {
    int32_t a;
    if (!Pop(vm, &a)) return;
    // The number becomes decimal text on a new temporary page, with a minus sign if it is
    // negative.
    const int32_t t = vm.Pages().CreateTemporaryString(IntToText(a));
    if (t < 0) {
        vm.ReportMachineError("文字列フレームの作成に失敗：命令コード【 I_STRING 】");
        return;
    }
    vm.PushValue(t);
}

void OpFtos(CPellamVM& vm, uint16_t) {
    int32_t x, k;
    if (!Pop(vm, &k) || !Pop(vm, &x)) return;
    float f;
    // A stack slot carries the float as its raw 32 bits, so they are copied and not converted:
    // 0x40200000 is 2.5, which with k = 2 becomes "2.50". A cast of x would give the integer's
    // value instead.
    std::memcpy(&f, &x, 4);
    const int32_t t = vm.Pages().CreateTemporaryString(FloatToText(f, k));
    if (t < 0) {
        vm.ReportInstructionError("FTOS", "文字列フレームの作成に失敗");
        return;
    }
    vm.PushValue(t);
}

void OpStoi(CPellamVM& vm, uint16_t) {
    std::string t;
    if (!PopTextArgument(vm, &t, "STOI")) return;
    // A text without a number pushes 0, so a script cannot tell it from "0".
    vm.PushValue(TextToInt(t));
}

// ---------------------------------------------------------------- format

void OpSMod(CPellamVM& vm, uint16_t) {
    // A type number lies on top, the argument below it and the format at the bottom. The type must
    // be read first, since it decides how the next stack value is understood. One run fills one
    // conversion: "%d/%d" with 1 gives "1/%d", and a second run with 2 gives "1/2".
    int32_t ty;
    if (!Pop(vm, &ty)) return;
    FormatArgument arg;
    // Declared outside the switch because arg.s only views argumentText, which has to live until
    // ApplyFirstConversion is done.
    std::string argumentText, format;
    switch (ty) {
        case 2:
        case 48:
        case 56:
            arg.kind = FormatArgument::kInt;
            if (!Pop(vm, &arg.i)) return;
            break;
        case 3: {
            int32_t bits;
            if (!Pop(vm, &bits)) return;
            arg.kind = FormatArgument::kFloat;
            // The same raw bits as in OpFtos, copied into the float member.
            std::memcpy(&arg.f, &bits, 4);
            break;
        }
        case 4:
            if (!PopTextArgument(vm, &argumentText, "S_MOD")) return;
            arg.kind = FormatArgument::kString;
            arg.s = argumentText;
            break;
        default:
            vm.ReportInstructionError("S_MOD", "未対応の型が現れました");
            return;
    }
    if (!PopTextArgument(vm, &format, "S_MOD")) return;
    const std::string result = ApplyFirstConversion(format, arg);
    // Going through c_str() ends the text at its first zero byte, so the page receives nothing
    // behind one.
    const int32_t r = vm.Pages().CreateTemporaryString(std::string_view(result.c_str()));
    if (r < 0) {
        vm.ReportInstructionError("S_MOD", "文字列フレームの作成に失敗");
        return;
    }
    vm.PushValue(r);
}

}  // namespace

// Takes a string operand off the stack for good: the text is copied out first and the page
// released after, so the caller holds no page and has nothing to clean up. On false the caller
// must stop without pushing a result; *text may already be filled if it was the release that
// failed.
bool PopTextArgument(CPellamVM& vm, std::string* text, const char* tag) {
    int32_t p;
    if (!vm.PopValue(&p)) return false;
    const CMemoryFrame* page = vm.Pages().GetPage(p);
    if (!page) return vm.ReportInstructionError(tag, "関数ページフレームの取得に失敗%d", p);
    text->assign(page->Text());
    if (!vm.Pages().ReleasePage(p)) return vm.ReportInstructionError(tag, "存在しない文字列フレームを削除しようとしている");
    return true;
}

// Handlers are set on the class and not on one machine, so this needs no CPellamVM object. Where
// several opcodes share a handler, it tells them apart by its opcode parameter, and some treat any
// opcode they do not test for as the last case. A new opcode given to such a handler therefore
// needs its own branch there.
void InstallStringInstructions() {
    static const struct {
        uint16_t opcode;
        InstructionHandler handler;
    } kTable[] = {
        {OP_S_PUSH, OpSPush},         {OP_S_POP, OpSPop},           {OP_S_ADD, OpSAdd},
        {OP_S_ASSIGN, OpSAssign},     {OP_S_PLUSA, OpSPlusA},       {OP_S_PLUSA2, OpSPlusA2},
        {OP_S_REF, OpSRef},           {OP_S_EQ, OpSEquality},       {OP_S_NE, OpSEquality},
        {OP_S_LT, OpSCompare},        {OP_S_GT, OpSCompare},        {OP_S_LTE, OpSCompare},
        {OP_S_GTE, OpSCompare},       {OP_S_LENGTH, OpSLength},     {OP_S_LENGTHBYTE, OpSLength},
        {OP_S_LENGTH2, OpSLength2},   {OP_S_LENGTHBYTE2, OpSLength2}, {OP_S_EMPTY, OpSEmpty},
        {OP_S_FIND, OpSFind},         {OP_S_GETPART, OpSGetPart},   {OP_S_PUSHBACK, OpSPushBack},
        {OP_S_PUSHBACK2, OpSPushBack2}, {OP_S_POPBACK, OpSPopBack}, {OP_S_POPBACK2, OpSPopBack2},
        {OP_S_ERASE, OpSErase},       {OP_S_ERASE2, OpSErase2},     {OP_C_REF, OpCRef},
        {OP_C_ASSIGN, OpCAssign},     {OP_I_STRING, OpIString},     {OP_FTOS, OpFtos},
        {OP_STOI, OpStoi},            {OP_S_MOD, OpSMod},
    };
    for (const auto& e : kTable) CPellamVM::SetInstructionHandler(e.opcode, e.handler);
    // The page instructions are installed along with these, so a caller gets both sets from one
    // call.
    InstallPageInstructions();
}

}  // namespace orvanevm

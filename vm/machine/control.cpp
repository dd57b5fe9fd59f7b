// Out-of-line instructions of control flow: calls, switches, the message
// call, function values and the markers around function bodies.
#include "vm/machine/pellam_vm.h"

namespace orvanevm {

void CPellamVM::OpCallFunc(int32_t f) { CallFunction(f, "CALLFUNC"); }

void CPellamVM::OpCallFunc2() {
    int32_t ft, f;
    // The function type lies on top of the function number and is popped to reach it.
    if (!PopValue(&ft) || !PopValue(&f)) return;
    // 0 stands for a null function value, the same 0 that OpFtAssigns stores when a name does not
    // fit.
    if (f == 0) {
        ReportMachineError("ヌル関数が呼び出されました：命令コード【 CALLFUNC2 】");
        return;
    }
    CallFunction(f, "CALLFUNC");
}

void CPellamVM::OpCallMethod(int32_t f) { CallMethod(f, "CALLMETHOD"); }

void CPellamVM::OpSwitch(int32_t n) {
    int32_t v;
    if (!PopValue(&v)) return;
    const SwitchTableInfo* table = image_.GetSwitchTable(n);
    if (!table) {
        ReportMachineError("無効なswitchテーブルです。命令コード【 CMD_SWITCH 】");
        return;
    }
    int32_t offset;
    // With a table of another kind, no offset found, or an offset of -1, no jump is made and
    // execution goes on behind the switch.
    if (table->kind == SwitchTableInfo::kInt && SwitchTableInfo::FindInt(*table, v, &offset) && offset != -1)
        JumpTo(offset, "CMD_SWITCH");
}

void CPellamVM::OpStrSwitch(int32_t n) {
    int32_t t;
    if (!PopValue(&t)) return;
    const SwitchTableInfo* table = image_.GetSwitchTable(n);
    if (!table) {
        ReportMachineError("無効なswitchテーブルです。命令コード【 CMD_STRSWITCH 】");
        return;
    }
    const CMemoryFrame* page = pages_.GetPage(t);
    if (!page) {
        ReportMachineError("ページフレームの取得に失敗：命令コード【 CMD_STRSWITCH】");
        return;
    }
    // The kind is checked before Text() is used, since the popped number may name a page that
    // holds no string.
    if (page->kind != kStringPage) {
        ReportMachineError("変数の取得に失敗：命令コード【 CMD_STRSWITCH 】");
        return;
    }
    int32_t offset;
    if (table->kind == SwitchTableInfo::kText &&
        SwitchTableInfo::FindText(*table, std::string(page->Text()), &offset) && offset != -1) {
        if (!JumpTo(offset, "CMD_STRSWITCH")) return;
    }
    // The instruction consumes its text operand, so the page is released after a match and after a
    // miss alike. This must come after the lookup, which reads the text from that page.
    if (!pages_.ReleasePage(t))
        ReportMachineError("存在しない文字列フレームを削除しようとしている：命令コード【 STRSWITCH 】");
}

void CPellamVM::OpCallMessage(int32_t n) {
    const int32_t f = image_.messageFunction;
    // A negative number means the image has no message function; the message is then passed over
    // without an error.
    if (f < 0) return;
    const FunctionInfo* fn = image_.GetFunction(f);
    if (!fn) {
        ReportMachineError("存在しない関数番号%d：命令コード【 CallMessage 】", f);
        return;
    }
    const char* text = image_.GetMessage(n);
    if (!text) {
        ReportMachineError("存在しない文字列データー%d：命令コード【 CallMessage 】", n);
        return;
    }
    const int32_t s = pages_.CreateTemporaryString(text);
    if (s < 0) {
        ReportMachineError("文字列フレームの生成に失敗：命令コード【 CallMessage 】");
        return;
    }
    // Until the local page owns it, every way out releases the text page,
    // which would otherwise stay behind unowned.
    if (fn->argCount == 3 && !EntryInside(fn, "CallMessage")) {
        pages_.ReleasePage(s);
        return;
    }
    if (fn->argCount != 3) {
        pages_.ReleasePage(s);
        return;
    }
    // Room is tested on the three stacks before the local page is made, so the pushes below cannot
    // stop halfway with a partly built frame.
    if (!localStack_.HasRoom() || !kindStack_.HasRoom() || !returnStack_.HasRoom()) {
        pages_.ReleasePage(s);
        FrameOverflow("CallMessage");
        return;
    }
    int32_t number = -1;
    if (!pages_.CreateLocalPage(f, &number)) {
        pages_.ReleasePage(s);
        ReportMachineError("ローカルページの作成に失敗：命令コード【 CallMessage 】");
        return;
    }
    localStack_.Push(number);
    if (!SelectLocalPage()) return;
    // For message 4 of 10 with text page 7 the words are 7, 10, 4: the message number is the first
    // argument, the text the third.
    const int32_t words[3] = {s, static_cast<int32_t>(image_.messages.size()), n};  // the last argument first
    if (!pages_.CopyArguments(words, number, 3)) {
        ReportMachineError("関数内変数の値設定で失敗：命令コード【 CALLMessgae 】");
        return;
    }
    kindStack_.Push(kCallFunction);
    // The return offset has to be taken before CheckedEntry moves control into the function.
    returnStack_.Push(CodeOffset());
    CheckedEntry(fn, "CallMessage");
}

// Assigns a function to a slot by its name. From the top, the stack holds the function type, the
// text page, the slot index and the target page.
void CPellamVM::OpFtAssigns() {
    int32_t ft, t, i, p;
    if (!PopValue(&ft) || !PopValue(&t) || !PopValue(&i) || !PopValue(&p)) return;
    const CMemoryFrame* page = pages_.GetPage(t);
    if (!page) {
        ReportMachineError("ページフレームの取得に失敗１:%d：命令コード【 FT_ASSIGNS 】", t);
        return;
    }
    int32_t f = -1, value = 0;
    // An unknown name or a function of another type stores 0 without an error; the error comes
    // when OpCallFunc2 is given that value.
    if (image_.FindFunctionNumber(std::string(page->Text()), &f) && image_.FunctionMatchesType(ft, f)) value = f;
    if (!pages_.WriteSlot(p, i, value)) {
        ReportInstructionError("FT_ASSIGNS", "オブジェクト範囲外エラー Page=%d,Index=%d", p, i);
        return;
    }
    // The text page goes back on the stack as the result, so it is not released here.
    PushValue(t);
}

// Running into one of these markers means control has entered or left a body by a wrong way, so it
// is reported as an error. A number without a file or function is passed over silently.
void CPellamVM::OpFuncMark(uint16_t opcode, int32_t n) {
    if (opcode == OP_EOF_MARK) {
        std::string file;
        if (image_.GetFileName(n, &file)) ReportMachineError("%sファイルの終端に処理が到達しました", file.c_str());
        return;
    }
    const FunctionInfo* fn = image_.GetFunction(n);
    if (!fn) return;
    if (opcode == OP_FUNC_MARK)
        ReportMachineError("%s関数の中に処理が突入しました。", fn->name.c_str());
    else
        ReportMachineError("【 %s 】関数の終端に到達しました", fn->name.c_str());
}

}  // namespace orvanevm

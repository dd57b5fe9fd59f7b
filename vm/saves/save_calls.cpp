/*
 * Carries out the script's save calls: each one pops its operands, does the file work and pushes a
 * result for the script. Operands come off in reverse order of pushing, with any reference or
 * array on top, then the group name where there is one, the file name and the key. A failed pop
 * ends the call without a result. Global and group calls check the file name here and pass a full
 * path; resume calls hand over folder and name separately.
 */
#include "vm/saves/save_calls.h"

#include <string>
#include <vector>

#include "vm/machine/pellam_vm.h"
#include "vm/saves/global_save.h"
#include "vm/saves/resume_save.h"
#include "vm/savestore/save_store.h"
#include "vm/strings/string_instructions.h"
#include "vm/syscalls/system_calls.h"

namespace orvanevm::saves {


static std::string FilePath(CPellamVM& vm, bool create, const std::string& file) {
    return SystemSaveFolder(vm, create) + "\\" + file;
}

// Global and group files stay inside the save folder, as every other save file does.
static bool InsideSaveFolder(const std::string& file) { return SaveFolder::IsSafeDiskName(file); }

static bool ResetAllReferences(CPellamVM& vm, const char* call) {
    if (vm.Pages().ResetReferences()) return true;
    return vm.ReportInstructionError(call, "参照カウンタの全クリアに失敗しました");
}

void GlobalSaveCall(CPellamVM& vm) {
    const char* call = "system.GlobalSave";
    std::string file, key;
    if (!RequireIni(vm) || !PopStringOperand(vm, call, &file) || !PopStringOperand(vm, call, &key)) return;
    const std::string path = FilePath(vm, true, file);
    // Comes before the save itself, and a failure ends the call before any file is written.
    if (!ResetAllReferences(vm, call)) return;
    int32_t count = 0;
    // A refused name stops the expression before SaveGlobals, and the script gets 0 just as for a
    // failed save.
    vm.PushValue(InsideSaveFolder(file) && SaveGlobals(vm, key, path, "", &count) ? 1 : 0);
}

void GlobalLoadCall(CPellamVM& vm) {
    const char* call = "system.GlobalLoad";
    std::string file, key;
    if (!RequireIni(vm) || !PopStringOperand(vm, call, &file) || !PopStringOperand(vm, call, &key)) return;
    const std::string path = FilePath(vm, false, file);
    if (!ResetAllReferences(vm, call)) return;
    int32_t count = 0;
    // Unlike GroupLoadCall, a failure here is a machine error and pushes nothing.
    if (!InsideSaveFolder(file) || !LoadGlobals(vm, key, path, "", &count)) {
        vm.ReportMachineError("セーブデータ【 %s 】のロードに失敗しました\nシステムを停止します", path.c_str());
        return;
    }
    vm.PushValue(1);
}

// Group calls: reference, group name, file name, key.
static bool PopGroupOperands(CPellamVM& vm, const char* call, int32_t* page, int32_t* index, std::string* group,
                      std::string* file, std::string* key) {
    return RequireIni(vm) && PopIntReference(vm, page, index) && PopStringOperand(vm, call, group) &&
           PopStringOperand(vm, call, file) && PopStringOperand(vm, call, key);
}

static bool StoreCount(CPellamVM& vm, const char* call, int32_t page, int32_t index, int32_t count) {
    if (vm.Pages().WriteSlot(page, index, count)) return true;
    return vm.ReportInstructionError(call, "Page = %d, Index = %dへの値書き込みに失敗しました", page, index);
}

void GroupSaveCall(CPellamVM& vm) {
    const char* call = "system.GroupSave";
    int32_t page, index;
    std::string group, file, key;
    if (!PopGroupOperands(vm, call, &page, &index, &group, &file, &key)) return;
    int32_t count = 0;
    bool saved = false;
    // With an empty group or a refused name nothing is written, saved stays false and count stays
    // 0; the script still receives both.
    if (!group.empty() && InsideSaveFolder(file)) saved = SaveGlobals(vm, key, FilePath(vm, true, file), group, &count);
    if (!StoreCount(vm, call, page, index, count)) return;
    vm.PushValue(saved ? 1 : 0);
}

void GroupLoadCall(CPellamVM& vm) {
    const char* call = "system.GroupLoad";
    int32_t page, index;
    std::string group, file, key;
    if (!PopGroupOperands(vm, call, &page, &index, &group, &file, &key)) return;
    int32_t count = 0;
    const bool loaded = InsideSaveFolder(file) && LoadGlobals(vm, key, FilePath(vm, false, file), group, &count);
    // Written after the load, so the count stands even when the referenced slot is among the
    // globals just loaded.
    if (!StoreCount(vm, call, page, index, count)) return;
    vm.PushValue(loaded ? 1 : 0);
}

void ResumeSaveCall(CPellamVM& vm) {
    const char* call = "system.ResumeSave";
    int32_t page, index;
    std::string file, key;
    if (!RequireIni(vm) || !PopIntReference(vm, &page, &index) || !PopStringOperand(vm, call, &file) ||
        !PopStringOperand(vm, call, &key))
        return;
    // The state is recorded after the operands are popped and before the two lines below, so the
    // file holds neither the success flag nor the pushed value. A load supplies its own value at
    // this point.
    const bool saved = ResumeSave(vm, SystemSaveFolder(vm, true), file, key);
    if (!WriteSlotChecked(vm, page, index, saved ? 1 : 0)) return;
    // Pushed whether or not the save worked; success is reported through the reference. The script
    // sees 1 after saving and 0 after a load brought it here.
    vm.PushValue(1);
}

void ResumeLoadCall(CPellamVM& vm) {
    const char* call = "system.ResumeLoad";
    std::string file, key, detail;
    if (!RequireIni(vm) || !PopStringOperand(vm, call, &file) || !PopStringOperand(vm, call, &key)) return;
    const ResumeLoadResult r = ResumeLoad(vm, SystemSaveFolder(vm, false), file, key, &detail);
    if (r == ResumeLoadResult::kLoaded) {
        // Goes onto the restored value stack and acts as the result of the save call behind which
        // the script now continues.
        vm.PushValue(0);  // free numbers are already rebuilt
        return;
    }
    // Continue keeps the state and goes on behind this call without a result.
    ReportResumeLoadFailure(vm, file, r, detail);
}

// Comment calls: array page, file name, key.
static bool PopCommentOperands(CPellamVM& vm, const char* call, int32_t* array, std::string* file, std::string* key) {
    return RequireIni(vm) && vm.PopValue(array) && PopStringOperand(vm, call, file) &&
           PopStringOperand(vm, call, key);
}

void ResumeWriteCommentCall(CPellamVM& vm) {
    const char* call = "system.ResumeWriteComment";
    int32_t array;
    std::string file, key;
    if (!PopCommentOperands(vm, call, &array, &file, &key)) return;
    CMemoryFrameManager& pages = vm.Pages();
    const CMemoryFrame* a = pages.GetPage(array);
    if (!a) {
        vm.ReportMachineError("system.ResumeWriteCommentに失敗しました");
        return;
    }
    std::vector<std::string> comments;
    // Every element must name an existing page. One missing page stops the call before the file is
    // touched, so no partial list is written.
    for (uint32_t k = 0; k < a->ElementCount(); ++k) {
        const CMemoryFrame* s = pages.GetPage(a->Slots()[k]);
        if (!s) {
            vm.ReportMachineError("system.ResumeWriteCommentに失敗しました");
            return;
        }
        comments.emplace_back(s->Text());
    }
    vm.PushValue(ResumeWriteComments(vm, SystemSaveFolder(vm, true), file, key, comments) ? 1 : 0);
}

void ResumeReadCommentCall(CPellamVM& vm) {
    const char* call = "system.ResumeReadComment";
    int32_t array;
    std::string file, key;
    if (!PopCommentOperands(vm, call, &array, &file, &key)) return;
    CMemoryFrameManager& pages = vm.Pages();
    if (!pages.GetPage(array)) {
        vm.ReportMachineError("system.ResumeReadCommentに失敗しました");
        return;
    }
    std::vector<std::string> comments;
    const bool read = ResumeReadComments(vm, SystemSaveFolder(vm, true), file, key, &comments);
    // Runs after either outcome, so a failed read leaves no earlier comments in the array.
    pages.FreeArray(array);
    if (!read) {
        vm.PushValue(0);
        return;
    }
    // A file without comments leaves the array freed and still counts as success.
    if (!comments.empty()) {
        ArrayDims dims = {static_cast<int32_t>(comments.size()), 0, 0, 0};
        if (!pages.AllocArray(array, 1, dims, true)) {
            vm.ReportMachineError("system.ResumeReadCommentに失敗しました");
            return;
        }
        for (size_t k = 0; k < comments.size(); ++k) {
            // Fetched again for every element, so no page pointer is held across SetText.
            const CMemoryFrame* a = pages.GetPage(array);
            // The -1 marks an element that is not there, which the check below turns into a
            // machine error.
            const int32_t e = a && k < a->ElementCount() ? a->Slots()[k] : -1;
            if (!pages.GetPage(e) || !pages.SetText(e, comments[k])) {
                vm.ReportMachineError("system.ResumeReadCommentに失敗しました");
                return;
            }
        }
    }
    vm.PushValue(1);
}

}  // namespace orvanevm::saves

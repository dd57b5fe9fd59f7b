/*
 * Puts a test handler in place of CALLSYS that reads a call number, pops its operands and runs the
 * global or resume save functions. Tests steer it and read results through one shared hooks
 * object. SaveCallsScope resets that object at both ends and removes the handler, but installing
 * it is a separate step. The dump turns a machine into text, so two states can be compared as
 * strings.
 */
#pragma once
// Test side of the saves: the save system calls as the system-call family
// drives them (string operands, references as page and slot),
// and a dump of the whole machine state for comparisons.
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>

#include "tests/support/machine_test_support.h"
#include "vm/saves/global_save.h"
#include "vm/saves/resume_save.h"

namespace orvanevm::testing {

// Empty callbacks are skipped, and they run only for the resume calls, 8 and 9. The counters cover
// those calls too, and saves also counts failed ones. lastCount is set only by the global calls, 1
// and 2.
struct SaveCallHooks {
    std::string folder = "save";
    std::function<void(CPellamVM&)> beforeSave;  // the state the file should hold
    std::function<void(CPellamVM&)> beforeLoad;
    std::function<void(CPellamVM&)> afterLoad;
    int saves = 0, loads = 0, loadFailures = 0;
    saves::ResumeLoadResult lastLoad = saves::ResumeLoadResult::kFailed;
    int32_t lastCount = -1;
};

// The handler is a plain function with no context argument, so its settings must be reachable from
// a static. Being inline, the function shares one object among all files that include it.
inline SaveCallHooks& Hooks() {
    static SaveCallHooks hooks;
    return hooks;
}

inline bool PopText(CPellamVM& vm, std::string* out) {
    int32_t p;
    if (!vm.PopValue(&p)) return false;
    *out = vm.Pages().GetText(p);
    vm.Pages().ReleasePage(p);
    return true;
}

inline void SaveSystemCall(CPellamVM& vm, uint16_t) {
    SaveCallHooks& h = Hooks();
    const int32_t k = vm.ReadOperand();
    std::string file, key, group;
    int32_t page = -1, slot = -1, count = 0;
    switch (k) {
        case 1:
        case 2:
            // The file name is on top of the stack and the key below it. If a pop fails, the call
            // ends without pushing a result.
            if (!PopText(vm, &file) || !PopText(vm, &key)) return;
            if (k == 1) {
                vm.PushValue(saves::SaveGlobals(vm, key, h.folder + "\\" + file, "", &count) ? 1 : 0);
            } else if (saves::LoadGlobals(vm, key, h.folder + "\\" + file, "", &count)) {
                vm.PushValue(1);
            } else {
                // A failed global load reports a machine error and pushes nothing, whereas a
                // failed global save pushes 0.
                vm.ReportMachineError("セーブデータ【 %s 】のロードに失敗しました\nシステムを停止します",
                                      (h.folder + "\\" + file).c_str());
            }
            h.lastCount = count;
            return;
        case 8: {
            // Operands come off in reverse: a script pushes key, file, page, slot.
            if (!vm.PopValue(&slot) || !vm.PopValue(&page) || !PopText(vm, &file) || !PopText(vm, &key)) return;
            if (h.beforeSave) h.beforeSave(vm);
            const bool ok = saves::ResumeSave(vm, h.folder, file, key);
            ++h.saves;
            // The outcome goes through the reference, 1 or 0 in the given slot; the pushed value
            // is 1 either way.
            vm.Pages().WriteSlot(page, slot, ok ? 1 : 0);
            vm.PushValue(1);
            return;
        }
        case 9: {
            if (!PopText(vm, &file) || !PopText(vm, &key)) return;
            if (h.beforeLoad) h.beforeLoad(vm);
            std::string detail;
            h.lastLoad = saves::ResumeLoad(vm, h.folder, file, key, &detail);
            ++h.loads;
            if (h.lastLoad == saves::ResumeLoadResult::kLoaded) {
                if (h.afterLoad) h.afterLoad(vm);
                // Pushed after the load and the hook, so the 0 lands on the stack as they left it.
                vm.PushValue(0);
                return;
            }
            ++h.loadFailures;
            saves::ReportResumeLoadFailure(vm, file, h.lastLoad, detail);
            return;
        }
        default:
            vm.ReportMachineError("【 CALLSYS 】\n番号%dは実装されてません", k);
    }
}

// Every page of the table and every stack, as text.
inline std::string DumpMachine(CPellamVM& vm) {
    std::ostringstream out;
    out << "ip " << vm.CodeOffset() << " values";
    for (int32_t k = 0; k < vm.StackDepth(); ++k) out << ' ' << vm.StackBase()[k];
    auto stack = [&](const char* name, const FixedStack& s) {
        out << '\n' << name;
        // FromTop(0) is the newest entry, so counting down prints oldest first, as the value stack
        // above does: with three entries k runs 2, 1, 0.
        for (int32_t k = s.Count() - 1; k >= 0; --k) out << ' ' << s.FromTop(k);
    };
    stack("returns", vm.ReturnStack());
    stack("locals", vm.LocalPageStack());
    stack("kinds", vm.CallKindStack());
    stack("this", vm.ThisPageStack());
    CMemoryFrameManager& pages = vm.Pages();
    out << "\nglobal " << pages.GlobalPageNumber() << " table " << pages.TableSize();
    for (size_t n = 0; n < pages.TableSize(); ++n) {
        const CMemoryFrame* p = pages.GetPage(static_cast<int32_t>(n));
        out << "\n" << n << ": ";
        if (!p) {
            // Empty table places still get a line, which keeps page numbers visible in a
            // comparison.
            out << "-";
            continue;
        }
        out << "kind " << p->kind << " ref " << p->refCount << " owner " << p->owner << " tmp " << p->temporary
            << " level " << p->level << " type " << p->arrayType << " es " << p->elementStruct << " rank "
            << p->rank << " alloc " << p->allocated << " dtor " << p->destructorRun << " this " << p->thisPage
            << " types";
        for (uint32_t k = 0; k < p->memberTypes.length; ++k) out << ' ' << p->memberTypes.data[k];
        out << " data";
        for (uint32_t k = 0; k < p->block.size; ++k) {
            // Room for a space, two hex digits and the terminator: byte 10 becomes " 0a".
            char b[4];
            std::snprintf(b, sizeof b, " %02x", p->block.data[k]);
            out << b;
        }
    }
    return out.str();
}

// The save calls above in place of the machine's own CALLSYS. A machine
// installs its instruction families when it is made, so this goes after.
inline void InstallSaveCalls() { CPellamVM::SetInstructionHandler(OP_CALLSYS, &SaveSystemCall); }

// Fresh hooks for one test; the machine's own CALLSYS back at the end.
class SaveCallsScope {
public:
    SaveCallsScope() { Hooks() = SaveCallHooks(); }
    ~SaveCallsScope() {
        CPellamVM::SetInstructionHandler(OP_CALLSYS, nullptr);
        // Also drops callbacks that may have captured the finished test's locals.
        Hooks() = SaveCallHooks();
    }
};

}  // namespace orvanevm::testing

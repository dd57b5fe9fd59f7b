/*
 * Ties the debugger's parts together and rebuilds their tables whenever debug information is
 * loaded. At a stop, trace calls back here, the call stack is refreshed and then the outer onStop
 * runs, so views read the new stack. LoadDebugInfo parses into a fresh object and SetDebugInfo
 * checks it before touching any member.
 */
#include "debugger/analysis/analysis_model.h"

namespace dpanalysis {

AnalysisModel::AnalysisModel() {
    trace.onStop = [this] {
        callStack.Refresh();
        if (onStop) onStop();
    };
}

void AnalysisModel::Attach(IVMDebug* debug, IVMDebugPage3* pages, IVMDebugVdbFile* file) {
    debug_ = debug;
    trace.Attach(debug, pages);
    callStack.Init(pages, file);
}

bool AnalysisModel::InstallTrace(IVMSetTraceCallback* setter, IVMSetTraceWatch* watch) {
    if (!setter) return false;
    const bool called = setter->SetTraceCallback(&trace);
    if (watch) watch->SetTraceWatch(&trace, &trace);
    return called;
}

bool AnalysisModel::LoadDebugInfo(const std::string& path) {
    DebugInfo fresh;
    if (!LoadDebugInfoFile(path, &fresh)) return false;
    return SetDebugInfo(std::move(fresh));
}

bool AnalysisModel::SetDebugInfo(DebugInfo fresh) {
    const int count = int(fresh.sources.size());
    if (count < 1 || fresh.lineTables.size() != fresh.sources.size()) return false;
    info = std::move(fresh);
    files.ResizeSourceFileTable(count);
    for (int i = 0; i < count; ++i) files.SetSourceFileName(i, info.sources[size_t(i)].fileName);
    // An index beyond the new table falls back to 0, which exists because count is at least 1.
    if (files.displayed >= count) files.displayed = 0;
    if (files.chosenLast >= count) files.chosenLast = 0;
    // Build gets the address of the member, filled above; fresh has been moved from by now.
    lines.Build(&info.lineTables);
    breakpoints.DropFilesFrom(count);
    return true;
}

SourceLine AnalysisModel::CurrentLine() const {
    return debug_ ? lines.FindLine(uint32_t(debug_->GetIP())) : SourceLine{};
}

}  // namespace dpanalysis

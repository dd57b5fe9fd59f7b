#pragma once
// What the source debugger knows and controls, without its windows: the
// loaded debug information with the file table and the line lookup built
// from it, the breakpoints, the trace callback and the call stack. The
// frame and its panes are views over this.
#include <functional>
#include <string>

#include "debugger/analysis/breakpoints.h"
#include "debugger/analysis/call_stack.h"
#include "debugger/analysis/debug_info.h"
#include "debugger/analysis/line_map.h"
#include "debugger/analysis/source_file_table.h"
#include "debugger/analysis/trace_controller.h"

namespace dpanalysis {

class AnalysisModel {
public:
    AnalysisModel();
    AnalysisModel(const AnalysisModel&) = delete;
    AnalysisModel& operator=(const AnalysisModel&) = delete;

    // The machine's debug objects; the caller sets `trace` as its callback.
    void Attach(IVMDebug* debug, IVMDebugPage3* pages, IVMDebugVdbFile* file);
    // Sets `trace` as the machine's trace callback and its watch (either may
    // be missing); answers whether the machine calls it (debug mode).
    bool InstallTrace(IVMSetTraceCallback* setter, IVMSetTraceWatch* watch);

    // Reads the debug information (at every opening of the window) and
    // rebuilds the tables; every file is shown again. Breakpoints in files
    // the new information no longer has are dropped. A file that fails
    // leaves everything as it was.
    bool LoadDebugInfo(const std::string& path);
    bool SetDebugInfo(DebugInfo info);

    // The line the machine stands on (-1, -1 when none).
    SourceLine CurrentLine() const;

    DebugInfo info;
    SourceFileTable files;
    LineMap lines;
    BreakpointStore breakpoints{&files};
    TraceController trace{&lines, &breakpoints, &files};
    CallStackModel callStack;
    // Called at every stop after the call stack is refreshed (the views).
    std::function<void()> onStop;

private:
    IVMDebug* debug_ = nullptr;
};

}  // namespace dpanalysis

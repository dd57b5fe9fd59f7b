#pragma once
// The source debugger's control of the script machine: the trace callback
// that the machine calls after every instruction, the six step modes, the
// breakpoint check and the commands that pause, resume and arm a mode.
// Everything here runs on the main thread inside the machine's run loop.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "debugger/analysis/breakpoints.h"
#include "debugger/analysis/line_map.h"
#include "debugger/analysis/source_file_table.h"
#include "include/ivmdebug.h"
#include "include/ivmlibrary.h"

namespace dpanalysis {

enum StepMode {
    kRunToBreakpoint = 0,
    kLineStep = 1,
    kLineStepSkipSystem = 2,
    kRunToFunctionEnd = 3,
    kRunToNextLine = 4,
    kRunToNextLineSkipSystem = 5,
};

// Also the machine's trace watch: it tells the machine what the current mode
// needs to see, so that the machine runs at full speed in between.
class TraceController final : public IVMTraceCallback, public IVMTraceWatch {
public:
    TraceController(const LineMap* lines, BreakpointStore* breakpoints, const SourceFileTable* files)
        : lines_(lines), breakpoints_(breakpoints), files_(files) {}

    // The machine's debug objects (not owned; null until the debugger opens).
    void Attach(IVMDebug* debug, IVMDebugPage3* pages) {
        debug_ = debug;
        pages_ = pages;
    }
    // Called at every stop, after the pause, to refresh the views.
    std::function<void()> onStop;

    bool OnTrace(int ip) override {
        // Free running without breakpoints is the common case.
        if (mode_ == kRunToBreakpoint && breakpoints_->Count() == 0) return true;
        Trace(uint32_t(ip));
        return true;
    }

    // The watch: breakpoint offsets in mode 0; every instruction in the line
    // steps; every instruction at or below the depth the function-end and
    // next-line runs started from (below it for the function end).
    int GetEveryDepth() override;
    const uint32_t* GetOffsets(int* count) override;
    uint32_t GetVersion() override { return version_ + breakpoints_->Generation(); }

    // The system-folder prefixes ("DPAnalysis_SysFolder.ini").
    void SetSystemFolders(std::vector<std::string> prefixes) { systemFolders_ = std::move(prefixes); }
    // Reads the file; a missing one leaves the list as it is.
    bool ReadSystemFolders(const std::string& path);
    bool IsSystemFile(int file) const;

    SourceLine FindLine(uint32_t ip) const { return lines_->FindLine(ip); }

    // Commands (the frame's menu and toolbar).
    void PauseVM();
    void ResumeVM();
    void Pause();                  // pause: paused state, mode 0
    void Resume();                 // resume: running state, mode 0
    void StepInstruction();        // one instruction when paused
    void LineStep(bool skipSystem);
    void RunToFunctionEnd();
    void RunToNextLine(bool skipSystem);
    // Toggles at (file, line) with the offset of the nearest line at or above
    // that has code; false when there is none.
    bool ToggleBreakpoint(int file, int line);
    // Adds one there unless one exists, then runs; false (nothing done) when no code.
    bool InsertBreakpointAndRun(int file, int line);

    bool paused() const { return paused_; }
    int mode() const { return mode_; }
    int savedFile() const { return savedFile_; }
    int savedLine() const { return savedLine_; }
    int savedDepth() const { return savedDepth_; }

private:
    void Trace(uint32_t ip);
    void Stop();
    int CallDepth() const { return pages_ ? pages_->GetCallDepth() : 0; }
    void SavePosition();
    void SetMode(int mode) {
        if (mode != mode_) ++version_;
        mode_ = mode;
    }

    const LineMap* lines_;
    BreakpointStore* breakpoints_;
    const SourceFileTable* files_;
    IVMDebug* debug_ = nullptr;
    IVMDebugPage3* pages_ = nullptr;
    std::vector<std::string> systemFolders_;
    int mode_ = kRunToBreakpoint;
    int savedFile_ = -1;
    int savedLine_ = -1;
    int savedDepth_ = 0;
    bool paused_ = false;
    uint32_t version_ = 0;
};

}  // namespace dpanalysis

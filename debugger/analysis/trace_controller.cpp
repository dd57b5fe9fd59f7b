/*
 * Arms a step mode on command and decides at each reported instruction whether the run ends there.
 * A step command saves its starting line, depth or both, lets the machine run and sets the mode;
 * Trace compares each instruction with what was saved, and Stop pauses, falls back to mode 0 and
 * refreshes the views. GetEveryDepth and GetOffsets must ask for at least what Trace needs in that
 * mode, since an instruction that is not reported cannot end a run.
 */
#include "debugger/analysis/trace_controller.h"

#include <climits>

#include "base/fileutil.h"
#include "debugger/analysis/system_folders.h"

namespace dpanalysis {

int TraceController::GetEveryDepth() {
    switch (mode_) {
    case kLineStep:
    case kLineStepSkipSystem: return INT_MAX;
    // Matches the strict comparison in Trace: started at depth 4, only instructions at depth 3 or
    // less can end the run.
    case kRunToFunctionEnd: return savedDepth_ - 1;
    case kRunToNextLine:
    case kRunToNextLineSkipSystem: return savedDepth_;
    default: return 0;
    }
}

const uint32_t* TraceController::GetOffsets(int* count) {
    const auto& offsets = breakpoints_->EnabledOffsets();
    *count = mode_ == kRunToBreakpoint ? int(offsets.size()) : 0;
    return *count ? offsets.data() : nullptr;
}

bool TraceController::ReadSystemFolders(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!base::ReadFileToVector(path, &bytes)) return false;
    systemFolders_ = ParseSystemFolders(bytes.data(), bytes.size());
    return true;
}

bool TraceController::IsSystemFile(int file) const {
    const char* name = files_ ? files_->GetSourceFileName(file) : nullptr;
    return name && IsSystemPath(systemFolders_, name);
}

void TraceController::PauseVM() {
    if (paused_) return;
    if (debug_) debug_->Pause();
    paused_ = true;
}

void TraceController::ResumeVM() {
    if (!paused_) return;
    if (debug_) debug_->Resume();
    paused_ = false;
}

void TraceController::Stop() {
    // Does nothing when already paused, yet onStop still runs, so a breakpoint met while stepping
    // single instructions refreshes the views too.
    PauseVM();
    SetMode(kRunToBreakpoint);
    if (onStop) onStop();
}

void TraceController::Trace(uint32_t ip) {
    switch (mode_) {
    case kRunToBreakpoint: {
        int file, line;
        if (breakpoints_->FindEnabledAt(ip, &file, &line)) Stop();
        return;
    }
    case kLineStep:
    case kLineStepSkipSystem: {
        const SourceLine at = FindLine(ip);
        if (at.file < 0 || at.line < 0) return;
        // A start without a known line was saved as -1, so the first mapped instruction differs
        // and stops.
        if (at.file == savedFile_ && at.line == savedLine_) return;
        if (mode_ == kLineStepSkipSystem && IsSystemFile(at.file)) return;
        Stop();
        return;
    }
    case kRunToFunctionEnd:
        if (CallDepth() < savedDepth_) Stop();
        return;
    case kRunToNextLine:
    case kRunToNextLineSkipSystem: {
        const int depth = CallDepth();
        if (depth > savedDepth_) return;
        // The function has returned, so the run stops at once, before any line lookup or
        // system-file test.
        if (depth < savedDepth_) {
            Stop();
            return;
        }
        const SourceLine at = FindLine(ip);
        // Only the line is compared, not the file.
        if (at.file < 0 || at.line < 0 || at.line == savedLine_) return;
        if (mode_ == kRunToNextLineSkipSystem && IsSystemFile(at.file)) return;
        Stop();
        return;
    }
    default: return;
    }
}

void TraceController::SavePosition() {
    if (debug_) {
        const SourceLine at = FindLine(uint32_t(debug_->GetIP()));
        savedFile_ = at.file;
        savedLine_ = at.line;
    } else {
        savedFile_ = savedLine_ = -1;
    }
}

void TraceController::Pause() {
    PauseVM();
    SetMode(kRunToBreakpoint);
}

void TraceController::Resume() {
    ResumeVM();
    SetMode(kRunToBreakpoint);
}

void TraceController::StepInstruction() {
    if (paused_ && debug_) debug_->Step();
}

void TraceController::LineStep(bool skipSystem) {
    // Must read the instruction pointer before the machine runs on.
    SavePosition();
    ResumeVM();
    SetMode(skipSystem ? kLineStepSkipSystem : kLineStep);
}

void TraceController::RunToFunctionEnd() {
    savedDepth_ = CallDepth();
    // SetMode raises the version only when the mode changes; a new depth under the same mode must
    // be announced here.
    ++version_;
    ResumeVM();
    SetMode(kRunToFunctionEnd);
}

void TraceController::RunToNextLine(bool skipSystem) {
    SavePosition();
    savedDepth_ = CallDepth();
    ++version_;
    ResumeVM();
    SetMode(skipSystem ? kRunToNextLineSkipSystem : kRunToNextLine);
}

bool TraceController::ToggleBreakpoint(int file, int line) {
    uint32_t offset;
    if (!lines_->FindCodeAtOrAbove(file, line, &offset)) return false;
    breakpoints_->Toggle(file, line, offset);
    return true;
}

bool TraceController::InsertBreakpointAndRun(int file, int line) {
    uint32_t offset;
    if (!lines_->FindCodeAtOrAbove(file, line, &offset)) return false;
    // Toggle would remove an existing breakpoint, so it is called only when there is none.
    if (!breakpoints_->Has(file, line)) breakpoints_->Toggle(file, line, offset);
    ResumeVM();
    SetMode(kRunToBreakpoint);
    return true;
}

}  // namespace dpanalysis

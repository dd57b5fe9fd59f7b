#pragma once
// Process-level services of start-up: the current folder, the program file, waiting
// for another process, free temporary space, and starting a helper program.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The program file's full path, program form (CP932, '\' separators).
std::string GetModulePath();

// Blocks until process pid has ended, calling pump between waits (at most every
// pumpIntervalMs while the process lives). Returns at once when the process cannot be
// watched (no such process). Never spins.
void WaitForProcessExit(int pid, const std::function<void()>& pump, int pumpIntervalMs = 50);

// Bytes free to the caller in the temporary-files folder ($TMPDIR, else /tmp); -1 unknown.
int64_t TempFolderFreeBytes();

// Starts a program found on PATH with these arguments, without a shell; does not wait.
// The arguments are program text (CP932), converted for the system as file names are.
// Headless runs only record the request (program first, then the arguments).
bool SpawnDetached(const std::string& program, const std::vector<std::string>& args);
std::vector<std::vector<std::string>>& SpawnRecords();

void SleepMilliseconds(int ms);

// What each back end implements; the calls above reach the one chosen at start.
class ProcessService {
public:
    virtual ~ProcessService() = default;
    virtual bool SpawnDetached(const std::string& program, const std::vector<std::string>& args) = 0;
};

// The back ends, for the chooser (platform/services.cpp). The SDL one is the
// desktop's: it really starts the program.
std::unique_ptr<ProcessService> MakeSdlProcess();
std::unique_ptr<ProcessService> MakeHeadlessProcess();

}  // namespace platform

#pragma once
// Process-level services of start-up: the current folder, the program file, waiting
// for another process, free temporary space, and starting a helper program.
#include <cstdint>
#include <functional>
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
// Headless runs only record the request (program first, then the arguments).
bool SpawnDetached(const std::string& program, const std::vector<std::string>& args);
std::vector<std::vector<std::string>>& SpawnRecords();

}  // namespace platform

namespace platform {
void SleepMilliseconds(int ms);
}  // namespace platform

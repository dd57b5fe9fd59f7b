/*
 * Starts helper programs with posix_spawnp and returns while they run, keeping their pids so that
 * a later start can reap those that have ended.
 */
#include <spawn.h>
#include <sys/wait.h>

#include "platform/process/process.h"
#include "platform/textcodec.h"

extern char** environ;

namespace platform {
namespace {

class DesktopProcess final : public ProcessService {
public:
    bool SpawnDetached(const std::string& program, const std::vector<std::string>& args) override {
        std::vector<std::string> utf8;
        utf8.push_back(program);
        for (const auto& a : args) utf8.push_back(Cp932ToUtf8Name(a));
        std::vector<char*> argv;
        // These pointers lead into the strings of utf8, so that vector must be complete before the
        // first is taken: growing it would move them.
        for (auto& s : utf8) argv.push_back(s.data());
        argv.push_back(nullptr);
        // Children that have ended since the last start are reaped here, so none stays a zombie.
        for (size_t i = 0; i < started_.size();) {
            // 0 means still running; a pid (now reaped) or -1 (nothing to wait for) both drop the
            // entry.
            if (waitpid(started_[i], nullptr, WNOHANG) != 0) started_.erase(started_.begin() + long(i));
            else ++i;
        }
        pid_t pid;
        if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
        started_.push_back(pid);
        return true;
    }

private:
    std::vector<pid_t> started_;
};

}  // namespace

std::unique_ptr<ProcessService> MakeSdlProcess() { return std::make_unique<DesktopProcess>(); }

}  // namespace platform

#include "platform/process/process.h"

namespace platform {
namespace {

// Tests see what would have started; nothing leaves the test machine.
class HeadlessProcess final : public ProcessService {
public:
    bool SpawnDetached(const std::string& program, const std::vector<std::string>& args) override {
        std::vector<std::string> r{program};
        r.insert(r.end(), args.begin(), args.end());
        SpawnRecords().push_back(r);
        return true;
    }
};

}  // namespace

std::vector<std::vector<std::string>>& SpawnRecords() {
    static std::vector<std::vector<std::string>> records;
    return records;
}

std::unique_ptr<ProcessService> MakeHeadlessProcess() { return std::make_unique<HeadlessProcess>(); }

}  // namespace platform

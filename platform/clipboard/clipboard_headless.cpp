#include <mutex>

#include "platform/clipboard/clipboard.h"
#include "platform/responder.h"

namespace platform {
namespace {

// Kept in memory; a dialog open at the time records what it copied.
class HeadlessClipboard final : public ClipboardService {
public:
    bool SetText(const std::string& cp932) override {
        std::lock_guard<std::mutex> l(mu_);
        text_ = cp932;
        has_ = true;
        responder::NoteClipboard(cp932);
        return true;
    }

    bool GetText(std::string* cp932) override {
        std::lock_guard<std::mutex> l(mu_);
        if (!has_) return false;
        *cp932 = text_;
        return true;
    }

private:
    std::mutex mu_;
    bool has_ = false;
    std::string text_;
};

}  // namespace

std::unique_ptr<ClipboardService> MakeHeadlessClipboard() { return std::make_unique<HeadlessClipboard>(); }

}  // namespace platform

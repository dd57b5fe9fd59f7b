/*
 * Stands in for a real input method by storing what it is told in one global record, which tests
 * read back or preset. The service object holds no state, so all instances share that record, and
 * one mutex guards each access. Window handles are ignored: the latest call wins, whichever window
 * it names.
 */
#include <mutex>

#include "platform/ime/ime.h"

namespace platform::ime {

namespace {

std::mutex g_lock;
headless::Record g_record;

class HeadlessService final : public Service {
public:
    void SetOpen(win::WindowHandle, bool open) override {
        std::lock_guard<std::mutex> g(g_lock);
        g_record.open = open;
    }
    void SetCompositionPos(win::WindowHandle, int x, int y) override {
        std::lock_guard<std::mutex> g(g_lock);
        g_record.posSet = true;
        g_record.x = x;
        g_record.y = y;
    }
    void SetCompositionFont(win::WindowHandle, const CompositionFont& f) override {
        std::lock_guard<std::mutex> g(g_lock);
        g_record.fontSet = true;
        g_record.font = f;
    }
    std::vector<std::string> Candidates(win::WindowHandle) override {
        std::lock_guard<std::mutex> g(g_lock);
        return g_record.candidates;
    }
};

}  // namespace

std::unique_ptr<Service> MakeHeadlessService() { return std::make_unique<HeadlessService>(); }

namespace headless {

// The copy is made under the lock, so later calls leave it unchanged.
Record Last() {
    std::lock_guard<std::mutex> g(g_lock);
    return g_record;
}

void SetCandidates(std::vector<std::string> c) {
    std::lock_guard<std::mutex> g(g_lock);
    g_record.candidates = std::move(c);
}

void Reset() {
    std::lock_guard<std::mutex> g(g_lock);
    // Drops the preset candidates as well.
    g_record = Record{};
}

}  // namespace headless

}  // namespace platform::ime

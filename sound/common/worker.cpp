/*
 * Runs one body at a time on a thread and tracks its end in running_, which lock_ guards and
 * ended_ signals.
 */
#include "sound/common/worker.h"

#include <system_error>

namespace pelko {

bool Worker::Start(std::function<void()> body) {
    // Assigning to a std::thread that is still joinable would terminate the program.
    Join();
    {
        std::lock_guard<std::mutex> g(lock_);
        // Set before the thread exists, so that the false written by a very short body is not
        // overwritten.
        running_ = true;
    }
    try {
        thread_ = std::thread([this, body = std::move(body)] {
            body();
            std::lock_guard<std::mutex> g(lock_);
            running_ = false;
            ended_.notify_all();
        });
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> g(lock_);
        running_ = false;
        return false;
    }
    return true;
}

bool Worker::IsRunning() {
    std::lock_guard<std::mutex> g(lock_);
    return running_;
}

bool Worker::WaitFor(uint32_t ms) {
    std::unique_lock<std::mutex> g(lock_);
    // The predicate copes with spurious wake-ups and with a body that ended before the wait began.
    return ended_.wait_for(g, std::chrono::milliseconds(ms), [this] { return !running_; });
}

void Worker::Join() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace pelko

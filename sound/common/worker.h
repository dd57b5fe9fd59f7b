#pragma once
// A worker thread handle with the waits the sound threads need: is it still
// running, a wait with a time limit, and a join. The handle has one owner,
// who calls Start, WaitFor and Join under a lock of its own; IsRunning may be
// asked from any thread.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace pelko {

class Worker {
public:
    Worker() = default;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    ~Worker() { Join(); }

    // Joins a finished thread left from before, then starts; false when no thread could be made.
    bool Start(std::function<void()> body);
    bool IsRunning();
    // True when the thread has ended within ms (or none runs).
    bool WaitFor(uint32_t ms);
    // Waits for the end without limit and closes the handle.
    void Join();
    bool HasHandle() const { return thread_.joinable(); }

private:
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable ended_;
    bool running_ = false;
};

}  // namespace pelko

/*
 * Queues notices from other threads and shows them on the home thread. One mutex guards the queue,
 * the home thread's id and the output; a second one covers the showing. The first is not held
 * while an output runs, so other threads can go on posting while a box is open.
 */
#include "sound/common/notices.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace pelko::notices {

namespace {

struct State {
    std::mutex lock;
    std::deque<Notice> waiting;
    std::thread::id home;
    Output output = nullptr;
    // Held while a notice is shown: a box shown by one thread and one
    // shown by another never overlap.
    std::recursive_mutex showing;
};

State& S() {
    static State s;
    return s;
}

// Static initialisation runs on the thread that loads the program.
const bool g_homeBound = [] {
    S().home = std::this_thread::get_id();
    return true;
}();

bool OnHome() {
    std::lock_guard<std::mutex> g(S().lock);
    return S().home == std::this_thread::get_id();
}

void Show(const Notice& n) {
    Output out;
    {
        std::lock_guard<std::mutex> g(S().lock);
        // Copied out so that the output runs without the lock: it may itself post a notice, which
        // takes the same non-recursive mutex.
        out = S().output;
    }
    (out ? out : DefaultOutput)(n);
}

void Post(bool error, std::string_view text) {
    Notice n{error, std::string(text)};
    if (!OnHome()) {
        std::lock_guard<std::mutex> g(S().lock);
        S().waiting.push_back(std::move(n));
        return;
    }
    Deliver();
    std::lock_guard<std::recursive_mutex> s(S().showing);
    Show(n);
}

}  // namespace

void BindHomeThread() {
    std::lock_guard<std::mutex> g(S().lock);
    S().home = std::this_thread::get_id();
}

void Error(std::string_view text) { Post(true, text); }
void Debug(std::string_view text) { Post(false, text); }

void Deliver() {
    if (!OnHome()) return;
    // Recursive, because an output that posts from the home thread comes back here while the outer
    // call still holds it.
    std::lock_guard<std::recursive_mutex> s(S().showing);
    // Each turn takes one notice, so those posted meanwhile are shown too before the loop ends.
    for (;;) {
        Notice n;
        {
            std::lock_guard<std::mutex> g(S().lock);
            if (S().waiting.empty()) return;
            n = std::move(S().waiting.front());
            S().waiting.pop_front();
        }
        Show(n);
    }
}

size_t Pending() {
    std::lock_guard<std::mutex> g(S().lock);
    return S().waiting.size();
}

void SetOutput(Output output) {
    std::lock_guard<std::mutex> g(S().lock);
    S().output = output;
}

}  // namespace pelko::notices

#pragma once
// Test helpers: a stand-in for the machine's nested runs and a capture of
// the page manager's error box.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "vm/pages/page_manager.h"
#include "vm/pages/page_message.h"

namespace orvanevm::testing {

// Records every nested run; a function may be given script-like behaviour.
class FakeRunner : public IPageRunner {
public:
    bool RunMethod(int32_t structPage, int32_t function) override {
        calls.emplace_back(function, structPage);
        auto it = actions.find(function);
        return it == actions.end() ? true : it->second(structPage);
    }
    int CallsOf(int32_t function) const {
        int n = 0;
        for (auto& c : calls) n += c.first == function;
        return n;
    }
    std::vector<std::pair<int32_t, int32_t>> calls;  // (function, this page)
    std::map<int32_t, std::function<bool(int32_t)>> actions;
};

// Collects error-box texts while alive.
class MessageCapture {
public:
    MessageCapture() { previous_ = SetPageErrorSink(&Sink); Texts().clear(); }
    ~MessageCapture() { SetPageErrorSink(previous_); }
    const std::vector<std::string>& texts() const { return Texts(); }
private:
    static std::vector<std::string>& Texts() {
        static std::vector<std::string> t;
        return t;
    }
    static void Sink(const char* text) { Texts().emplace_back(text); }
    PageErrorSink previous_;
};

}  // namespace orvanevm::testing

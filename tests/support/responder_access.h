#pragma once
// The headless responder from a test: a scope that starts and ends with a
// clean queue and record, and short ways to read what was shown.
#include <string>
#include <vector>

#include "platform/responder.h"

class ResponderScope {
public:
    ResponderScope() { platform::responder::Reset(); }
    ~ResponderScope() { platform::responder::Reset(); }

    void Answer(int press) { platform::responder::QueueAnswer(press); }
    void Answer(std::vector<int> presses) { platform::responder::QueueAnswer({std::move(presses)}); }
    std::vector<platform::responder::Record> Records() const { return platform::responder::Records(); }
    // The texts of the message boxes shown, in order.
    std::vector<std::string> BoxTexts() const;
    std::vector<std::string> BoxCaptions() const;
};

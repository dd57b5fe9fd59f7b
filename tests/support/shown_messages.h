#pragma once
// The texts of the message boxes shown since the last call, in order (headless record).
#include <string>
#include <vector>

#include "platform/responder.h"

inline std::vector<std::string> TakeShownMessages() {
    std::vector<std::string> texts;
    for (const auto& r : platform::responder::Records())
        if (r.kind == platform::responder::Record::Kind::MessageBox) texts.push_back(r.text);
    platform::responder::Reset();
    return texts;
}

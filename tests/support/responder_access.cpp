/*
 * Filters the responder's record down to message boxes and copies out their texts or captions in
 * recorded order, without resetting the record.
 */
#include "tests/support/responder_access.h"

std::vector<std::string> ResponderScope::BoxTexts() const {
    std::vector<std::string> out;
    for (auto& r : Records())
        if (r.kind == platform::responder::Record::Kind::MessageBox) out.push_back(r.text);
    return out;
}

std::vector<std::string> ResponderScope::BoxCaptions() const {
    std::vector<std::string> out;
    for (auto& r : Records())
        if (r.kind == platform::responder::Record::Kind::MessageBox) out.push_back(r.caption);
    return out;
}

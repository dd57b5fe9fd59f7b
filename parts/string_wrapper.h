#pragma once
// A text of its own behind IString, for one call into the sprite engine.
#include <string>
#include <string_view>

#include "include/istring.h"

namespace fenna {

class CStringWrapper final : public IString {
public:
    explicit CStringWrapper(std::string_view text) : text_(text) {}
    const char* Get() override { return text_.c_str(); }
    void Set(const char* text) override { text_ = text ? text : ""; }

private:
    std::string text_;
};

}  // namespace fenna

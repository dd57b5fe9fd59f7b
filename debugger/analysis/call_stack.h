#pragma once
// The call stack as the function-stack window lists it: entry 0 is the
// outermost listed caller, the last entry the executing function. The
// machine's outermost frame is not listed.
#include <string>
#include <vector>

#include "include/ivmdebug.h"

namespace dpanalysis {

// A debug-information name as shown: "Menu@Open" is "Menu::Open", "Menu@0"
// the constructor "Menu::Menu", "@1" the destructor "Menu::~Menu", "@2"
// "Menu::!Menu"; anything behind the digit is dropped.
std::string FormatFunctionName(const char* name);

class CallStackModel {
public:
    void Init(IVMDebugPage3* pages, IVMDebugVdbFile* file) {
        pages_ = pages;
        file_ = file;
    }
    bool Ready() const { return pages_ && file_; }
    void Refresh();
    int Count() const { return int(raw_.size()); }
    std::string GetRawName(int i) const { return raw_[size_t(i)]; }
    std::string GetShownName(int i) const { return shown_[size_t(i)]; }

private:
    IVMDebugPage3* pages_ = nullptr;
    IVMDebugVdbFile* file_ = nullptr;
    std::vector<std::string> raw_;
    std::vector<std::string> shown_;
};

}  // namespace dpanalysis

#pragma once
// What pages need of the program image: the variable lists behind each owner
// index (functions, then structs, then the globals), constructor and
// destructor numbers, and the initial values of the globals. The machine
// fills one from the loaded image; tests build small ones by hand.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvanevm {

struct PageVariable {
    int32_t type = 0;
    int32_t structNumber = -1;
};

enum PageOwnerKind : int32_t { kOwnerFunction = 0, kOwnerStruct = 1, kOwnerGlobals = 2 };

struct PageOwner {
    int32_t kind = kOwnerFunction;
    int32_t constructor = -1;  // function numbers, structs only; -1 none
    int32_t destructor = -1;
    std::vector<PageVariable> variables;
};

struct PageInitialValue {
    int32_t slot = 0;
    int32_t type = 0;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string text;
};

class PageProgram {
public:
    // Function numbers and struct numbers count from 0 in the order added.
    int32_t AddFunction(std::vector<PageVariable> variables);
    int32_t AddStruct(int32_t constructor, int32_t destructor, std::vector<PageVariable> members);
    void SetGlobals(std::vector<PageVariable> globals);
    void AddInitialValue(PageInitialValue value) { initialValues_.push_back(std::move(value)); }

    int32_t FunctionCount() const { return static_cast<int32_t>(functions_.size()); }
    int32_t StructCount() const { return static_cast<int32_t>(structs_.size()); }
    int32_t FirstStructIndex() const { return FunctionCount(); }
    int32_t GlobalsIndex() const { return FunctionCount() + StructCount(); }
    int32_t OwnerCount() const { return GlobalsIndex() + 1; }

    // Null when the index, taken as unsigned, is outside the owner table.
    const PageOwner* GetOwner(int32_t index) const {
        uint32_t i = static_cast<uint32_t>(index);
        if (i < functions_.size()) return &functions_[i];
        i -= static_cast<uint32_t>(functions_.size());
        if (i < structs_.size()) return &structs_[i];
        return i == structs_.size() ? &globals_ : nullptr;
    }
    const PageOwner* GetStruct(int32_t s) const {
        return static_cast<uint32_t>(s) < structs_.size() ? &structs_[s] : nullptr;
    }
    const PageOwner* GetFunction(int32_t f) const {
        return static_cast<uint32_t>(f) < functions_.size() ? &functions_[f] : nullptr;
    }
    const PageOwner& Globals() const { return globals_; }
    std::span<const PageInitialValue> InitialValues() const { return initialValues_; }

private:
    std::vector<PageOwner> functions_;
    std::vector<PageOwner> structs_;
    PageOwner globals_{kOwnerGlobals, -1, -1, {}};
    std::vector<PageInitialValue> initialValues_;
};

// Runs script code to completion from inside a page operation: a struct's
// constructor or destructor with the struct page as its this page. The
// machine implements it; false when the call could not be made.
class IPageRunner {
public:
    virtual bool RunMethod(int32_t structPage, int32_t function) = 0;
protected:
    ~IPageRunner() = default;
};

}  // namespace orvanevm

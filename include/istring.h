#pragma once
// A Shift-JIS text handed across a border.
class IString {
public:
    virtual const char* Get() = 0;  // NUL-terminated
    virtual void Set(const char* text) = 0;
protected:
    ~IString() = default;
};

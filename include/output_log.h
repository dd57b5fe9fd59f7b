#pragma once
// The log viewer's named pages, as the OutputLog script library reaches them.
// The log viewer registers its object when it starts and withdraws it when it
// ends; without one the library does nothing.
class IOutputLogPages {
public:
    virtual int CreatePage(const char* name) = 0;  // the new page's index
    virtual void Output(int page, const char* text) = 0;
    virtual void Clear(int page) = 0;
    virtual bool Save(int page, const char* fileName) = 0;
    virtual bool EnableAutoSave(int page, const char* fileName) = 0;
    virtual bool DisableAutoSave(int page) = 0;
protected:
    ~IOutputLogPages() = default;
};

namespace outputlog {
void SetLogViewer(IOutputLogPages* pages);  // null withdraws it
}  // namespace outputlog

#pragma once
// Attaches the debugger plug-ins in debug mode and offers them in a menu.
#include <string>
#include <vector>

#include "include/component_descriptor.h"
#include "include/shell_services.h"

namespace startup {

// The menu bar as the host uses it; the window layer implements it.
class DebugMenuTarget {
public:
    virtual ~DebugMenuTarget() = default;
    virtual void* CreatePopup() = 0;
    virtual bool InsertItem(void* popup, int position, const char* text, int command) = 0;
    virtual bool HasSubmenuAt(int position) = 0;
    virtual bool InsertSubMenu(int position, const char* text, void* popup) = 0;
};

// The plug-in component of that name with one reference for the caller, or null when it
// does not exist. Known reports whether the name is one of the five at all.
struct DebugPluginSource {
    virtual ~DebugPluginSource() = default;
    virtual bool Known(const std::string& name) = 0;
    virtual IPellamDebugPlugin* Find(const std::string& name) = 0;
    // False for a plug-in whose component is not part of the build yet: the
    // host passes over it, so the plug-ins that are built still attach.
    virtual bool Built(const std::string&) { return true; }
};

// The five built-in plug-ins, reached through the component table: a
// component of a plug-in's name hands out its object (`debugPlugin`).
class ComponentDebugPlugins final : public DebugPluginSource {
public:
    ComponentDebugPlugins(const ComponentDescriptor* const* components, size_t count)
        : components_(components), count_(count) {}
    bool Known(const std::string& name) override;
    IPellamDebugPlugin* Find(const std::string& name) override;
    bool Built(const std::string& name) override;

private:
    const ComponentDescriptor* const* components_;
    size_t count_;
};

// The five names, with no component behind them.
DebugPluginSource* BuiltInDebugPlugins();

class DebugPluginHost {
public:
    static constexpr int kMaxDebugPlugins = 16;
    static constexpr int kCommandBase = 40010;

    explicit DebugPluginHost(DebugPluginSource* source) : source_(source) {}
    ~DebugPluginHost() { DetachDebugPlugins(); }

    bool AttachDebugPlugins(IPellamDebug* access);
    bool AttachDebugPlugin(const std::string& name);
    void DetachDebugPlugins();
    bool BuildDebugPluginMenu(DebugMenuTarget* menu);
    void OpenDebugPlugin(int index);

    int Count() const { return count_; }
    IPellamDebugPlugin* Entry(int i) const { return i >= 0 && size_t(i) < entries_.size() ? entries_[size_t(i)] : nullptr; }

private:
    DebugPluginSource* source_;
    std::vector<IPellamDebugPlugin*> entries_;
    int count_ = 0;
    void* popup_ = nullptr;
    IPellamDebug* access_ = nullptr;
};

}  // namespace startup

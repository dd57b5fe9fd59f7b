/*
 * Holds a list of draw plug-ins and a map of services behind one reference-counted object, CApp.
 * Its Updater and Drawer members pass update and draw calls straight to CApp, and references taken
 * on them count on CApp itself. The Finalizer also points back to CApp but takes no part in that
 * count.
 */
#pragma once
// The draw plug-in manager: the loaded draw plug-ins in load order and the
// services every plug-in receives, kept in identifier order.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "include/drawpluginmanager.h"
#include "platform/dynlib.h"

class IMainSystem;

namespace drawpluginmanager {

struct PluginRecord {
    platform::LibraryHandle module = nullptr;  // null for the built-in plug-in
    std::string name;
    IDrawPlugin* plugin = nullptr;
};

class CApp final : public IDrawPluginManager {
public:
    CApp();
    ~CApp();
    // Copying is off because the three helper members hold a raw pointer to their owner, and a
    // copy would carry pointers to the old object.
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    int AddRef() override { return ++count_; }
    int Release() override;
    void SetInterface(const InterfaceID& id, IInterface* service) override;
    IInterface* GetInterface(const InterfaceID& id) override;

    void Update();
    void Draw(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7, int32_t a8,
              int32_t a9);
    bool Load(const char* name);
    bool IsLoaded(const char* name) const;
    void UnloadAll();
    void SetReleasePlugins(bool on) { releasePlugins_ = on; }
    size_t PluginCount() const { return plugins_.size(); }

private:
    bool Bind(PluginRecord& record, const char* name);

    // The part the main system releases once after every run: unloads every plug-in.
    class Finalizer : public IInterface {
    public:
        explicit Finalizer(CApp* owner) : owner_(owner) {}
        // A constant, so references to this part never keep the manager alive.
        int AddRef() override { return 1; }
        int Release() override;
        CApp* owner_;
    };
    class Updater : public IDrawPluginUpdater {
    public:
        explicit Updater(CApp* owner) : owner_(owner) {}
        int AddRef() override { return owner_->AddRef(); }
        int Release() override { return owner_->Release(); }
        void Update() override { owner_->Update(); }
        CApp* owner_;
    };
    class Drawer : public IDrawPluginDrawer {
    public:
        explicit Drawer(CApp* owner) : owner_(owner) {}
        int AddRef() override { return owner_->AddRef(); }
        int Release() override { return owner_->Release(); }
        void Draw(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7, int32_t a8,
                  int32_t a9) override {
            owner_->Draw(a1, a2, a3, a4, a5, a6, a7, a8, a9);
        }
        CApp* owner_;
    };

    // The helpers receive this before the later members exist. Their constructors only store the
    // pointer and must not call through it.
    Finalizer finalizer_{this};
    Updater updater_{this};
    Drawer drawer_{this};
    bool registered_ = false;
    // Each record is allocated on its own, so its address stays the same when the vector grows.
    std::vector<std::unique_ptr<PluginRecord>> plugins_;
    // Starts at 1, so whoever creates the manager already holds a reference.
    int count_ = 1;
    bool releasePlugins_ = false;
    std::map<InterfaceID, IInterface*, InterfaceIDLessOp> services_;
};

// The current manager (null before CreateComponent).
CApp* CurrentManager();

}  // namespace drawpluginmanager

/*
 * Attaches debugger plug-ins from a fixed list of names into numbered slots and offers them in a
 * menu. The source supplies each object, and the host initialises it, keeps it and finally closes
 * and releases it. The slot number ties the parts together: it gives the menu position, the
 * command number and the index that OpenDebugPlugin takes. The menu is made from the slots filled
 * so far, so attaching comes first.
 */
#include "shell/startup/debug_host.h"

#include "base/usernotice.h"

namespace startup {

namespace {

const char* const kPluginNames[] = {"DPAnalysis", "DPVariable", "DPLogViewer", "DPSprite", "DPParts"};

bool IsPluginName(const std::string& name) {
    for (const char* n : kPluginNames)
        if (name == n) return true;
    return false;
}

// Built keeps its default of true here, so attaching through this source stops at the first name,
// when Find returns null.
struct BuiltInSource : DebugPluginSource {
    bool Known(const std::string& name) override { return IsPluginName(name); }
    IPellamDebugPlugin* Find(const std::string&) override { return nullptr; }
};

const char kPopupText[] = "ﾃﾞﾊﾞｯｸﾞﾌﾟﾗｸﾞｲﾝ(&P)";

}  // namespace

bool ComponentDebugPlugins::Known(const std::string& name) { return IsPluginName(name); }

IPellamDebugPlugin* ComponentDebugPlugins::Find(const std::string& name) {
    if (!IsPluginName(name)) return nullptr;
    for (size_t i = 0; i < count_; ++i) {
        const ComponentDescriptor* c = components_[i];
        if (c && c->debugPlugin && name == c->name) return c->debugPlugin();
    }
    return nullptr;
}

bool ComponentDebugPlugins::Built(const std::string& name) {
    for (size_t i = 0; i < count_; ++i) {
        const ComponentDescriptor* c = components_[i];
        // The first component of that name decides; with none, the host passes over the plug-in
        // without a message.
        if (c && name == c->name) return c->create != nullptr;
    }
    return false;
}

DebugPluginSource* BuiltInDebugPlugins() {
    static BuiltInSource source;
    return &source;
}

bool DebugPluginHost::AttachDebugPlugins(IPellamDebug* access) {
    access_ = access;
    DetachDebugPlugins();
    entries_.assign(kMaxDebugPlugins, nullptr);
    count_ = 0;
    for (const char* n : kPluginNames)
        if (source_->Built(n) && !AttachDebugPlugin(n)) return false;
    return true;
}

bool DebugPluginHost::AttachDebugPlugin(const std::string& name) {
    // entries_ gets its size in AttachDebugPlugins; before that it is empty and every name is
    // refused here.
    if (count_ >= int(entries_.size()))
        return base::ShowErrorMessage("%d個以上のデバッグプラグインＤＬＬは読み込めません", count_);
    // The slot is taken before the checks, so a failed attach leaves a null entry, which the menu
    // and OpenDebugPlugin skip.
    int slot = count_++;
    if (!source_->Known(name)) return base::ShowErrorMessage("【 %s 】不明なデバッグプラグインです", name.c_str());
    IPellamDebugPlugin* p = source_->Find(name);
    if (!p) return base::ShowErrorMessage("【 %s 】のCreatePlugin関数が失敗しました", name.c_str());
    // Stored before Init, so a plug-in whose Init fails is still closed and released by
    // DetachDebugPlugins.
    entries_[size_t(slot)] = p;
    if (!p->Init(access_)) return base::ShowErrorMessage("【 %s 】の初期化に失敗しました", name.c_str());
    return true;
}

void DebugPluginHost::DetachDebugPlugins() {
    for (auto& p : entries_) {
        if (!p) continue;
        IPellamDebugPlugin* q = p;
        // Emptied before Close, so a call back into the host no longer finds the plug-in.
        p = nullptr;
        q->Close();
        q->Release();
    }
}

bool DebugPluginHost::BuildDebugPluginMenu(DebugMenuTarget* menu) {
    if (count_ == 0 || !menu) return true;
    if (!popup_) {
        void* popup = menu->CreatePopup();
        if (!popup) return false;
        for (int i = 0; i < count_; ++i) {
            IPellamDebugPlugin* p = Entry(i);
            // Slot 2, for example, gets command 40010 + 2 = 40012.
            if (p && !menu->InsertItem(popup, i, p->GetMenuName(), kCommandBase + i)) return false;
        }
        popup_ = popup;
    }
    if (!menu->HasSubmenuAt(2)) return menu->InsertSubMenu(2, kPopupText, popup_);
    return true;
}

void DebugPluginHost::OpenDebugPlugin(int index) {
    if (index >= 0 && index < count_)
        if (IPellamDebugPlugin* p = Entry(index)) p->Open();
}

}  // namespace startup

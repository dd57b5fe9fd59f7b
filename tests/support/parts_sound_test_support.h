#pragma once
// The sound rig's main system with the INI, path and debug-mode services that
// the parts engine's start-up also asks for (the movie archive), so the parts
// engine can start over the real sound engine on the stepped null sink.
#include <string>

#include "base/interface_map.h"
#include "platform/pathmap.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/sound_engine_test_support.h"

class PartsSoundMainSystem final : public IMainSystem {
public:
    // Takes the rig's place in the interface map for as long as the rig's map lives.
    explicit PartsSoundMainSystem(sound_engine_test::Rig& rig) : rig_(rig) {
        files.gameFolder = platform::ToProgramPath(rig.game.GameDir()) + "\\";
        *base::RegisterGlobalInterface(IID_MainSystem) = static_cast<IMainSystem*>(this);
    }
    void* GetInterface(const InterfaceID& id) override {
        if (void* p = files.GetInterface(id)) return p;
        return rig_.sys.GetInterface(id);
    }
    FakeMainSystem files;

private:
    sound_engine_test::Rig& rig_;
};

// The script library "MsgSkip": one bit per game message, set when the player
// has read it, loaded at Init and written when the component goes away.
#include <bit>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/fileutil.h"
#include "include/component.h"
#include "include/interface_map.h"
#include "include/istring.h"
#include "include/ivm.h"
#include "include/ivmlibrary.h"
#include "include/service_libraries.h"
#include "include/vm_services.h"
#include "libraries/fileimage/packed_file.h"
#include "libraries/msgskip/msk_file.h"

namespace msgskip {
namespace {

// Made by CreateComponent, filled once by Init, saved and dropped by DestroyComponent. In a game
// without messages bits stays empty, which turns loading, saving and the flags off.
struct MsgSkipState {
    bool initialised = false;
    std::string fileName;
    int32_t messageCount = 0;
    IVMGameMsg* gameMessages = nullptr;
    // Message n is in byte n / 8, counted from the highest bit down.
    std::vector<uint8_t> bits;
    std::string identity;
    bool loadFailed = false;  // the file there could not be read: keep it before saving over it
};

std::unique_ptr<MsgSkipState>& St() {
    static std::unique_ptr<MsgSkipState> s;
    return s;
}

IVMGameMsg* FindGameMessages() {
    auto* sys = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
    auto* vm = sys ? static_cast<IVM*>(sys->GetInterface(IID_VM)) : nullptr;
    return vm ? static_cast<IVMGameMsg*>(vm->GetInterface(IID_VMGameMsg)) : nullptr;
}

// True also when there is nothing to load: no messages, no name or no file yet. False means that a
// file is there but gave no usable flags, and Init records this in loadFailed.
bool Load(MsgSkipState* s) {
    if (s->bits.empty() || s->fileName.empty() || !base::IsFileExist(s->fileName)) return true;
    std::vector<uint8_t> file;
    if (!base::ReadFileToVector(s->fileName, &file) || file.empty()) return false;
    return ParseMskFile(file, s->messageCount, &s->bits, &s->identity);
}

bool Save(MsgSkipState* s) {
    if (s->bits.empty() || s->fileName.empty()) return true;
    // If the old file cannot be copied aside, nothing is written and it stays as it is.
    if (s->loadFailed && !fileimage::KeepBackup(s->fileName)) return false;
    return base::WriteVectorToFile(BuildMskFile(s->identity, s->messageCount, s->bits), s->fileName);
}

// The first success settles the file name; later calls return true and ignore theirs. If the
// message service is not found, nothing is changed and Init can be called again. A failed load
// does not make Init fail.
bool Init(IString* name) {
    MsgSkipState* s = St().get();
    if (!s) return false;
    if (s->initialised) return true;
    IVMGameMsg* messages = FindGameMessages();
    if (!messages) return false;
    const char* n = name ? name->Get() : nullptr;
    s->fileName = n ? n : "";
    s->gameMessages = messages;
    s->messageCount = messages->GetNumof();
    // Rounded up to whole bytes: 10 messages need (10 + 7) / 8 = 2. This has to come before Load,
    // which does nothing while bits is empty.
    s->bits.assign(s->messageCount > 0 ? (size_t(s->messageCount) + 7) / 8 : 0, 0);
    s->loadFailed = !Load(s);
    s->initialised = true;
    return true;
}

// The common guard of the flag functions: null before Init and when there are no messages.
MsgSkipState* Ready() {
    MsgSkipState* s = St().get();
    return s && s->initialised && !s->bits.empty() ? s : nullptr;
}

void SetFlag(int n) {
    MsgSkipState* s = Ready();
    if (!s || n < 0 || n >= s->messageCount) return;
    // For n = 10 this is byte 1 and the mask 0x80 >> 2 = 0x20.
    s->bits[size_t(n) / 8] |= uint8_t(0x80 >> (n % 8));
}

int GetFlag(int n) {
    MsgSkipState* s = Ready();
    if (!s || n < 0 || n >= s->messageCount) return 0;
    // Reads the bit that SetFlag sets: for n = 10 byte 1 is shifted by 7 - 2 = 5, which brings
    // 0x20 down to 1.
    return (s->bits[size_t(n) / 8] >> (7 - n % 8)) & 1;
}

int GetNumofMsg() {
    MsgSkipState* s = St().get();
    return s && s->initialised ? s->messageCount : 0;
}

int GetNumofFlag() {
    MsgSkipState* s = Ready();
    if (!s) return 0;
    int count = 0;
    // Whole bytes are counted, so the spare bits of the last byte have to stay 0; the range check
    // in SetFlag keeps it off them.
    for (uint8_t b : s->bits) count += std::popcount(b);
    return count;
}

const NativeFunction kFunctions[] = {
    MOORVALE_NATIVE(Init),        MOORVALE_NATIVE(SetFlag),      MOORVALE_NATIVE(GetFlag),
    MOORVALE_NATIVE(GetNumofMsg), MOORVALE_NATIVE(GetNumofFlag),
};

void DestroyComponent() {
    if (!St()) return;
    // Saved before the reset, while the state still exists. The result is not used, so a failed
    // save does not hold up the release.
    Save(St().get());
    St().reset();
}

bool CreateComponent(void*) {
    // Saves and drops the state of an earlier create, so its flags are not lost when the new one
    // takes its place.
    DestroyComponent();
    St() = std::make_unique<MsgSkipState>();
    return true;
}

}  // namespace
}  // namespace msgskip

const ComponentDescriptor kMsgSkipComponent{
    .name = "MsgSkip",
    .create = msgskip::CreateComponent,
    .release = msgskip::DestroyComponent,
};

const NativeLibrary kMsgSkipLibrary{"MsgSkip", msgskip::kFunctions, std::size(msgskip::kFunctions)};

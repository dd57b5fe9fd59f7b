// The script library "InputString": text entry through the input method,
// forwarded to the main window's text-input object.
#include <iterator>
#include <memory>
#include <string>

#include "include/component.h"
#include "include/interface_map.h"
#include "include/istring.h"
#include "include/service_libraries.h"
#include "include/window_services.h"

namespace inputstring {
namespace {

// Exists from Create to Destroy. The pointer is kept from the first successful Fetch and is not
// released here.
struct State {
    IInputString* input = nullptr;
};

std::unique_ptr<State>& St() {
    static std::unique_ptr<State> s;
    return s;
}

// The result text the script reads; it keeps its text between calls.
class CString final : public IString {
public:
    const char* Get() override { return text_.c_str(); }
    void Set(const char* t) override { text_ = t ? t : ""; }

private:
    std::string text_;
};

// One object for the whole process, outside State, so it outlives Destroy. GetResultString hands
// out its address, and a script that still holds the result of an earlier call sees the newer
// text.
CString& Result() {
    static CString r;
    return r;
}

// Looks the object up at first use and not in Create. A lookup that finds nothing is not
// remembered, so the next call tries again. Before Create and after Destroy the result is null.
IInputString* Fetch() {
    State* s = St().get();
    if (!s) return nullptr;
    if (!s->input) {
        auto* sys = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
        if (sys) s->input = static_cast<IInputString*>(sys->GetInterface(IID_InputString));
    }
    return s->input;
}

bool SetFont(int size, IString* face, int weight) {
    IInputString* in = Fetch();
    if (!in) return false;
    // A null face object is passed on as an empty name.
    in->SetFont(size, face ? face->Get() : "", weight);
    return true;
}

bool SetPos(int x, int y) {
    IInputString* in = Fetch();
    if (!in) return false;
    in->SetPos(x, y);
    return true;
}

// Makes a script function from a method without arguments or result; the method is fixed at
// compile time. True means that the call was passed on and says nothing of its effect.
template <void (IInputString::*Op)()>
bool Forward() {
    IInputString* in = Fetch();
    if (!in) return false;
    (in->*Op)();
    return true;
}

bool Begin() { return Forward<&IInputString::Begin>(); }
bool End() { return Forward<&IInputString::End>(); }
bool OpenIME() { return Forward<&IInputString::OpenIME>(); }
bool CloseIME() { return Forward<&IInputString::CloseIME>(); }
bool ClearResultString() { return Forward<&IInputString::ClearResultString>(); }

IString* GetResultString() {
    // Without an input object the text of the last successful call is returned, so the script does
    // not get a null object.
    if (IInputString* in = Fetch()) Result().Set(in->GetResultString());
    return &Result();
}

bool Inputs() {
    IInputString* in = Fetch();
    // False stands both for no composition and for no input object.
    return in && in->IsComposing();
}

bool Converts() {
    IInputString* in = Fetch();
    // The candidate list is read anew on each call, and the success of that read is the answer.
    return in && in->ReadCandidateList();
}

const NativeFunction kFunctions[] = {
    MOORVALE_NATIVE(SetFont),  MOORVALE_NATIVE(SetPos),          MOORVALE_NATIVE(Begin),
    MOORVALE_NATIVE(End),      MOORVALE_NATIVE(OpenIME),         MOORVALE_NATIVE(CloseIME),
    MOORVALE_NATIVE(GetResultString), MOORVALE_NATIVE(ClearResultString), MOORVALE_NATIVE(Inputs),
    MOORVALE_NATIVE(Converts),
};

// A second call replaces the state, and with it the kept pointer, which is then looked up again.
bool Create(void*) {
    St() = std::make_unique<State>();
    return true;
}

void Destroy() { St().reset(); }

}  // namespace
}  // namespace inputstring

const ComponentDescriptor kInputStringComponent{
    .name = "InputString",
    .create = inputstring::Create,
    .release = inputstring::Destroy,
};

const NativeLibrary kInputStringLibrary{"InputString", inputstring::kFunctions, std::size(inputstring::kFunctions)};

// The script library "BriselLogViewer" and the component that holds its viewer.
#include <iterator>

#include "debugger/logwindow/log_viewer.h"
#include "include/istring.h"
#include "include/log_window.h"

namespace brisel {
namespace {

// A null script string becomes empty text here, so the viewer's methods below are handed a real
// pointer.
const char* Text(IString* s) { return s ? s->Get() : ""; }
// Looked up anew on each call, because the viewer is null outside its component's life; that is
// why the functions below test it first.
CBriselLogViewer* g() { return Current(); }

bool OpenViewer() { return g() && g()->OpenViewer(); }
// With no viewer there is nothing to close, so the answer is true, while OpenViewer, AddText and
// ClearText answer false in that state.
bool CloseViewer() { return !g() || g()->CloseViewer(); }
int IsOpenedViewer() { return g() ? g()->IsOpenedViewer() : 0; }
void SetWindowTitleName(IString* t) {
    if (g()) g()->SetWindowTitleName(Text(t));
}
bool AddText(IString* t) { return g() && g()->AddText(Text(t)); }
bool ClearText() { return g() && g()->ClearText(); }
void SetSaveFolderName(IString* f) {
    if (g()) g()->SetSaveFolderName(Text(f));
}

const NativeFunction kFunctions[] = {
    MOORVALE_NATIVE(OpenViewer),         MOORVALE_NATIVE(CloseViewer), MOORVALE_NATIVE(IsOpenedViewer),
    MOORVALE_NATIVE(SetWindowTitleName), MOORVALE_NATIVE(AddText),     MOORVALE_NATIVE(ClearText),
    MOORVALE_NATIVE(SetSaveFolderName),
};

}  // namespace
}  // namespace brisel

const ComponentDescriptor kBriselLogViewerComponent{
    .name = "BriselLogViewer",
    .takesInstance = true,
    .create = brisel::CreateComponent,
    .release = brisel::DestroyComponent,
};

const NativeLibrary kBriselLogViewerLibrary{"BriselLogViewer", brisel::kFunctions, std::size(brisel::kFunctions)};

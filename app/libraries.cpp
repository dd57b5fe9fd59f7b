// The program's script libraries. Adding one: define its NativeLibrary in its
// own folder, declare it in its include/ header and put it in its slot below.
#include <iterator>

#include "app/program.h"
#include "include/cgmanager.h"
#include "include/drawgraph.h"
#include "include/drawpluginmanager.h"
#include "include/fenna_gui_engine.h"
#include "include/log_window.h"
#include "include/service_libraries.h"
#include "include/sound_engine.h"
#include "include/sprite_engine.h"
#include "include/zcx.h"

namespace app {
namespace {

// A library whose engine is not built yet: its name binds, no function is found.
template <descriptor_detail::Name N>
inline constexpr NativeLibrary kNotBuiltLibrary{N.text, nullptr, 0};

// Names a script may declare as a library, in the order they are tried; those
// of components without a table bind but offer no function.
const char* const kNames[] = {
    "MainSystem",        "SurfaceFactory",    "Math",              "TorvikModelEngine", "ZLDLoader",
    "FileOperation",     "Graph",             "DecodeCG",          "DecodeOGG",         "EncodeCG",
    "XXILoader",         "QuenorInputEngine", "DrawPluginManager", "DrawGraph",         "ViewTransition",
    "VSFile",            "SystemService",     "PassRegister",      "CommonSystemData",  "InputString",
    "OutputLog",         "MsgSkip",           "PelkoSoundEngine",  "BriselLogViewer",   "ZCXLoader",
    "ZFALoader",         "SulvanADVEngine",   "DecodeZFF",         "DravelSpriteEngine", "FennaGUIEngine",
    "CGManager",         "InstallInfo",
};
static_assert(std::size(kNames) == 32);

// The libraries with a function table, in the order they are dispatched.
const NativeLibrary* const kLibraries[] = {
    &kMathLibrary,
    &kTorvikModelEngineLibrary,
    &kFileOperationLibrary,
    &kQuenorInputEngineLibrary,
    &kDrawPluginManagerLibrary,
    &kDrawGraphLibrary,
    &kSulvanADVEngineLibrary,
    &kVSFileLibrary,
    &kSystemServiceLibrary,
    &kPassRegisterLibrary,
    &kCommonSystemDataLibrary,
    &kInputStringLibrary,
    &kOutputLogLibrary,
    &kMsgSkipLibrary,
    &kPelkoSoundEngineLibrary,
    &kBriselLogViewerLibrary,
    &kZCXLoaderLibrary,
    &kDravelSpriteEngineLibrary,
    &kFennaGUIEngineLibrary,
    &kCGManagerLibrary,
    &kInstallInfoLibrary,
};
static_assert(std::size(kLibraries) == 21);

}  // namespace

std::span<const char* const> LibraryNames() { return kNames; }
std::span<const NativeLibrary* const> Libraries() { return kLibraries; }

}  // namespace app

// Each library resolves exactly its names, in table order, with the script
// types of its functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "include/service_libraries.h"

namespace {

struct Row {
    const char* name;
    int32_t ret;
    std::vector<int32_t> params;
};

void ExpectTable(const NativeLibrary& lib, const char* name, const std::vector<Row>& rows) {
    EXPECT_STREQ(lib.name, name);
    ASSERT_EQ(lib.count, rows.size()) << name;
    for (size_t i = 0; i < rows.size(); ++i) {
        const NativeFunction& f = lib.table[i];
        EXPECT_STREQ(f.name, rows[i].name) << name << " row " << i;
        EXPECT_EQ(f.returnType, rows[i].ret) << f.name;
        EXPECT_EQ(std::vector<int32_t>(f.paramTypes, f.paramTypes + f.paramCount), rows[i].params) << f.name;
        EXPECT_EQ(FindNativeFunction(lib, rows[i].name), &f);
    }
    EXPECT_EQ(FindNativeFunction(lib, "nosuchfunction"), nullptr);
}

constexpr int32_t V = 0, I = 10, F = 11, S = 12, IA = 14, RI = 18, RF = 19, RS = 20, B = 47, RB = 51;

TEST(ServiceLibraryTables, Math) {
    ExpectTable(kMathLibrary, "Math",
                {{"Cos", F, {F}},      {"Sin", F, {F}},       {"Tan", F, {F}},        {"Sqrt", F, {F}},
                 {"SetSeed", V, {I}},  {"SetSeedByCurrentTime", V, {}}, {"Rand", I, {}}, {"RandF", F, {}},
                 {"Min", I, {I, I}},   {"MinF", F, {F, F}},   {"Max", I, {I, I}},     {"MaxF", F, {F, F}},
                 {"Swap", V, {RI, RI}}, {"SwapF", V, {RF, RF}}, {"Abs", I, {I}},      {"AbsF", F, {F}},
                 {"Atan", F, {F}},     {"Atan2", F, {F, F}},  {"Pow", F, {F, F}},     {"Log", F, {F}},
                 {"Log10", F, {F}},    {"Ceil", I, {F}},      {"BezierCurve", B, {IA, IA, I, F, RI, RI}}});
    EXPECT_EQ(FindNativeFunction(kMathLibrary, "cos"), nullptr);  // exact case
}

TEST(ServiceLibraryTables, TorvikQuenorInputStringOutputLog) {
    ExpectTable(kTorvikModelEngineLibrary, "TorvikModelEngine", {{"GetInterface", B, {IA}}, {"Update", B, {}}});
    ExpectTable(kQuenorInputEngineLibrary, "QuenorInputEngine",
                {{"Mouse_GetPos", B, {RI, RI}},
                 {"Mouse_MovePosImmediately", B, {I, I}},
                 {"Mouse_HideCursorByGame", B, {B}},
                 {"Mouse_IsHideCursorByGame", B, {}},
                 {"MouseWheel_ClearCount", B, {}},
                 {"MouseWheel_GetCount", B, {RI, RI}},
                 {"Key_IsDown", B, {I}},
                 {"Joystick_ClearCaptureFlag", V, {}},
                 {"Joystick_GetNumofDevice", I, {}},
                 {"Joystick_IsKeyDown", B, {I, I}},
                 {"Joystick_GetAxis", F, {I, I}}});
    ExpectTable(kInputStringLibrary, "InputString",
                {{"SetFont", B, {I, S, I}}, {"SetPos", B, {I, I}}, {"Begin", B, {}}, {"End", B, {}},
                 {"OpenIME", B, {}}, {"CloseIME", B, {}}, {"GetResultString", S, {}}, {"ClearResultString", B, {}},
                 {"Inputs", B, {}}, {"Converts", B, {}}});
    ExpectTable(kOutputLogLibrary, "OutputLog",
                {{"Create", I, {S}}, {"Output", V, {I, S}}, {"Clear", V, {I}}, {"Save", B, {I, S}},
                 {"EnableAutoSave", B, {I, S}}, {"DisableAutoSave", B, {I}}});
}

TEST(ServiceLibraryTables, SystemService) {
    ExpectTable(kSystemServiceLibrary, "SystemService",
                {{"GetMixerNumof", I, {}},
                 {"GetMixerName", B, {I, RS}},
                 {"GetMixerVolume", B, {I, RI}},
                 {"GetMixerMute", B, {I, RB}},
                 {"SetMixerName", B, {I, S}},
                 {"SetMixerVolume", B, {I, I}},
                 {"SetMixerMute", B, {I, B}},
                 {"GetGameVersion", I, {}},
                 {"GetGameName", V, {RS}},
                 {"IsFullScreen", B, {}},
                 {"ChangeNormalScreen", B, {}},
                 {"ChangeFullScreen", B, {}},
                 {"InitMainWindowPosAndSize", B, {}},
                 {"MoveMouseCursorPosImmediately", B, {I, I}},
                 {"SetHideMouseCursorByGame", B, {B}},
                 {"GetHideMouseCursorByGame", B, {}},
                 {"SetUsePower2Texture", B, {B}},
                 {"GetUsePower2Texture", B, {}},
                 {"SetAntiAliasingMode", B, {I}},
                 {"GetAntiAliasingMode", I, {}},
                 {"SetWaitVSyncMode", B, {I}},
                 {"GetWaitVSyncMode", I, {}},
                 {"SetWindowSetting", B, {I, I}},
                 {"GetWindowSetting", B, {I, RI}},
                 {"SetMouseCursorConfig", B, {I, I}},
                 {"GetMouseCursorConfig", B, {I, RI}},
                 {"GetGameFolderPath", V, {RS}},
                 {"RestrainScreensaver", B, {}}});
}

TEST(ServiceLibraryTables, FileLibraries) {
    constexpr int32_t RSA = 24;  // ref string array
    ExpectTable(kVSFileLibrary, "VSFile",
                {{"OpenForWrite", B, {S}}, {"OpenForRead", B, {S}}, {"Close", B, {}}, {"WriteByte", B, {I}},
                 {"WriteInt", B, {I}}, {"WriteFloat", B, {F}}, {"WriteString", B, {S}}, {"ReadByte", B, {RI}},
                 {"ReadInt", B, {RI}}, {"ReadFloat", B, {RF}}, {"ReadString", B, {RS}}});
    ExpectTable(kMsgSkipLibrary, "MsgSkip",
                {{"Init", B, {S}}, {"SetFlag", V, {I}}, {"GetFlag", I, {I}}, {"GetNumofMsg", I, {}},
                 {"GetNumofFlag", I, {}}});
    ExpectTable(kCommonSystemDataLibrary, "CommonSystemData",
                {{"SetFullPathSaveFileName", V, {S}}, {"LoadAtStartup", B, {}}, {"SetDataInt", B, {S, I}},
                 {"SetDataFloat", B, {S, F}}, {"SetDataString", B, {S, S}}, {"SetDataBool", B, {S, B}},
                 {"GetDataInt", B, {S, RI}}, {"GetDataFloat", B, {S, RF}}, {"GetDataString", B, {S, RS}},
                 {"GetDataBool", B, {S, RB}}});
    ExpectTable(kPassRegisterLibrary, "PassRegister",
                {{"SetFileName", B, {I, S}}, {"RegistNumber", B, {I, I}}, {"RegistText", B, {I, S}},
                 {"UnregistNumber", B, {I, I}}, {"UnregistText", B, {I, S}}, {"UnregistAll", B, {I}},
                 {"ExistNumber", B, {I, I}}, {"ExistText", B, {I, S}}});
    const std::vector<int32_t> time = {S, RI, RI, RI, RI, RI, RI, RI};
    ExpectTable(kFileOperationLibrary, "FileOperation",
                {{"ExistFile", B, {S}}, {"DeleteFile", B, {S}}, {"CopyFile", B, {S, S}},
                 {"GetFileCreationTime", B, time}, {"GetFileLastAccessTime", B, time},
                 {"GetFileLastWriteTime", B, time}, {"GetFileSize", B, {S, RI}}, {"ExistFolder", B, {S}},
                 {"CreateFolder", B, {S}}, {"DeleteFolder", B, {S}}, {"GetFileList", B, {S, RSA}},
                 {"GetFolderList", B, {S, RSA}}});
    ExpectTable(kInstallInfoLibrary, "InstallInfo", {{"IsInstalledGame", B, {S}}});
}

}  // namespace

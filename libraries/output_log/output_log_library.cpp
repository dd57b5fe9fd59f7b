// The script library "OutputLog": the log viewer's named pages when the log
// viewer runs, else nothing.
#include <atomic>
#include <iterator>

#include "include/istring.h"
#include "include/output_log.h"
#include "include/service_libraries.h"

namespace outputlog {
namespace {

std::atomic<IOutputLogPages*> g_pages{nullptr};

const char* Text(IString* s) { return s ? s->Get() : ""; }

int Create(IString* name) {
    IOutputLogPages* p = g_pages.load();
    return p ? p->CreatePage(Text(name)) : -1;
}

void Output(int page, IString* text) {
    if (IOutputLogPages* p = g_pages.load()) p->Output(page, Text(text));
}

void Clear(int page) {
    if (IOutputLogPages* p = g_pages.load()) p->Clear(page);
}

bool Save(int page, IString* file) {
    IOutputLogPages* p = g_pages.load();
    return p && p->Save(page, Text(file));
}

bool EnableAutoSave(int page, IString* file) {
    IOutputLogPages* p = g_pages.load();
    return p && p->EnableAutoSave(page, Text(file));
}

bool DisableAutoSave(int page) {
    IOutputLogPages* p = g_pages.load();
    return p && p->DisableAutoSave(page);
}

const NativeFunction kFunctions[] = {
    MOORVALE_NATIVE(Create), MOORVALE_NATIVE(Output),         MOORVALE_NATIVE(Clear),
    MOORVALE_NATIVE(Save),   MOORVALE_NATIVE(EnableAutoSave), MOORVALE_NATIVE(DisableAutoSave),
};

}  // namespace

void SetLogViewer(IOutputLogPages* pages) { g_pages.store(pages); }

}  // namespace outputlog

const NativeLibrary kOutputLogLibrary{"OutputLog", outputlog::kFunctions, std::size(outputlog::kFunctions)};

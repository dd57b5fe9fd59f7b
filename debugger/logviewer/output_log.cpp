#include "debugger/logviewer/output_log.h"

#include <new>

#include "base/logsink.h"
#include "include/component.h"
#include "include/interface_map.h"
#include "include/log_viewer.h"

namespace dplogviewer {
namespace {

COutputLog* g_current = nullptr;

// The save root and "LOG", or empty without a main system or folders.
std::string LogFolder() {
    auto* sys = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
    if (!sys) return {};
    auto* path = static_cast<IOrvanePath*>(sys->GetInterface(IID_OrvanePath));
    const char* root = path ? path->GetSaveFolder() : nullptr;
    if (!root) return {};
    return std::string(root) + "LOG";
}

void ToDefaultPage(void* context, const char* text) { static_cast<COutputLog*>(context)->OutputDefault(text); }

}  // namespace

COutputLog::COutputLog(void* instance) : instance_(instance), logFolder_(LogFolder()) {
    defaultPage_ = CreatePage(kDefaultPageName);
    if (CLogWnd* page = Page(defaultPage_)) page->SetLineLimit(kDefaultPageLines);
}

COutputLog::~COutputLog() {
    // Pages go in page order, each writing its auto-save file.
    for (auto& page : pages_) page.reset();
}

int COutputLog::Release() {
    const int n = count_.fetch_sub(1) - 1;
    if (n == 0) {
        if (g_current == this) {
            g_current = nullptr;
            base::logsink::SetSink(nullptr, nullptr);
            outputlog::SetLogViewer(nullptr);
        }
        delete this;
    }
    return n;
}

bool COutputLog::Open() {
    // The frame window comes with the developer tools' window kit.
    return false;
}

void COutputLog::Close() {}

const char* COutputLog::GetMenuName() { return "ﾛｸﾞﾋﾞｭｰﾜ(&L)"; }

int COutputLog::CreatePage(const char* name) {
    try {
        auto page = std::make_unique<CLogWnd>(logFolder_);
        page->SetName(name ? name : "");
        pages_.push_back(std::move(page));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return static_cast<int>(pages_.size()) - 1;
}

void COutputLog::Output(int index, const char* text) {
    if (CLogWnd* page = Page(index)) page->AddText(text ? text : "");
}

void COutputLog::Clear(int index) {
    if (CLogWnd* page = Page(index)) page->Clear();
}

bool COutputLog::Save(int index, const char* fileName) {
    CLogWnd* page = Page(index);
    return page && page->SaveToFile(fileName ? fileName : "", false);
}

bool COutputLog::EnableAutoSave(int index, const char* fileName) {
    CLogWnd* page = Page(index);
    if (!page) return false;
    page->EnableAutoSave(fileName ? fileName : "");
    return true;
}

bool COutputLog::DisableAutoSave(int index) {
    CLogWnd* page = Page(index);
    if (!page) return false;
    page->DisableAutoSave();
    return true;
}

void COutputLog::OutputDefault(const char* text) { Output(defaultPage_, text); }

COutputLog* Current() { return g_current; }

bool CreatePlugin(void* instance) {
    DestroyPlugin();
    COutputLog* log = new (std::nothrow) COutputLog(instance);
    if (!log) return false;
    g_current = log;
    // What was printed before the log viewer existed lands on its default page first.
    for (const std::string& text : base::logsink::TakeKeptLines()) log->OutputDefault(text.c_str());
    base::logsink::SetSink(ToDefaultPage, log);
    outputlog::SetLogViewer(log);
    return true;
}

void DestroyPlugin() {
    if (COutputLog* log = g_current) log->Release();
    // A plug-in host may still hold a reference; the object then lives on
    // without being current, so nothing reaches it any more.
    if (g_current) {
        g_current = nullptr;
        base::logsink::SetSink(nullptr, nullptr);
        outputlog::SetLogViewer(nullptr);
    }
}

namespace {

bool Create(void* instance) { return CreatePlugin(instance); }

IPellamDebugPlugin* CurrentPlugin() {
    COutputLog* log = Current();
    if (log) log->AddRef();
    return log;
}

}  // namespace

}  // namespace dplogviewer

const ComponentDescriptor kDPLogViewerComponent{
    .name = "DPLogViewer",
    .takesInstance = true,
    .create = dplogviewer::Create,
    .release = dplogviewer::DestroyPlugin,
    .debugPlugin = dplogviewer::CurrentPlugin,
};

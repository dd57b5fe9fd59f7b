/*
 * Answers the debugger's questions about pages, calls, names and structs from public containers
 * that a test fills directly. The stack vector drives the page kinds, page functions and call
 * levels, while the page contents and struct types come from maps with page number keys, so a test
 * keeps the two in step itself. Control calls change no state; they are appended to a list in call
 * order. Unknown numbers give -1, null or 0 rather than an error.
 */
#pragma once
// A table-driven stand-in for the machine's debug objects: a call stack of
// local pages with their functions, the function names, and a record of the
// Pause, Resume and Step calls.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "debugger/kit/memory.h"
#include "include/ivmdebug.h"

namespace dpanalysis::testing {

class FakeVM final : public IVMDebug, public IVMDebugPage3, public IVMDebugVdbFile {
public:
    // IVMDebug
    int GetIP() override { return ip; }
    void Pause() override { calls.push_back("Pause"); }
    void Resume() override { calls.push_back("Resume"); }
    void Step() override { calls.push_back("Step"); }

    // IVMDebugPage3: stack[0] is the executing call's function; the machine
    // counts one entry more, its bottom marker.
    int GetNumofPage() override { return int(stack.size()) + 1; }
    // The pointer refers to the map's own element, so it stays valid while other pages are added
    // and until this one is erased.
    IMemory* GetPage(int n) override {
        auto it = pages.find(n);
        return it == pages.end() ? nullptr : &it->second;
    }
    int GetCurrentLocalPage() override { return stack.empty() ? -1 : 1; }
    int GetCurrentPage() override { return GetCurrentLocalPage(); }
    int GetCurrentStructPage() override { return -1; }
    int GetPageKind(int n) override { return n >= 1 && n <= int(stack.size()) ? 1 : -1; }
    // Page n belongs to stack[n - 1]. With stack {7, 3}, page 1 gives function 7, page 2 gives 3,
    // and pages 0 and 3 give -1.
    int GetPageFunction(int n) override { return GetPageKind(n) == 1 ? stack[size_t(n - 1)] : -1; }
    int GetPageStructType(int n) override {
        auto it = pageStruct.find(n);
        return it == pageStruct.end() ? -1 : it->second;
    }
    int GetGlobalPage() override { return 0; }
    int GetArrayRank(int) override { return -1; }
    int GetPageType(int) override { return -1; }
    int GetCallDepth() override { return int(stack.size()) + 1; }
    // Levels start at 0 for the innermost call and pages at 1, hence level + 1. The bottom marker
    // counted by GetCallDepth has no page: with two functions the depth is 3 and level 2 gives -1.
    int GetCallStack(int level) override { return level >= 0 && level < int(stack.size()) ? level + 1 : -1; }
    int GetArrayStructType(int) override { return -1; }
    int GetPageRefCount(int) override { return 1; }
    int GetPageAttribute(int) override { return -1; }

    // IVMDebugVdbFile
    const char* GetFunctionName(int f) override {
        auto it = names.find(f);
        return it == names.end() ? nullptr : it->second.c_str();
    }
    const char* GetStructName(int) override { return nullptr; }
    int GetNumofLocalVariable(int) override { return -1; }
    int GetLocalVariableType(int, int) override { return -1; }
    const char* GetLocalVariableName(int, int) override { return nullptr; }
    int GetNumofGlobal() override { return 0; }
    int GetGlobalType(int) override { return -1; }
    const char* GetGlobalName(int) override { return nullptr; }
    int GetNumofStructMember(int s) override {
        auto it = structs.find(s);
        return it == structs.end() ? 0 : int(it->second.size());
    }
    int GetStructMemberType(int s, int i) override {
        // An unknown struct has a member count of 0, so the range check fails before structs[s]
        // could insert an empty entry.
        return i >= 0 && i < GetNumofStructMember(s) ? structs[s][size_t(i)].first : -1;
    }
    const char* GetStructMemberName(int s, int i) override {
        return i >= 0 && i < GetNumofStructMember(s) ? structs[s][size_t(i)].second.c_str() : nullptr;
    }
    // A page of 32-bit words.
    void PutPage(int n, const std::vector<int32_t>& words) {
        // Reuses the page if the number is already present, so a second call replaces its
        // contents.
        dbgkit::CMemory& m = pages[n];
        m.Alloc(int32_t(std::max<size_t>(1, words.size()) * 4));
        if (!words.empty()) std::memcpy(m.GetBuffer(), words.data(), words.size() * 4);
        if (words.empty()) m.Resize(1);
    }

    int ip = 0;
    std::vector<int> stack;  // functions, innermost first
    std::map<int, std::string> names;
    std::vector<std::string> calls;
    std::map<int, dbgkit::CMemory> pages;
    std::map<int, int> pageStruct;
    std::map<int, std::vector<std::pair<int, std::string>>> structs;  // members: type, name
};

}  // namespace dpanalysis::testing

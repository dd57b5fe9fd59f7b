/*
 * Loads assembled source into an image and runs single native calls against a real page manager
 * and value converter. A test calls Load first, then makes strings, structs or arrays, pushes
 * operands on the stack and runs Call. Errors raised on the way are kept as text for the test to
 * inspect.
 */
#pragma once
// Test helpers: a machine stand-in with a hand-built value stack that the
// native-call instruction runs against, over an assembled image.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "include/component.h"
#include "vm/image/image_pages.h"
#include "tests/support/image_test_support.h"
#include "vm/native/native_call.h"
#include "vm/native/native_values.h"
#include "vm/pages/page_test_support.h"

namespace orvanevm::testing {

class FakeSystem : public IMainSystem {
public:
    // Answers null for every id, so code under test runs as if the system offered no services.
    void* GetInterface(const InterfaceID&) override { return nullptr; }
};

// Structs, globals and messages that the wrapper tests use.
inline constexpr char kValuesSource[] = R"(
VERS 6
FUNC { main }
STRT {
  Point { int x  int y  string label }
  Box { struct p struct=Point  int_array items  float f  string_array names  struct_array pts struct=Point  lint big }
  Other { int x  int y  string label }
  Odd { int27_array v }
}
GLOB { int score  string name  int27_array flags  struct pt struct=Point  float ratio }
MSG0 { "はじめ" "two" }
CODE { main: RETURN }
)";

// The page manager and the converter are built from the addresses of members declared above them,
// so keep this order. Those addresses also tie a machine to the place where it was made.
struct FakeMachine {
    CVdbFile image;
    PageProgram program;
    FakeRunner runner;
    CMemoryFrameManager pages{&program, &runner};
    NativeValues values{&pages, &image};
    FakeSystem system;
    std::vector<int32_t> stack;
    std::vector<std::string> errors;

    // Up to 1024 values can be pushed before the vector reallocates and moves its elements.
    FakeMachine() { stack.reserve(1024); }
    // Loads the source (binding through `registry` when given) and builds the page view.
    bool Load(const std::string& source, ILibraryRegistry* registry = nullptr) {
        // The registry is set only around the load and cleared before returning, on failure too,
        // so that it does not carry over into the next load.
        SetScriptLibraryRegistry(registry);
        auto bytes = Assemble(source);
        bool ok = image.LoadFromMemory("code.vdb", bytes.data(), bytes.size());
        SetScriptLibraryRegistry(nullptr);
        FillPageProgram(image, &program);
        return ok;
    }

    bool PopValue(int32_t* v) {
        // On an empty stack *v stays unwritten and the error list gains "underflow".
        if (stack.empty()) return ReportMachineError("%s", "underflow");
        *v = stack.back();
        stack.pop_back();
        return true;
    }
    bool PushValue(int32_t v) {
        stack.push_back(v);
        return true;
    }
    // Returns false in every case, so a caller can report and fail in one statement. Text beyond
    // 1023 bytes is cut.
    bool ReportMachineError(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char text[1024];
        va_list ap;
        va_start(ap, format);
        std::vsnprintf(text, sizeof text, format, ap);
        va_end(ap);
        errors.emplace_back(text);
        return false;
    }
    bool ReportInstructionError(const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4))) {
        char text[1024];
        va_list ap;
        va_start(ap, format);
        std::vsnprintf(text, sizeof text, format, ap);
        va_end(ap);
        errors.push_back(std::string("[") + tag + "] " + text);
        return false;
    }
    CMemoryFrameManager& Pages() { return pages; }
    const CVdbFile& Image() const { return image; }
    IMainSystem* MainSystem() { return &system; }

    bool Call(int32_t library, int32_t function) { return ExecuteCallHll(*this, values, library, function); }

    int32_t String(const char* text, bool temporary) {
        int32_t p = temporary ? pages.CreateTemporaryString(text) : pages.CreateStringPage();
        if (!temporary) pages.SetText(p, text);
        return p;
    }
    int32_t Struct(const char* name) { return pages.CreateStructPage(image.FindStructNumber(name), true); }
    // With no dimensions the page gets its type but no AllocArray call; {2, 3} allocates rank 2
    // with 2 as the outermost size.
    int32_t Array(int32_t type, std::vector<int32_t> outermostFirst = {}, int32_t elementStruct = -1) {
        int32_t p = pages.CreateArrayPage();
        pages.GetPage(p)->arrayType = type;
        pages.GetPage(p)->elementStruct = elementStruct;
        if (!outermostFirst.empty()) {
            ArrayDims dims;
            DimsFromOutermostFirst(outermostFirst, dims);
            pages.AllocArray(p, int32_t(outermostFirst.size()), dims, true);
        }
        return p;
    }
};

}  // namespace orvanevm::testing

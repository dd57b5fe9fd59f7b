#pragma once
// The input method: where its composition shows, in which font, open or
// closed, and its candidates. SDL reports composition and results as text
// events (see platform/window); it has no composition font and no candidate
// list, so those answer nothing on the SDL back end.
#include <memory>
#include <string>
#include <vector>

#include "platform/window/win.h"

namespace platform::ime {

struct CompositionFont {
    int height = 0;  // negative: character height in pixels
    int weight = 0;
    int charset = 0;
    std::string face;  // CP932
};

class Service {
public:
    virtual ~Service() = default;
    virtual void SetOpen(win::WindowHandle w, bool open) = 0;
    // Client pixels of the window.
    virtual void SetCompositionPos(win::WindowHandle w, int x, int y) = 0;
    virtual void SetCompositionFont(win::WindowHandle w, const CompositionFont& f) = 0;
    virtual std::vector<std::string> Candidates(win::WindowHandle w) = 0;
};

Service& Ime();

std::unique_ptr<Service> MakeSdlService();
std::unique_ptr<Service> MakeHeadlessService();

namespace headless {
// What the headless back end was last told, for tests.
struct Record {
    bool open = false;
    bool posSet = false;
    int x = 0, y = 0;
    bool fontSet = false;
    CompositionFont font;
    std::vector<std::string> candidates;  // what Candidates answers
};
Record Last();
void SetCandidates(std::vector<std::string> c);
void Reset();
}  // namespace headless

}  // namespace platform::ime

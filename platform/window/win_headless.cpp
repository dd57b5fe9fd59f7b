// The headless back end: no display, a virtual clock, input from a script and
// frames kept for tests (and written as PNG files on request).
#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <errno.h>
#include <time.h>

#include "platform/controls/controls.h"
#include "platform/dialogs/dialogs_internal.h"
#include "platform/display/display.h"
#include "platform/responder.h"
#include "platform/window/headless.h"
#include "platform/joystick/joystick.h"
#include "platform/window/win_internal.h"

namespace platform::win {
namespace {

// One piece of scripted input and the virtual time it is due. `at` is an absolute clock value,
// with the epoch already added, so it compares directly with `now`. `seq` grows with each event
// added and settles ties, so two events at the same time come out in the order they went in.
struct ScriptEvent {
    uint64_t at = 0;
    uint64_t seq = 0;
    InputEvent ev;
};

struct HeadlessState {
    std::atomic<uint64_t> now{0};  // read by other threads through the clock
    uint64_t epoch = 0;  // script times count from here; the clock itself never goes back
    // How far an empty Poll moves the clock. At 0 a program that only polls sees time stand still;
    // a script file sets it to 1, so polling alone brings the next event nearer.
    uint32_t idleAdvance = 0;
    uint64_t seq = 0;
    std::vector<ScriptEvent> events;  // kept sorted by (at, seq)
    Point cursor{0, 0};
    bool cursorVisible = true;
    bool screensaver = true;
    bool captured = false;
    uint32_t cursorShape = IDC_ARROW;
    std::function<void(WindowHandle, int)> dialogHook;
    // Emptied and filled by ModalStarted, then copied into the dialog's record by ModalEnded.
    std::vector<int> dialogPresses;
    uint64_t inputDelay = 0;  // the test hooks' input lands this much later
    uint64_t modalIdleSince = 0;  // virtual time since which a modal dialog waits with no input left  // what the responder pressed in the kit dialog open now
    int screenW = 1920, screenH = 1080;
    bool altDown = false, ctrlDown = false, shiftDown = false;
    std::string framesDir;
    uint64_t framesEvery = 0;  // 0: only the last frame at exit
    bool scriptComposing = false;  // the script's own composition state while it is read
    // With MOORVALE_HEADLESS_AUDIO the virtual clock never runs ahead of the
    // wall clock, so the null sink (which takes sound at the real pace) hears
    // the game as it is shown; the virtual times themselves stay the same.
    bool paced = false;
    // The pair pacedFrom and wallFrom names one and the same moment on the two clocks. All pacing
    // is worked out from the distance to that moment, so rounding in single sleeps does not add
    // up.
    uint64_t pacedFrom = 0;
    uint64_t wallFrom = 0;  // monotonic milliseconds
};

// Never destroyed: the window layer's own clean-up at exit still reads it.
HeadlessState& S() {
    static HeadlessState& s = *new HeadlessState;
    return s;
}

// The monotonic clock is used because a change of the system's date must not make the paced clock
// jump or stall.
uint64_t WallMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000 + uint64_t(t.tv_nsec) / 1000000;
}

// Sleeps until the wall clock has caught up with the virtual one, and does nothing when unpaced.
// With pacedFrom 0, wallFrom 5000 and now 300, the moment due is 5300; at wall time 5100 it sleeps
// 200 ms.
void KeepPace() {
    HeadlessState& s = S();
    if (!s.paced) return;
    const uint64_t due = s.wallFrom + (s.now - s.pacedFrom), wall = WallMs();
    if (due <= wall) return;
    const uint64_t ms = due - wall;
    timespec t{time_t(ms / 1000), long(ms % 1000) * 1000000};
    // A signal can cut nanosleep short. It then leaves the remaining time in `t`, so the loop
    // sleeps only the rest and not the whole span again.
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// Moves the clock on to `until`. Paced, it moves with the wall clock on the
// way instead of at once, so the sound threads that read it through a long
// sleep see time pass as the sound plays (a fade falls as it would in a real
// run); unpaced, it jumps.
void AdvanceTo(uint64_t until) {
    HeadlessState& s = S();
    if (!s.paced) {
        if (until > s.now) s.now = until;
        return;
    }
    while (s.now < until) {
        // The virtual time that matches the wall clock right now. The clock only takes it when it
        // lies ahead, so it never steps back, and the cap at `until` keeps a late wake-up from
        // overshooting the time asked for.
        const uint64_t reached = s.pacedFrom + (WallMs() - s.wallFrom);
        if (reached > s.now) {
            s.now = std::min(until, reached);
            continue;
        }
        // The wall clock has not passed the virtual one yet, so it naps a millisecond rather than
        // spin.
        timespec t{0, 1000000};
        while (nanosleep(&t, &t) != 0 && errno == EINTR) {
        }
    }
}

// Gives the SDL scancode of a key name, or -1 if SDL knows no such key. Short names are looked up
// in lower case first, so "Ctrl" becomes "Left Ctrl"; any other name goes to SDL as written.
int ScancodeFromName(const std::string& name) {
    static const std::map<std::string, std::string> aliases = {
        {"alt", "Left Alt"}, {"lalt", "Left Alt"}, {"ralt", "Right Alt"}, {"ctrl", "Left Ctrl"},
        {"control", "Left Ctrl"}, {"lctrl", "Left Ctrl"}, {"rctrl", "Right Ctrl"}, {"shift", "Left Shift"},
        {"lshift", "Left Shift"}, {"rshift", "Right Shift"}, {"enter", "Return"}, {"esc", "Escape"},
        {"back", "Backspace"}, {"del", "Delete"}, {"pgup", "PageUp"}, {"pgdn", "PageDown"},
    };
    std::string lower = name;
    // The lambda takes an unsigned char because tolower is undefined for negative values, which a
    // plain char from UTF-8 text can hold.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    auto it = aliases.find(lower);
    const SDL_Scancode sc = SDL_GetScancodeFromName(it != aliases.end() ? it->second.c_str() : name.c_str());
    return sc == SDL_SCANCODE_UNKNOWN ? -1 : static_cast<int>(sc);
}

// Queues an event at `at` milliseconds after the epoch and keeps the list sorted. The new event
// has the highest seq so far, so it goes behind those already waiting for the same time: with
// events at 100, 200 and 200, another at 200 becomes the fourth.
void AddEvent(uint64_t at, const InputEvent& e) {
    HeadlessState& s = S();
    ScriptEvent se{s.epoch + at, s.seq++, e};
    auto pos = std::upper_bound(s.events.begin(), s.events.end(), se, [](const ScriptEvent& a, const ScriptEvent& b) {
        return a.at < b.at || (a.at == b.at && a.seq < b.seq);
    });
    s.events.insert(pos, se);
}

// "joystick attach N", "joystick detach N", "joystick N axis x|y|z|rz V",
// "joystick N button B down|up". Controllers attached at time 0 are there
// before the window opens; later changes wait for their time.
bool ParseController(std::istringstream& in, uint64_t t, InputEvent& e, std::string& err, bool& queue) {
    // The fields of a Controller event are reused: `button` holds the controller's number, `x` the
    // action (0 attach, 1 detach, 2 axis, 3 button), `y` the axis or button index and `delta` the
    // value. ApplyController reads them back the same way, so both must change together.
    queue = true;
    std::string first;
    in >> first;
    e.kind = InputEvent::Controller;
    if (first == "attach" || first == "detach") {
        if (!(in >> e.button) || e.button < 0) {
            err = "joystick attach|detach N";
            return false;
        }
        e.x = first == "attach" ? 0 : 1;
        // Applied while the script is still being read, so nothing is left to queue. A detach at
        // time 0 does go through the queue.
        if (e.x == 0 && t == 0) {
            joystick::headless::Attach(e.button);
            queue = false;
        }
        return true;
    }
    char* end = nullptr;
    const long slot = std::strtol(first.c_str(), &end, 10);
    // strtol stops at the first character that is no digit, so "1a" leaves `end` on the 'a' and is
    // refused. The empty word needs its own test, since there `end` already points at the
    // terminator.
    if (first.empty() || *end || slot < 0) {
        err = "joystick attach|detach N, or joystick N axis|button ...";
        return false;
    }
    e.button = static_cast<int>(slot);
    std::string sub;
    in >> sub;
    if (sub == "axis") {
        std::string a;
        long v = 0;
        in >> a;
        static const char* kAxes[] = {"x", "y", "z", "rz"};
        // -1 stands for "no such axis" until the loop finds the name, and the test below turns it
        // into an error.
        e.y = -1;
        for (int i = 0; i < 4; ++i)
            if (a == kAxes[i]) e.y = i;
        if (e.y < 0 || !(in >> v) || v < 0 || v > 65535) {
            err = "joystick N axis x|y|z|rz VALUE (0 to 65535)";
            return false;
        }
        e.x = 2;
        e.delta = static_cast<int>(v);
        return true;
    }
    if (sub == "button") {
        std::string dir;
        if (!(in >> e.y >> dir) || e.y < 0 || e.y > 31 || (dir != "down" && dir != "up")) {
            err = "joystick N button B(0 to 31) down|up";
            return false;
        }
        e.x = 3;
        e.delta = dir == "down";
        return true;
    }
    err = "joystick N axis|button ...";
    return false;
}

// Carries out a queued controller event. Poll calls this instead of handing the event on, so
// controller changes reach the joystick layer and never the window's input.
void ApplyController(const InputEvent& e) {
    switch (e.x) {
    case 0: joystick::headless::Attach(e.button); break;
    case 1: joystick::headless::Detach(e.button); break;
    case 2: joystick::headless::SetAxis(e.button, e.y, e.delta); break;
    case 3: joystick::headless::SetButton(e.button, e.y, e.delta != 0); break;
    default: break;
    }
}

// Every answer word a script may use is known before the first box or dialog opens.
void RegisterYesNo() {
    // A static initialiser runs once however often this is called, so each caller can ask for the
    // names without registering them twice.
    static const bool once = [] {
        responder::RegisterAnswerName("yes", IDYES);
        responder::RegisterAnswerName("no", IDNO);
        RegisterSaveFileAnswerNames();
        return true;
    }();
    (void)once;
}

// Reads a mode such as "1280x720x16" as number, letter, number, letter, number. Both sides must
// pass ClientSideFits and the depth must be 1 to 32; `*m` is written only when everything holds,
// so a failed call leaves it as it was.
bool ParseMode(const std::string& text, display::Mode* m) {
    int w = 0, h = 0, b = 0;
    char x1 = 0, x2 = 0;
    std::istringstream in(text);
    if (!(in >> w >> x1 >> h >> x2 >> b) || x1 != 'x' || x2 != 'x' || !ClientSideFits(w) || !ClientSideFits(h) ||
        b <= 0 || b > 32)
        return false;
    *m = {w, h, b};
    return true;
}

// "display modes WxHxB ..." (the fake display's list, in order),
// "display desktop WxHxB", "display fail list|set|restore".
bool ParseDisplay(std::istringstream& in, std::string& err) {
    std::string what;
    in >> what;
    if (what == "modes") {
        std::vector<display::Mode> modes;
        std::string m;
        while (in >> m) {
            display::Mode mode;
            // "none" adds nothing, so "display modes none" sets an empty list, which a test can
            // use for a display that offers no modes.
            if (m == "none") continue;
            if (!ParseMode(m, &mode)) {
                err = "display modes WxHxB ... (or none)";
                return false;
            }
            modes.push_back(mode);
        }
        // SetModes takes the list and the desktop mode together, so each of the two commands reads
        // back the half it does not change: here the desktop mode, below the list.
        display::headless::SetModes(modes, display::DesktopMode());
        return true;
    }
    if (what == "desktop") {
        std::string m;
        display::Mode mode;
        if (!(in >> m) || !ParseMode(m, &mode)) {
            err = "display desktop WxHxB";
            return false;
        }
        std::vector<display::Mode> modes;
        display::ListModes(&modes);
        display::headless::SetModes(modes, mode);
        return true;
    }
    if (what == "fail") {
        std::string f;
        in >> f;
        if (f == "list") display::headless::FailListing(true);
        else if (f == "set") display::headless::FailSetMode(true);
        else if (f == "restore") display::headless::FailRestore(true);
        else {
            err = "display fail list|set|restore";
            return false;
        }
        return true;
    }
    err = "display modes|desktop|fail ...";
    return false;
}

// Handles one script line and returns false with a message in `err` if it cannot be understood.
// Blank lines and lines starting with '#' count as success. Lines with "at" end in AddEvent; the
// others act at once.
bool ParseLine(const std::string& raw, std::string& err) {
    std::string line = raw;
    // The script file is opened in binary mode, so a line ended the Windows way still has its
    // carriage return, which would otherwise become part of a key name or a text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') return true;
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "answer") {
        // The rest of the line is one answer for the next box or dialog: its
        // presses, as numbers or names (ok, cancel, yes, no, or a dialog's own).
        RegisterYesNo();
        std::string rest;
        std::getline(in >> std::ws, rest);
        // Answers are queued in the order of their lines, and each box or dialog that looks for
        // one takes one.
        if (rest.empty() || !responder::QueueAnswerText(rest)) {
            err = "answer needs ok, cancel, yes, no, a number or a dialog's answer name";
            return false;
        }
        return true;
    }
    if (word == "display") return ParseDisplay(in, err);
    if (word != "at") {
        err = "a line starts with 'at', 'answer' or 'display'";
        return false;
    }
    unsigned long long t = 0;
    if (!(in >> t)) {
        err = "'at' needs a time in milliseconds";
        return false;
    }
    std::string what;
    in >> what;
    InputEvent e;
    if (what == "key") {
        std::string dir, name;
        in >> dir;
        // The name is the whole rest of the line, because SDL's own key names may contain spaces,
        // as in "Left Alt".
        std::getline(in >> std::ws, name);
        const int sc = ScancodeFromName(name);
        if ((dir != "down" && dir != "up") || sc < 0) {
            err = "key down|up NAME with a known key name";
            return false;
        }
        e.kind = dir == "down" ? InputEvent::KeyDown : InputEvent::KeyUp;
        e.scancode = sc;
    } else if (what == "mouse") {
        std::string sub;
        in >> sub;
        if (sub == "move") {
            e.kind = InputEvent::MouseMove;
            if (!(in >> e.x >> e.y)) {
                err = "mouse move X Y";
                return false;
            }
        } else if (sub == "down" || sub == "up") {
            std::string b;
            in >> b;
            e.kind = sub == "down" ? InputEvent::ButtonDown : InputEvent::ButtonUp;
            // 1, 2 and 3 are left, middle and right, the same numbers MouseButton takes; 0 marks
            // an unknown word. The line gives no position: Apply fills it in from the cursor when
            // the event falls due.
            e.button = b == "left" ? 1 : b == "middle" ? 2 : b == "right" ? 3 : 0;
            if (!e.button) {
                err = "mouse down|up left|right|middle";
                return false;
            }
        } else {
            err = "mouse move|down|up";
            return false;
        }
    } else if (what == "wheel") {
        e.kind = InputEvent::Wheel;
        if (!(in >> e.delta)) {
            err = "wheel DELTA (120 a notch)";
            return false;
        }
    } else if (what == "text") {
        e.kind = InputEvent::Text;
        std::getline(in >> std::ws, e.text);
    } else if (what == "ime") {
        std::string f;
        in >> f;
        if (f == "compose" || f == "commit") {
            // compose: text being edited (the composition starts if it has not);
            // commit: the composition ends and its text arrives as characters.
            std::string text;
            std::getline(in >> std::ws, text);
            // This is the state while reading, so it follows the order of the lines in the script
            // and not their times.
            bool& composing = S().scriptComposing;
            if (f == "compose") {
                // A composition is already open, so a further "compose" queues nothing; a second
                // ImeStart would open it twice.
                if (composing) return true;
                composing = true;
                e.kind = InputEvent::ImeStart;
            } else {
                // The end goes into the queue before the text. Both have the same time, so their
                // seq keeps them in this order and the text arrives after the composition has
                // closed.
                if (composing) {
                    InputEvent end;
                    end.kind = InputEvent::ImeEnd;
                    AddEvent(t, end);
                }
                composing = false;
                e.kind = InputEvent::Text;
                e.text = text;
            }
        } else if (f == "start" || f == "end") {
            e.kind = f == "start" ? InputEvent::ImeStart : InputEvent::ImeEnd;
        } else {
            err = "ime start|end|compose TEXT|commit TEXT";
            return false;
        }
    } else if (what == "joystick") {
        bool queue = true;
        if (!ParseController(in, t, e, err, queue)) return false;
        // The controller was attached on the spot, so there is no event to add.
        if (!queue) return true;
    } else if (what == "menu" || what == "sysmenu") {
        // The player picks the item with that command from the window's menu
        // bar (or the full-screen bar while it shows), or from its system menu.
        e.kind = InputEvent::MenuCommand;
        // 1 for the system menu, 0 for the menu bar.
        e.y = what == "sysmenu";
        long id = 0;
        if (!(in >> id) || id <= 0 || id > 0xFFFF) {
            err = what + " COMMAND (1 to 65535)";
            return false;
        }
        e.x = static_cast<int>(id);
    } else if (what == "window") {
        // window "TITLE" [item ID[/ID...]] click X Y [right] | move X Y | key NAME | type TEXT | menu N | close
        e.kind = InputEvent::Named;
        in >> std::ws;
        // A title in quotes may hold spaces; without quotes it is a single word. getline also eats
        // the closing quote, so the next word read is the action.
        if (in.peek() == '"') {
            in.get();
            std::getline(in, e.text, '"');
        } else {
            in >> e.text;
        }
        std::string act;
        in >> act;
        if (act == "item") {
            std::string path;
            in >> path;
            std::istringstream ps(path);
            std::string part;
            // Each number names a control inside the one before it: "item 12/34" gives {12, 34},
            // and RunNamed looks up 12 in the window, then 34 in 12. An empty part, as in
            // "12//34", is refused.
            while (std::getline(ps, part, '/')) {
                char* end = nullptr;
                const unsigned long v = std::strtoul(part.c_str(), &end, 10);
                if (part.empty() || *end || v == 0 || v > 0xFFFF) {
                    err = "window ... item ID[/ID...] with numbers 1 to 65535";
                    return false;
                }
                e.items.push_back(v);
            }
            in >> act;
        }
        e.action = act;
        if (e.text.empty()) {
            err = "window needs a title";
            return false;
        }
        if (act == "click" || act == "move") {
            if (!(in >> e.x >> e.y)) {
                err = "window ... " + act + " X Y";
                return false;
            }
            in >> e.word;
        } else if (act == "key") {
            in >> e.word;
            // The name is checked here, so a mistyped key stops the script while it is read and
            // with its line number, not later in the middle of a run.
            if (ScancodeFromName(e.word) < 0) {
                err = "window ... key NAME with a known key name";
                return false;
            }
        } else if (act == "type") {
            std::getline(in >> std::ws, e.word);
        } else if (act == "menu") {
            if (!(in >> e.x) || e.x <= 0 || e.x > 0xFFFF) {
                err = "window ... menu COMMAND (1 to 65535)";
                return false;
            }
        } else if (act != "close") {
            err = "window ... click|move|key|type|menu|close";
            return false;
        }
    } else if (what == "close") {
        e.kind = InputEvent::Close;
    } else if (what == "resize") {
        e.kind = InputEvent::Resize;
        if (!(in >> e.x >> e.y) || e.x <= 0 || e.y <= 0) {
            err = "resize W H";
            return false;
        }
    } else if (what == "focus") {
        std::string f;
        in >> f;
        if (f != "lost" && f != "gained" && f != "box") {
            err = "focus lost|gained|box";
            return false;
        }
        // box: the focus moves to one of the program's own boxes.
        e.kind = f == "gained" ? InputEvent::FocusGained : InputEvent::FocusLost;
        e.x = f == "box";
    } else if (what == "minimize") {
        e.kind = InputEvent::Minimize;
    } else if (what == "restore") {
        e.kind = InputEvent::Restore;
    } else if (what == "maximize") {
        e.kind = InputEvent::Maximize;
    } else {
        err = "unknown event '" + what + "'";
        return false;
    }
    AddEvent(t, e);
    return true;
}

// The window that input without a window of its own is meant for: the active one, else the first
// live one, or null when there is none.
WindowRec* Target() {
    if (WindowHandle a = GetActiveWindow()) return a;
    const auto& ws = LiveWindows();
    return ws.empty() ? nullptr : ws.front();
}

// Pictures of the kit's windows carry their class in the name, so the
// developer tools' windows do not overwrite the main window's files.
std::string FramePrefix(const WindowRec& w) {
    if (!w.kit) return "";
    std::string p = w.className;
    for (char& c : p)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return p + "-";
}

void WriteFrameFile(WindowRec& w, const std::string& name) {
    const std::string path = S().framesDir + "/" + name;
    if (!headless::WritePng(path, w.width, w.height, w.frame.data(), w.width * 4))
        std::fprintf(stderr, "moorvale: cannot write frame %s\n", path.c_str());
}

class HeadlessBackend final : public Backend {
public:
    // Sets everything up from environment variables. An unusable script ends the program with exit
    // code 2, so that a test does not run on with half its input; a frame folder that cannot be
    // made is only reported.
    HeadlessBackend() {
        HeadlessState& s = S();
        if (const char* dir = std::getenv("MOORVALE_HEADLESS_FRAMES"); dir && *dir) {
            s.framesDir = dir;
            std::error_code ec;
            std::filesystem::create_directories(s.framesDir, ec);
            if (ec) std::fprintf(stderr, "moorvale: cannot make the frame folder %s: %s\n", dir, ec.message().c_str());
        }
        // The two clocks are tied together here, before the first poll or sleep can move the
        // virtual one.
        if (const char* a = std::getenv("MOORVALE_HEADLESS_AUDIO"); a && *a) {
            s.paced = true;
            s.pacedFrom = s.now;
            s.wallFrom = WallMs();
        }
        if (const char* n = std::getenv("MOORVALE_HEADLESS_FRAMES_EVERY"); n && *n)
            s.framesEvery = std::strtoull(n, nullptr, 10);
        if (const char* file = std::getenv("MOORVALE_HEADLESS_SCRIPT"); file && *file) {
            std::ifstream f(file, std::ios::binary);
            if (!f) {
                std::fprintf(stderr, "moorvale: cannot read the headless script %s\n", file);
                std::exit(2);
            }
            std::string line, err;
            int n = 0;
            while (std::getline(f, line)) {
                ++n;
                if (!ParseLine(line, err)) {
                    std::fprintf(stderr, "moorvale: headless script %s, line %d: %s\n", file, n, err.c_str());
                    std::exit(2);
                }
            }
            // Only a script file starts the idle clock. Without one, polling leaves the time alone
            // until SetIdleAdvance asks otherwise.
            s.idleAdvance = 1;
        }
    }
    ~HeadlessBackend() override {
        // Windows still open when the back end goes away get their last picture here; those closed
        // earlier got theirs in DestroyNative.
        for (WindowRec* w : LiveWindows()) FlushLast(*w);
    }

    // Hands over the events that are due. The clock moves only when there are none: with an idle
    // advance of 1, the time at 3 and an event at 5, two polls come back empty and the third
    // delivers it.
    void Poll(std::vector<InputEvent>& out) override {
        HeadlessState& s = S();
        size_t n = 0;
        while (n < s.events.size() && s.events[n].at <= s.now) ++n;
        if (n == 0) {
            // Nothing due: a poll that finds nothing counts as a short wait.
            s.now += s.idleAdvance;
            KeepPace();
            return;
        }
        for (size_t i = 0; i < n; ++i) {
            // A copy, because RunNamed can add to s.events, which may move the vector's storage,
            // and because Apply changes the event.
            InputEvent e = s.events[i].ev;
            if (e.kind == InputEvent::Controller) {
                ApplyController(e);
                continue;
            }
            if (e.kind == InputEvent::Named) {
                // Input queued by RunNamed is due at `now` or later and has a higher seq than
                // everything here, so it lands behind the first n entries. The loop and the erase
                // below therefore still cover the right ones, and the new input comes with a later
                // poll.
                RunNamed(e, out);
                continue;
            }
            // Must come before the push: it writes the modifier keys and the button position into
            // the event.
            Apply(e);
            out.push_back(e);
        }
        s.events.erase(s.events.begin(), s.events.begin() + static_cast<ptrdiff_t>(n));
    }
    uint64_t Now() override { return S().now; }
    // Sleeps the full time even if an event falls due meanwhile; WaitInput is the one that wakes
    // early.
    void Sleep(uint32_t ms) override {
        KeepPace();
        AdvanceTo(S().now + ms);
    }
    void WaitInput(uint32_t ms) override {
        HeadlessState& s = S();
        uint64_t until = s.now + ms;
        // Stops at the first waiting event. At time 100 a wait of 50 with an event at 120 ends at
        // 120. An event already overdue counts as `now`, so the wait returns without moving the
        // clock.
        if (!s.events.empty()) until = std::min(until, std::max<uint64_t>(s.events.front().at, s.now));
        KeepPace();
        AdvanceTo(until);
    }
    bool CreateNative(WindowRec&) override { return true; }
    void DestroyNative(WindowRec& w) override { FlushLast(w); }
    void ApplyTitle(WindowRec&) override {}
    void ApplyGeometry(WindowRec&) override {}
    void ApplyVisibility(WindowRec&) override {}
    bool ApplyFullScreen(WindowRec& w) override {
        // Only going full screen changes the geometry here; on the way back the window's fields
        // are left as they are.
        if (w.fullScreen) {
            w.x = 0;
            w.y = 0;
            w.width = S().screenW;
            w.height = S().screenH;
        }
        return true;
    }
    void ApplyMinimumSize(WindowRec&) override {}
    void Present(WindowRec& w) override {
        HeadlessState& s = S();
        // With framesEvery at 10, a picture is written whenever the window's count of presents is
        // a multiple of 10, as in "frame-000020.png". The test for 0 must come before the
        // remainder, which would divide by zero.
        if (!s.framesDir.empty() && s.framesEvery > 0 && w.presents % s.framesEvery == 0) {
            char name[64];
            std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(w.presents));
            WriteFrameFile(w, FramePrefix(w) + name);
        }
    }
    Point CursorPos() override { return S().cursor; }
    bool SetCursorPos(Point p) override {
        S().cursor = p;
        return true;
    }
    void SetCursorVisible(bool v) override { S().cursorVisible = v; }
    void SetCapture(bool on) override { S().captured = on; }
    void SetScreensaver(bool allowed) override { S().screensaver = allowed; }
    void SetTextInput(bool) override {}
    void ScreenSize(int& w, int& h) override {
        w = S().screenW;
        h = S().screenH;
    }
    int AskYesNo(WindowRec*, const std::string& text, const std::string& caption) override {
        // OK counts as Yes and Cancel as No; without an answer the first button, Yes.
        responder::Record r;
        r.kind = responder::Record::Kind::MessageBox;
        r.caption = caption;
        r.text = text;
        int answer = IDYES;
        responder::Answer a;
        // Takes one queued answer. Only its first press decides, though the record keeps them all;
        // any number other than IDNO or IDCANCEL counts as Yes.
        if (responder::TakeAnswer(&a) && !a.presses.empty()) {
            r.presses = a.presses;
            const int p = a.presses[0];
            answer = p == IDNO || p == IDCANCEL ? IDNO : IDYES;
        }
        r.result = answer;
        responder::AddRecord(std::move(r));
        return answer;
    }
    WindowRec* Focused() override { return GetActiveWindow(); }
    void SetCursorShape(uint32_t idc) override { S().cursorShape = idc; }
    void ModalStarted(WindowRec& dlg, int id) override {
        HeadlessState& s = S();
        s.dialogPresses.clear();
        // A hook takes over completely: no queued answer is used up and nothing is posted to
        // cancel the dialog.
        if (s.dialogHook) {
            s.dialogHook(&dlg, id);
            return;
        }
        responder::Answer a;
        if (responder::TakeAnswer(&a)) {
            // Each press clicks the control with that number (or sends its command); a
            // dialog still open afterwards is cancelled.
            for (int press : a.presses) {
                WindowHandle c = GetDlgItem(&dlg, static_cast<uintptr_t>(press));
                // The messages are posted, not sent, so they are handled in order by the dialog's
                // own loop. A press that matches no button goes to the dialog as a command with
                // that number.
                if (c && GetClassName(c) == kButtonClass) PostMessage(c, BM_CLICK, 0, 0);
                else PostMessage(&dlg, WM_COMMAND, MakeWParam(static_cast<uint32_t>(press), 0), 0);
                s.dialogPresses.push_back(press);
            }
            // Posted behind the presses, so those are dealt with first.
            PostMessage(&dlg, WM_COMMAND, MakeWParam(IDCANCEL, 0), 0);
            return;
        }
        // Nobody works it (no script input is waiting): it is cancelled.
        if (s.events.empty()) PostMessage(&dlg, WM_COMMAND, MakeWParam(IDCANCEL, 0), 0);
    }
    void ModalIdle(WindowRec& dlg) override {
        // A minute of virtual time with no input left to come: nothing will
        // work the dialog any more, so it is cancelled rather than waited for.
        HeadlessState& s = S();
        if (!s.events.empty()) {
            s.modalIdleSince = 0;
            return;
        }
        // 0 means "not counting", so the start is stored one higher to be non-zero even at time 0.
        // A wait begun at time 0 stores 1; at 60000 the difference is exactly 60000 and the dialog
        // stays, at 60001 it is cancelled. Waiting script input sets the count back.
        if (s.modalIdleSince == 0) s.modalIdleSince = s.now + 1;
        else if (s.now + 1 - s.modalIdleSince > 60000) {
            std::fprintf(stderr, "moorvale: headless: dialog \"%s\" left unanswered; cancelled\n", Cp932ToUtf8(dlg.title).c_str());
            s.modalIdleSince = 0;
            PostMessage(&dlg, WM_COMMAND, MakeWParam(IDCANCEL, 0), 0);
        }
    }
    // Records how the dialog looked when it ended, so the child controls must still exist at this
    // point. Controls with id 0 are left out of the lists, and the record's text is that of the
    // first edit field that is not empty.
    void ModalEnded(WindowRec& dlg, int id, intptr_t result) override {
        S().modalIdleSince = 0;
        responder::Record r;
        r.kind = responder::Record::Kind::Dialog;
        r.caption = dlg.title;
        r.dialogId = id;
        for (WindowRec* c : dlg.children) {
            if (c->id) r.items[static_cast<int>(c->id)] = GetWindowText(c);
            if (!c->enabled && c->id) r.disabled.push_back(static_cast<int>(c->id));
            if (c->className == kEditClass && r.text.empty()) r.text = GetWindowText(c);
        }
        r.presses = S().dialogPresses;
        r.result = static_cast<int>(result);
        responder::AddRecord(std::move(r));
    }

private:
    // A script line on a named window becomes the input it stands for, through
    // the real hit testing, at this same moment.
    static void RunNamed(const InputEvent& e, std::vector<InputEvent>& out) {
        // The script is UTF-8 while window titles are kept in CP932, so the title is converted
        // before the comparison.
        const std::string title = Utf8ToCp932(e.text);
        WindowRec* w = nullptr;
        // Looks at top-level windows only. The loop does not stop at a match, so of several
        // windows with the same title the last in the list is used.
        for (WindowRec* c : LiveWindows())
            if (!c->child && c->title == title) w = c;
        // Once a lookup fails, `w` stays null through the remaining ids, and the test below
        // reports it.
        for (uintptr_t id : e.items) w = w ? GetDlgItem(w, id) : nullptr;
        if (!w) {
            std::fprintf(stderr, "moorvale: headless script: no window \"%s\"%s\n", e.text.c_str(),
                         e.items.empty() ? "" : " with that item");
            return;
        }
        // Click, move, key and type go back into the event queue through the test hooks and also
        // get the input delay. Menu and close, further down, are put straight into this poll's
        // output.
        if (e.action == "click") headless::Click(w, {e.x, e.y}, e.word == "right" ? 3 : 1);
        else if (e.action == "move") headless::MouseMoveTo(w, {e.x, e.y});
        else if (e.action == "key") headless::PressKey(w, e.word);
        else if (e.action == "type") headless::TypeText(w, e.word);
        else {
            InputEvent x;
            // Menu commands and closing belong to a top-level window, so if an item was named, the
            // loop climbs from it to its outermost parent.
            x.window = w;
            while (x.window->child && x.window->parent) x.window = x.window->parent;
            x.kind = e.action == "menu" ? InputEvent::MenuCommand : InputEvent::Close;
            x.x = e.x;
            out.push_back(x);
        }
    }
    // Writes nothing for a window that was never presented, so no empty pictures appear.
    static void FlushLast(WindowRec& w) {
        if (!S().framesDir.empty() && w.presents > 0 && !w.frame.empty()) WriteFrameFile(w, FramePrefix(w) + "last.png");
    }
    // Keeps the modifier state and the cursor, which the script does not repeat per line.
    static void Apply(InputEvent& e) {
        HeadlessState& s = S();
        if (e.kind == InputEvent::KeyDown || e.kind == InputEvent::KeyUp) {
            const bool down = e.kind == InputEvent::KeyDown;
            if (e.scancode == SDL_SCANCODE_LALT || e.scancode == SDL_SCANCODE_RALT) s.altDown = down;
            if (e.scancode == SDL_SCANCODE_LCTRL || e.scancode == SDL_SCANCODE_RCTRL) s.ctrlDown = down;
            if (e.scancode == SDL_SCANCODE_LSHIFT || e.scancode == SDL_SCANCODE_RSHIFT) s.shiftDown = down;
            e.alt = s.altDown;
            e.control = s.ctrlDown;
            e.shift = s.shiftDown;
        } else if (e.kind == InputEvent::MouseMove) {
            // Events hold positions inside the window, the cursor holds one on the screen. With
            // the window at (100, 50), a move to (10, 20) puts the cursor at (110, 70).
            if (WindowRec* w = e.window ? e.window : Target()) s.cursor = {w->x + e.x, w->y + e.y};
            else s.cursor = {e.x, e.y};
        } else if (e.kind == InputEvent::ButtonDown || e.kind == InputEvent::ButtonUp) {
            if (WindowRec* w = e.window ? e.window : Target()) {
                // The way back: a button event takes the place where the last move left the
                // cursor, (110, 70) less (100, 50) giving (10, 20). If the window has moved in
                // between, the point inside it changes accordingly.
                e.x = s.cursor.x - w->x;
                e.y = s.cursor.y - w->y;
            }
        }
    }
};

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

namespace headless {

// Makes a fresh start for the next test without turning the clock back, which other threads may be
// reading. Moving the epoch up to `now` makes script times count from 0 again: after a reset at
// 5000, "at 100" falls due at 5100. The idle advance goes to 0, so time then stands still under
// polling.
void Reset() {
    HeadlessState& s = S();
    s.epoch = s.now;
    s.idleAdvance = 0;
    s.events.clear();
    responder::Reset();
    s.cursor = {0, 0};
    s.altDown = s.ctrlDown = s.shiftDown = false;
    s.cursorVisible = true;
    s.captured = false;
    s.dialogHook = nullptr;
    s.inputDelay = 0;
    s.modalIdleSince = 0;
    display::headless::Reset();
    ResetQueues();
}
// Time since the last Reset, the same scale script times use. The back end's own Now gives the
// clock without taking off the epoch.
uint64_t Now() { return S().now - S().epoch; }
// Jumps at once even when paced; the next KeepPace waits for the wall clock to catch up.
void Advance(uint64_t ms) { S().now += ms; }
void SetIdleAdvance(uint32_t ms) { S().idleAdvance = ms; }

// Reads script text as the script file is read, but reports a bad line to the caller instead of
// ending the program. Lines before the bad one stay in force, and `error` may be null.
bool AddScript(const std::string& text, std::string* error) {
    std::istringstream in(text);
    std::string line, err;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (!ParseLine(line, err)) {
            if (error) *error = "line " + std::to_string(n) + ": " + err;
            return false;
        }
    }
    return true;
}

void QueueBoxAnswer(int answer) {
    RegisterYesNo();
    responder::QueueAnswer(answer);
}

// Copies the window's present picture. The handle is only compared with the live windows and not
// followed, so one for a closed window gives an empty Frame.
Frame LastFrame(WindowHandle h) {
    Frame f;
    for (WindowRec* w : LiveWindows()) {
        if (w == h) {
            f.width = w->width;
            f.height = w->height;
            f.pixels = w->frame;
            f.presents = w->presents;
        }
    }
    return f;
}

namespace {

// A point of any window (a kit child too) in its top-level window's client pixels.
WindowRec* TopPoint(WindowHandle w, Point& p) {
    if (!IsWindow(w)) return nullptr;
    WindowRec* top = w;
    while (top->child && top->parent) top = top->parent;
    if (w != top) {
        // Where the child's own corner lies in the top window. With it at (30, 40), the point (5,
        // 6) becomes (35, 46). `p` is changed in place, so callers must pass a copy if they still
        // need the original.
        const Point o = MapPoint(w, top, {0, 0});
        p = {p.x + o.x, p.y + o.y};
    }
    return top;
}

// Queues an event for the present moment plus the input delay. The epoch is taken off because
// AddEvent adds it again.
void Now(const InputEvent& e) { AddEvent(S().now - S().epoch + S().inputDelay, e); }

}  // namespace

bool MouseMoveTo(WindowHandle w, Point p) {
    WindowRec* top = TopPoint(w, p);
    if (!top) return false;
    InputEvent e;
    e.kind = InputEvent::MouseMove;
    e.window = top;
    e.x = p.x;
    e.y = p.y;
    Now(e);
    return true;
}

bool MouseButton(WindowHandle w, Point p, int button, bool down) {
    // The move is queued first because Apply places a button event at the cursor and ignores any
    // position given with it.
    if (button < 1 || button > 3 || !MouseMoveTo(w, p)) return false;
    InputEvent e;
    e.kind = down ? InputEvent::ButtonDown : InputEvent::ButtonUp;
    // MouseMoveTo worked on its own copy of the point, so `p` is still relative to `w` here and is
    // mapped only this once.
    e.window = TopPoint(w, p);
    e.button = button;
    Now(e);
    return true;
}

bool Click(WindowHandle w, Point p, int button) {
    // Queues four events: move, down, move, up. If the press is refused, no release is queued
    // either.
    return MouseButton(w, p, button, true) && MouseButton(w, p, button, false);
}

bool TypeText(WindowHandle w, const std::string& utf8) {
    Point p;
    // Only the top-level window matters here; the point is there because TopPoint wants one. The
    // text is addressed to that window, not to the child `w`.
    WindowRec* top = TopPoint(w, p);
    if (!top) return false;
    InputEvent e;
    e.kind = InputEvent::Text;
    e.window = top;
    e.text = utf8;
    Now(e);
    return true;
}

bool PressKey(WindowHandle w, const std::string& name) {
    Point p;
    WindowRec* top = TopPoint(w, p);
    const int sc = ScancodeFromName(name);
    if (!top || sc < 0) return false;
    InputEvent e;
    e.kind = InputEvent::KeyDown;
    e.window = top;
    e.scancode = sc;
    Now(e);
    // The same event is used again with only its kind changed. Down and up have the same time, and
    // seq keeps them in order.
    e.kind = InputEvent::KeyUp;
    Now(e);
    return true;
}

// Reads one pixel of the top-level window's picture at a point given relative to `w`. The limits
// are tested after the mapping, against the top window, and the picture's size must match the
// window's, since after a resize the two may differ until the next frame.
bool ReadPixel(WindowHandle w, Point p, uint32_t* rgb) {
    WindowRec* top = TopPoint(w, p);
    if (!top || !rgb || p.x < 0 || p.y < 0 || p.x >= top->width || p.y >= top->height ||
        top->frame.size() != static_cast<size_t>(top->width) * top->height * 4)
        return false;
    // Rows follow each other without padding, four bytes a pixel in the order blue, green, red,
    // alpha. The bytes 10, 20, 30 in hex give 302010.
    const uint8_t* px = top->frame.data() + (static_cast<size_t>(p.y) * top->width + p.x) * 4;
    *rgb = (uint32_t(px[2]) << 16) | (uint32_t(px[1]) << 8) | px[0];
    return true;
}

uint32_t CursorShape() { return S().cursorShape; }

void SetInputDelay(uint64_t ms) { S().inputDelay = ms; }

void SetDialogHook(std::function<void(WindowHandle dlg, int tableId)> hook) { S().dialogHook = std::move(hook); }
bool HasDialogHook() { return static_cast<bool>(S().dialogHook); }

bool WindowIcon(WindowHandle w, Frame* out) {
    // `out` may be null for a caller who only wants to know whether there is an icon.
    if (!IsWindow(w) || w->icon.empty()) return false;
    if (out) {
        out->width = w->iconWidth;
        out->height = w->iconHeight;
        out->pixels = w->icon;
    }
    return true;
}

bool CursorVisible() { return S().cursorVisible; }
Point CursorPos() { return S().cursor; }
bool ScreensaverAllowed() { return S().screensaver; }
bool Captured() { return S().captured; }
// Changes what ScreenSize reports and what the next switch to full screen uses; windows already
// open keep their size.
void SetScreenSize(int width, int height) {
    S().screenW = width;
    S().screenH = height;
}

// Writes 32-bit pixels as an RGBA PNG and returns whether everything reached the file. `pitch` is
// the distance between rows in bytes and may be more than width * 4. A write that fails part way
// leaves an incomplete file behind.
bool WritePng(const std::string& path, int width, int height, const uint8_t* bgra, int pitch) {
    if (width <= 0 || height <= 0 || !bgra) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Created before setjmp on purpose: a jump back out of libpng must not skip the destructor of
    // something made after it.
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    bool ok = false;
    // On an error libpng jumps back here with a non-zero value. The block is then skipped, `ok` is
    // still false, and the clean-up below runs as it does after success.
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            const uint8_t* src = bgra + static_cast<ptrdiff_t>(y) * pitch;
            for (int x = 0; x < width; ++x) {
                // Red and blue change places, as PNG wants red first; green and alpha stay where
                // they are.
                row[x * 4 + 0] = src[x * 4 + 2];
                row[x * 4 + 1] = src[x * 4 + 1];
                row[x * 4 + 2] = src[x * 4 + 0];
                row[x * 4 + 3] = src[x * 4 + 3];
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        // Set only after the last call that can jump, so its value is certain when the clean-up
        // reads it.
        ok = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // fclose comes first in the test so that the file is closed either way. Its result counts
    // because buffered data may only be written now, and a full disk may not show before.
    return std::fclose(f) == 0 && ok;
}

}  // namespace headless
}  // namespace platform::win

// Linked into every fuzz target: whoever starts it, it runs on the headless
// back end, so a parser's error boxes are recorded instead of tried on a
// display (which costs each run a failed box and a line on stderr).
#include <cstdlib>

namespace {

const bool kHeadless = [] {
    setenv("MOORVALE_PLATFORM", "headless", 1);
    return true;
}();

}  // namespace

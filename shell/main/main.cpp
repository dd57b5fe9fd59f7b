// Program entry of the game runtime.
#include <cstdio>

#include "backend.h"

int main(int, char**) {
    std::fprintf(stderr, "moorvale: %s back end\n", platform::IsHeadless() ? "headless" : "SDL");
    return 0;
}

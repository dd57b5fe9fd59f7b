/*
 * Reads two folders from the environment, with the current directory as fallback.
 */
#include "tests/support/test_env.h"

#include <cstdlib>

std::string SourceDir() {
    const char* s = std::getenv("MOORVALE_SOURCE_DIR");
    return s ? s : ".";
}

std::string BinDir() {
    const char* s = std::getenv("MOORVALE_BIN_DIR");
    return s ? s : ".";
}

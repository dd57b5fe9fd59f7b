/*
 * Writes the picture to the test's temporary folder, then has a Python child process compare it
 * with the golden and turns the exit code into a test result.
 */
#pragma once
// A rendered picture against its golden PNG under tests/fixtures/, compared by
// Pillow (MOORVALE_PYTHON); MOORVALE_UPDATE_GOLDENS=1 writes the golden instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/window/headless.h"

inline void ExpectMatchesGolden(const uint8_t* bgra, int pitch, int width, int height, const std::string& fixture,
                                const std::string& outName) {
    const char* src = std::getenv("MOORVALE_SOURCE_DIR");
    const std::string golden = std::string(src ? src : ".") + "/tests/fixtures/" + fixture;
    const std::string out = ::testing::TempDir() + outName;
    ASSERT_TRUE(platform::win::headless::WritePng(out, width, height, bgra, pitch));
    // Only the first character is checked. The comparison below still runs after an update, now
    // against the golden just written.
    if (const char* update = std::getenv("MOORVALE_UPDATE_GOLDENS"); update && *update == '1') {
        ASSERT_TRUE(platform::win::headless::WritePng(golden, width, height, bgra, pitch));
    }
    const char* py = std::getenv("MOORVALE_PYTHON");
    // Size and decoded RGBA pixels are compared rather than file bytes, so two PNGs that are
    // compressed differently still match. A child that cannot start or import Pillow also gives a
    // non-zero result and fails the test.
    const std::string cmd = std::string(py ? py : "python3") +
                            " -c \"import sys; from PIL import Image; "
                            "a = Image.open(sys.argv[1]).convert('RGBA'); b = Image.open(sys.argv[2]).convert('RGBA'); "
                            "sys.exit(0 if a.size == b.size and a.tobytes() == b.tobytes() else 1)\" " +
                            out + " " + golden;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "differs from " << golden << ": see " << out;
}

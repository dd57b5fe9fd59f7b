/*
 * Collects error messages in a list that TakeShownMessages hands over and empties, and reads whole
 * files into byte vectors.
 */
#include "res_shell.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iterator>

static std::vector<std::string> g_shown;

bool ResShowError(const char* format, ...) {
    char buf[16384];
    va_list ap;
    va_start(ap, format);
    // Longer messages are cut to 16383 bytes plus the terminating zero.
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    g_shown.emplace_back(buf);
    return false;
}

bool ResReadWholeFile(const char* path, std::vector<uint8_t>* out) {
    std::ifstream f(path, std::ios::binary);
    // A file that can't be opened leaves out unchanged.
    if (!f) return false;
    out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

std::vector<std::string> TakeShownMessages() {
    std::vector<std::string> v;
    v.swap(g_shown);
    return v;
}

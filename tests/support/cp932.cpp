/*
 * Builds and prints byte strings for tests, leaving the conversion from UTF-8 to the platform
 * codec.
 */
#include "tests/support/cp932.h"

#include <cstdio>

#include "platform/textcodec.h"

std::string Cp932(std::u8string_view utf8) {
    return platform::Utf8ToCp932(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

std::string Bytes(std::initializer_list<uint8_t> bytes) {
    std::string s;
    for (uint8_t b : bytes) s.push_back(char(b));
    return s;
}

std::string Hex(std::string_view bytes) {
    std::string out;
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Without the uint8_t cast a signed char 0x95 would widen to FFFFFF95 and be cut short by
        // the buffer.
        std::snprintf(buf, sizeof buf, "%02X", unsigned(uint8_t(bytes[i])));
        if (i) out += ' ';
        out += buf;
    }
    return out;
}

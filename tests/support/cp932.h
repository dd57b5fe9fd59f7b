#pragma once
// CP932 texts for tests. Plain literals are already CP932 (the sources are
// compiled with -fexec-charset=CP932); these build them at run time.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// A UTF-8 literal (u8"表.txt") as CP932 bytes.
std::string Cp932(std::u8string_view utf8);
// Raw bytes, for names that are not valid CP932 (a lead byte before 0x20).
std::string Bytes(std::initializer_list<uint8_t> bytes);
// "95 5C 2E ..." for readable failure messages.
std::string Hex(std::string_view bytes);

#pragma once
// A readable listing of a script image; texts stay in their CP932 bytes
// unless `utf8` asks for conversion.
#include <cstdint>
#include <string>
#include <vector>

// Appends the listing to `out`; false (with the listing so far and an
// "error: ..." line) when the image is malformed.
bool DumpVdb(const std::vector<uint8_t>& image, std::string* out, bool utf8 = true);
bool DumpVdbPayload(const std::vector<uint8_t>& payload, std::string* out, bool utf8 = true);
// Disassembles a code block, one instruction per line with its offset.
void Disassemble(const uint8_t* code, size_t size, std::string* out);

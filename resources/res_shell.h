#pragma once
// The shell services that the resource readers use: the error box and whole-file reads.
#include <cstdint>
#include <string>
#include <vector>

bool ResShowError(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool ResReadWholeFile(const char* path, std::vector<uint8_t>* out);

class IMemory;
// A new reference-counted block (count 1) that accepts a size of 0.
IMemory* ResNewMemory();

// Texts shown since the last call (tests).
std::vector<std::string> TakeShownMessages();

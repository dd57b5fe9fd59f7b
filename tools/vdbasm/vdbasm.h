#pragma once
// Assembles the text form of a script image (see README.md) into the
// compressed container the loader reads.
#include <cstdint>
#include <string>
#include <vector>

// The whole container: header and zlib stream. False with a "line N: ..." message.
bool AssembleVdb(const std::string& source, std::vector<uint8_t>* image, std::string* error);
// Only the chunk payload, before compression.
bool AssembleVdbPayload(const std::string& source, std::vector<uint8_t>* payload, std::string* error);
// UTF-8 to the CP932 bytes the image holds; false when a character has no CP932 form.
bool Utf8ToCp932(const std::string& in, std::string* out);

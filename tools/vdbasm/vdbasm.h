#pragma once
// Assembles the text form of a script image (see README.md) into the
// compressed container the loader reads.
#include <cstdint>
#include <string>
#include <vector>

// The whole container: header and zlib stream. False with a "line N: ..." message.
bool AssembleVdb(const std::string& source, std::vector<uint8_t>* image, std::string* error);
// The debug information of an assembled source, for the debugger: ".DebugA"
// (header with the KEYC key, then one zlib stream holding the source as its
// one source text, a line table from every source line to the offset of the
// first code item on it, the FUNC records as function records, the STRT
// records as class records with their "Struct@..." functions as methods, and
// a "VDG2" symbol block with the declarations of globals and function
// variables) and ".DebugV" (the "VDG3" group file naming every global).
struct VdbDebugInfo {
    std::vector<uint8_t> debugA;
    std::vector<uint8_t> debugV;
};
// The image as AssembleVdb writes it and, when debug is not null, its debug
// information; sourceName is the source text's file name in it.
bool AssembleVdbWithDebugInfo(const std::string& source, const std::string& sourceName, std::vector<uint8_t>* image,
                              VdbDebugInfo* debug, std::string* error);
// Only the chunk payload, before compression.
bool AssembleVdbPayload(const std::string& source, std::vector<uint8_t>* payload, std::string* error);
// UTF-8 to the CP932 bytes the image holds; false when a character has no CP932 form.
bool Utf8ToCp932(const std::string& in, std::string* out);

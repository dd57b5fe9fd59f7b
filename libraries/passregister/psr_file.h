#pragma once
// A pass register's file: "PSR" and its zero byte, version 0, the body's
// sizes, and the compressed body: the number count and the numbers, the text
// count and the texts with their zero bytes, each set in ascending order.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace passregister {

struct PassSets {
    std::set<int32_t> numbers;
    std::set<std::string> texts;  // bytewise, unsigned, a prefix first
};

// Both sets are emptied first; a failure part-way keeps what was read.
bool ParsePsrBody(const std::vector<uint8_t>& body, PassSets* sets);
std::vector<uint8_t> BuildPsrBody(const PassSets& sets);

// A whole file; a stated size of 0 reads as success with the sets untouched.
bool ParsePsrFile(const std::vector<uint8_t>& file, PassSets* sets);
bool BuildPsrFile(const PassSets& sets, std::vector<uint8_t>* file);

}  // namespace passregister

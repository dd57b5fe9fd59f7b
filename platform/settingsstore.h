#pragma once
// The small settings store in place of the registry: keys such as
// "Software\Velqsoft\OrvaneIDE\DPAnalysis" holding named values, matched
// ASCII-case-insensitively. The user's store is the file "settings.ini" in
// ConfigFolder() (folders.h); machine-wide values are read from
// MachineConfigFile() and never written. The file is UTF-8 text:
//   [Software\Velqsoft\OrvaneIDE\DPAnalysis]
//   Left=dword:120
//   Title=text:...        (%XX escapes '%', '=', '[', ']' and control bytes)
//   Place=hex:2c000000
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::settings {

enum class Scope { User, Machine };

struct Value {
    enum class Type { Number, Text, Binary } type = Type::Number;
    uint32_t number = 0;
    std::string bytes;  // Text: CP932; Binary: raw bytes
};

bool Read(Scope scope, std::string_view key, std::string_view name, Value* out);
// True when the key is there, with or without values (a section of its own).
bool HasKey(Scope scope, std::string_view key);
// Into the user's store, which is written whole through the atomic replace.
bool Write(std::string_view key, std::string_view name, const Value& value);
bool Remove(std::string_view key, std::string_view name);

}  // namespace platform::settings

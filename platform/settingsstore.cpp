/*
 * Keeps named values under case-insensitive keys in small text files. There is no cache: calls
 * parse the file afresh, so an outside edit is seen by the next one. Load turns the file into a
 * flat list of entries in file order, and Store turns such a list back into text and replaces the
 * user's file. Write and Remove are thus load, change, store, under one mutex throughout, so that
 * two threads cannot lose each other's change.
 */
#include "platform/settingsstore.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/fileio.h"
#include "platform/folders.h"
#include "platform/pathmap.h"
#include "include/sjis.h"
#include "platform/textcodec.h"

namespace platform::settings {
namespace {

struct Entry {
    std::string key, name;  // CP932
    Value value;
};

// Taken by the public calls and not by the helpers; it is not recursive, so a helper that locked
// it would deadlock.
std::mutex g_mu;

char Fold(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// ASCII case folded, CP932 pairs compared as they are.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The second byte of a pair can lie in the ASCII letter range: 0x83 0x41 and 0x83 0x61 are
        // different characters, and folding would make them equal.
        if (IsSjisLead(a[i]) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (Fold(a[i]) != Fold(b[i])) {
            return false;
        }
    }
    return true;
}

std::string Escape(std::string_view cp932) {
    // Converting first matters: a CP932 trail byte can equal '[' or ']', while UTF-8 has no byte
    // below 0x80 inside a multi-byte character. '=' comes out as %3D, a newline as %0A.
    std::string u = Cp932ToUtf8Name(cp932), out;
    for (char c : u) {
        uint8_t b = uint8_t(c);
        if (b < 0x20 || b == 0x7F || c == '%' || c == '=' || c == '[' || c == ']') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", b);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Unescape(std::string_view s) {
    std::string u;
    for (size_t i = 0; i < s.size(); ++i) {
        // A '%' without two hex digits after it is kept as it stands, so a hand-edited "50%" still
        // reads.
        if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
            u += char(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
            i += 2;
        } else {
            u += s[i];
        }
    }
    return Utf8ToCp932Name(u);
}

// An empty result means the path has no native form; Load then finds no file and Store gives up.
std::string NativeOf(const std::string& programPath) {
    std::string native;
    return MapPath(programPath, &native) ? native : std::string();
}

std::string StoreFile(Scope scope) {
    return scope == Scope::User ? NativeOf(ConfigFolder() + "\\settings.ini") : NativeOf(MachineConfigFile());
}

// A file that cannot be opened gives an empty list, like a store without values. keys, when given,
// also collects sections that hold no value.
std::vector<Entry> Load(Scope scope, std::vector<std::string>* keys = nullptr) {
    std::vector<Entry> out;
    std::ifstream in(StoreFile(scope), std::ios::binary);
    std::string line, key;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            size_t close = line.rfind(']');
            // A header without ']' clears the key, so the lines under it are skipped and not filed
            // under the section before.
            key = close == std::string::npos ? std::string() : Unescape(std::string_view(line).substr(1, close - 1));
            if (keys && !key.empty()) keys->push_back(key);
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || key.empty()) continue;
        std::string_view rest = std::string_view(line).substr(eq + 1);
        size_t colon = rest.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view type = rest.substr(0, colon), data = rest.substr(colon + 1);
        Entry e{key, Unescape(std::string_view(line).substr(0, eq)), {}};
        if (type == "dword") {
            e.value.type = Value::Type::Number;
            e.value.number = uint32_t(std::strtoul(std::string(data).c_str(), nullptr, 10));
        } else if (type == "text") {
            e.value.type = Value::Type::Text;
            e.value.bytes = Unescape(data);
        } else if (type == "hex") {
            e.value.type = Value::Type::Binary;
            // Takes whole digit pairs and stops at the first bad one: "2c0" gives the single byte
            // 0x2C.
            for (size_t i = 0; i + 1 < data.size(); i += 2) {
                int h = HexDigit(data[i]), l = HexDigit(data[i + 1]);
                if (h < 0 || l < 0) break;
                e.value.bytes += char(h * 16 + l);
            }
        } else {
            continue;
        }
        out.push_back(std::move(e));
    }
    return out;
}

bool MakeFolders(const std::string& native) {
    for (size_t i = 1; i <= native.size(); ++i) {
        // Creates each prefix in turn, parents first: for "/a/b" that is "/a", then "/a/b".
        // Starting at 1 skips the empty prefix.
        if (i == native.size() || native[i] == '/') {
            std::string part = native.substr(0, i);
            struct stat st;
            if (stat(part.c_str(), &st) != 0 && mkdir(part.c_str(), 0777) != 0) return false;
        }
    }
    return true;
}

bool Store(const std::vector<Entry>& entries) {
    std::string folder = NativeOf(ConfigFolder());
    if (folder.empty() || !MakeFolders(folder)) return false;
    std::ostringstream out;
    out << "# Moorvale settings\n";
    const std::string* current = nullptr;
    for (const auto& e : entries) {
        // Entries of one key must be adjacent, since a header is written whenever the key differs
        // from that of the entry before.
        if (!current || !SameName(*current, e.key)) {
            out << "[" << Escape(e.key) << "]\n";
            current = &e.key;
        }
        out << Escape(e.name) << "=";
        switch (e.value.type) {
        case Value::Type::Number: out << "dword:" << e.value.number; break;
        case Value::Type::Text: out << "text:" << Escape(e.value.bytes); break;
        case Value::Type::Binary: {
            out << "hex:";
            char buf[3];
            for (char c : e.value.bytes) {
                std::snprintf(buf, sizeof buf, "%02x", unsigned(uint8_t(c)));
                out << buf;
            }
            break;
        }
        }
        out << "\n";
    }
    std::string text = out.str();
    return WriteFileAtomic(ConfigFolder() + "\\settings.ini", text.data(), text.size());
}

}  // namespace

bool Read(Scope scope, std::string_view key, std::string_view name, Value* out) {
    std::lock_guard<std::mutex> l(g_mu);
    for (auto& e : Load(scope))
        if (SameName(e.key, key) && SameName(e.name, name)) {
            *out = std::move(e.value);
            return true;
        }
    return false;
}

bool HasKey(Scope scope, std::string_view key) {
    std::lock_guard<std::mutex> l(g_mu);
    std::vector<std::string> keys;
    Load(scope, &keys);
    for (const auto& k : keys)
        if (SameName(k, key)) return true;
    return false;
}

bool Write(std::string_view key, std::string_view name, const Value& value) {
    // Load drops values that stand under no key, so one written with an empty key could not be
    // read back.
    if (key.empty()) return false;
    std::lock_guard<std::mutex> l(g_mu);
    std::vector<Entry> entries = Load(Scope::User);
    // One past the key's last entry, or the end of the list for a new key. With A/x, A/y, B/z, a
    // new value in A goes in at index 2.
    size_t lastOfKey = entries.size();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!SameName(entries[i].key, key)) continue;
        lastOfKey = i + 1;
        if (SameName(entries[i].name, name)) {
            entries[i].value = value;
            return Store(entries);
        }
    }
    // New values join their key's group so each key is written once.
    entries.insert(entries.begin() + long(lastOfKey), Entry{std::string(key), std::string(name), value});
    return Store(entries);
}

bool Remove(std::string_view key, std::string_view name) {
    std::lock_guard<std::mutex> l(g_mu);
    std::vector<Entry> entries = Load(Scope::User);
    for (size_t i = 0; i < entries.size(); ++i)
        if (SameName(entries[i].key, key) && SameName(entries[i].name, name)) {
            entries.erase(entries.begin() + long(i));
            return Store(entries);
        }
    return false;
}

}  // namespace platform::settings

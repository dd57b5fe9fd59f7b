/*
 * Splits a list of path prefixes, one per line, into strings and tests whether a name starts with
 * one of them.
 */
#include "debugger/analysis/system_folders.h"

#include "include/sjis.h"

namespace dpanalysis {

// CR, LF and CRLF each end a line, and the last line needs no ending. Empty lines are dropped,
// which matters because an empty prefix would match every name.
std::vector<std::string> ParseSystemFolders(const uint8_t* data, size_t size) {
    std::vector<std::string> out;
    std::string line;
    auto end = [&] {
        if (!line.empty()) out.push_back(line);
        line.clear();
    };
    for (size_t i = 0; i < size; ++i) {
        const uint8_t c = data[i];
        if (IsSjisLead(c) && i + 1 < size) {
            line += char(c);
            line += char(data[++i]);
        } else if (c == '\r') {
            end();
            if (i + 1 < size && data[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            end();
        } else {
            line += char(c);
        }
    }
    end();
    return out;
}

bool IsSystemPath(const std::vector<std::string>& prefixes, std::string_view name) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (const std::string& p : prefixes) {
        // A prefix longer than the name cannot match, and skipping it keeps the index into name
        // within bounds below.
        if (p.size() > name.size()) continue;
        // Two-byte characters compare exactly: only ASCII letters fold.
        size_t k = 0;
        while (k < p.size()) {
            if (IsSjisLead(p[k]) && k + 1 < p.size()) {
                if (p[k] != name[k] || p[k + 1] != name[k + 1]) break;
                k += 2;
            } else if (fold(p[k]) == fold(name[k])) {
                ++k;
            } else {
                break;
            }
        }
        if (k == p.size()) return true;
    }
    return false;
}

}  // namespace dpanalysis

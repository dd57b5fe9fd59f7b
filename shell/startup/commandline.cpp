/*
 * Splits a command line into named and plain entries, then applies them. JoinArguments turns argv
 * back into one line, adding quotes where blanks or a leading slash would mislead the parser;
 * ParseCommandLine splits that line, and ReadCommandLine walks the entries in order, storing
 * settings in the effects and calling the actions. Double-byte Shift-JIS characters are copied as
 * pairs.
 */
#include "shell/startup/commandline.h"

#include <cerrno>
#include <cstdlib>

#include "include/sjis.h"

namespace startup {

namespace {

// After the opening quote; p ends past the closing quote.
bool ReadQuotedToken(const std::string& t, size_t* p, std::string* out) {
    size_t i = *p;
    if (i >= t.size()) return false;
    out->clear();
    while (i < t.size()) {
        char c = t[i];
        if (c == '"') {
            *p = i + 1;
            return true;
        }
        // Taking both bytes together keeps the second from being tested as a lead byte itself; a
        // lead byte at the very end is copied alone.
        if (IsSjisLead(c) && i + 1 < t.size()) {
            out->push_back(c);
            out->push_back(t[i + 1]);
            i += 2;
            continue;
        }
        out->push_back(c);
        ++i;
    }
    // No closing quote was found; p has not moved.
    return false;
}

void ReadPlainToken(const std::string& t, size_t* p, std::string* out) {
    size_t i = *p;
    out->clear();
    while (i < t.size() && t[i] != ' ') {
        if (IsSjisLead(t[i]) && i + 1 < t.size()) {
            out->append(t, i, 2);
            i += 2;
            continue;
        }
        out->push_back(t[i++]);
    }
    *p = i < t.size() ? i + 1 : i;
}

// As a %x scan reads it, saturating at 32 bits instead of overflowing.
bool ScanHex(const std::string& v, unsigned long* out) {
    errno = 0;
    char* end = nullptr;
    // Reading stops at the first character that is not a hex digit, so 12xyz gives 0x12; text
    // without digits fails below.
    unsigned long long r = std::strtoull(v.c_str(), &end, 16);
    if (end == v.c_str()) return false;
    if (errno == ERANGE || r > 0xFFFFFFFFull) r = 0xFFFFFFFFull;
    *out = static_cast<unsigned long>(r & 0xFFFFFFFFull);
    return true;
}

}  // namespace

// Works on a separate list: success replaces entries, while a malformed token empties them and
// returns false.
bool ParseCommandLine(const std::string& t, std::vector<CommandLineEntry>* entries) {
    std::vector<CommandLineEntry> found;
    size_t p = 0;
    while (p < t.size()) {
        char c = t[p];
        if (c == ' ') {
            ++p;
            continue;
        }
        CommandLineEntry e;
        if (c == '"') {
            ++p;
            if (!ReadQuotedToken(t, &p, &e.value)) return entries->clear(), false;
        } else if (c == '-' || c == '/') {
            // An option is one character followed by an equals sign: -D=x has name D and value x,
            // and -D= at the end has an empty value. Other text after the dash or slash rejects
            // the whole line.
            if (p + 2 >= t.size() || t[p + 2] != '=') return entries->clear(), false;
            e.name.assign(1, t[p + 1]);
            p += 3;
            if (p < t.size() && t[p] == '"') {
                ++p;
                if (!ReadQuotedToken(t, &p, &e.value)) return entries->clear(), false;
            } else {
                ReadPlainToken(t, &p, &e.value);
            }
        } else {
            ReadPlainToken(t, &p, &e.value);
        }
        found.push_back(std::move(e));
    }
    *entries = std::move(found);
    return true;
}

std::string JoinArguments(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (!line.empty()) line.push_back(' ');
        bool option = a.size() >= 3 && (a[0] == '-' || a[0] == '/') && a[2] == '=';
        // An absolute path would read as a '/' option: it goes in quotes like a word with blanks.
        bool quote = a.find(' ') != std::string::npos || a.empty() || (a[0] == '/' && !option);
        if (!quote) {
            line += a;
        } else if (option) {
            // The quote goes after the equals sign, where the parser looks for it: -D=a b becomes
            // -D="a b".
            line += a.substr(0, 3) + '"' + a.substr(3) + '"';
        } else {
            line += '"' + a + '"';
        }
    }
    return line;
}

void ReadCommandLine(const std::vector<CommandLineEntry>& entries, CommandLineEffects* fx,
                     CommandLineActions* act) {
    for (const auto& e : entries) {
        if (e.name.empty()) {
            if (!e.value.empty()) act->ChangeFolder(e.value);
        } else if (e.name == "D") {
            fx->pluginFolder = e.value;
        } else if (e.name == "H") {
            unsigned long h;
            // A value that is not hex is reported, and reading goes on with the next entry.
            if (ScanHex(e.value, &h)) {
                fx->hasDevWindow = true;
                fx->devWindow = h;
            } else {
                act->ShowError("実行引数【 H 】のパラメータが不明です");
            }
        } else if (e.name == "P") {
            // A saturating decimal read: out-of-range text must not be undefined behaviour.
            const char* s = e.value.c_str();
            while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
            bool neg = *s == '-';
            if (*s == '-' || *s == '+') ++s;
            if (*s < '0' || *s > '9') continue;
            long long v = 0;
            while (*s >= '0' && *s <= '9') {
                // Growth stops once the limit is reached, so v stays below about 2.2e10 however
                // many digits follow.
                if (v < 0x7FFFFFFFLL) v = v * 10 + (*s - '0');
                ++s;
            }
            if (v > 0x7FFFFFFFLL) v = 0x7FFFFFFFLL;
            int pid = int(neg ? -v : v);
            // Zero and negative numbers are passed over without waiting.
            if (pid > 0) act->WaitForProcess(pid);
        }
    }
}

}  // namespace startup

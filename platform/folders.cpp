/*
 * Works out each root as a native path, first from the program's own variable, then from XDG
 * settings where they apply, then from a default. Program turns the path found into the program's
 * form. Nothing is cached, and only the XDG documents folder is checked for existence, so a caller
 * may get a folder that is not there.
 */
#include "platform/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/pathmap.h"

namespace platform {
namespace {

// A variable set to nothing counts as unset, so callers need only empty() to move on to the next
// source.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}

std::string Home() {
    std::string h = Env("HOME");
    return h.empty() ? std::string("/") : h;
}

bool IsFolder(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The size check keeps the root: "/home/u//" becomes "/home/u", but "/" stays "/".
std::string Program(std::string native) {
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    return ToProgramPath(native);
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs: a line XDG_DOCUMENTS_DIR="$HOME/Documents".
std::string XdgDocuments() {
    std::string v = Env("XDG_DOCUMENTS_DIR");
    if (!v.empty()) return v;
    std::string cfg = Env("XDG_CONFIG_HOME");
    if (cfg.empty()) cfg = Home() + "/.config";
    std::ifstream in(cfg + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string val = line.substr(key.size());
        if (val.size() >= 2 && val.front() == '"' && val.back() == '"') val = val.substr(1, val.size() - 2);
        // With HOME=/home/u, "$HOME/Documents" gives "/home/u/Documents"; a value that is still
        // relative ends the search with an empty result.
        if (val.compare(0, 5, "$HOME") == 0) val = Home() + val.substr(5);
        if (val.empty() || val[0] != '/') return std::string();
        return val;
    }
    return std::string();
}

}  // namespace

std::string DocumentsFolder() {
    std::string v = Env("MOORVALE_DOCUMENTS_DIR");
    if (v.empty()) {
        v = XdgDocuments();
        if (v.empty() || !IsFolder(v)) v = Home();
    }
    return Program(v);
}

std::string AppDataFolder() {
    std::string v = Env("MOORVALE_DATA_DIR");
    if (v.empty()) v = Env("XDG_DATA_HOME");
    if (v.empty()) v = Home() + "/.local/share";
    return Program(v);
}

std::string ConfigFolder() {
    std::string v = Env("MOORVALE_CONFIG_DIR");
    if (v.empty()) {
        std::string x = Env("XDG_CONFIG_HOME");
        v = (x.empty() ? Home() + "/.config" : x) + "/moorvale";
    }
    return Program(v);
}

std::string MachineConfigFile() {
    std::string v = Env("MOORVALE_MACHINE_CONFIG");
    if (v.empty()) v = "/etc/moorvale/machine.ini";
    return Program(v);
}

std::string CurrentFolder() {
    std::vector<char> buf(4096);
    // getcwd fails when the buffer is too small, so the buffer doubles from 4096 bytes; a failure
    // that lasts gives an empty string after the try at 2 MiB.
    while (!getcwd(buf.data(), buf.size())) {
        if (buf.size() > (1u << 20)) return std::string();
        buf.resize(buf.size() * 2);
    }
    return Program(buf.data());
}

bool SetCurrentFolder(std::string_view path) {
    std::string native;
    return MapPath(path, &native) && chdir(native.c_str()) == 0;
}

}  // namespace platform

/*
 * Sets up the throw-away tree and keeps what is needed to undo it: savedEnv_ and unsetEnv_ for the
 * variables, oldCwd_ for the current directory. The file methods turn their CP932 names into real
 * paths through Native(). Environment and current directory belong to the whole process, so
 * objects whose lives overlap must end in reverse order of creation.
 */
#include "tests/support/temp_game.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/textcodec.h"

namespace fs = std::filesystem;

namespace {
// The order must match values[] in the constructor, which is paired with this list by index.
const char* const kVars[] = {"MOORVALE_DOCUMENTS_DIR", "MOORVALE_DATA_DIR", "MOORVALE_CONFIG_DIR",
                             "MOORVALE_MACHINE_CONFIG"};
}

TempGameFolder::TempGameFolder() {
    std::string base = fs::temp_directory_path().string() + "/moorvale-test-XXXXXX";
    if (!mkdtemp(base.data())) ADD_FAILURE() << "mkdtemp failed";
    root_ = base;
    for (const char* d : {"game", "documents", "data", "config"}) fs::create_directories(root_ + "/" + d);
    const std::string values[] = {DocumentsDir(), DataDir(), ConfigDir(), root_ + "/machine.ini"};
    for (size_t i = 0; i < std::size(kVars); ++i) {
        // Unset and empty are kept apart: an empty value is set again, an unset one is removed
        // again.
        if (const char* old = getenv(kVars[i]))
            savedEnv_.emplace_back(kVars[i], old);
        else
            unsetEnv_.push_back(kVars[i]);
        setenv(kVars[i], values[i].c_str(), 1);
    }
    oldCwd_ = fs::current_path().string();
    fs::current_path(GameDir());
}

TempGameFolder::~TempGameFolder() {
    // The error_code forms keep the destructor from throwing when a folder has already gone.
    std::error_code ec;
    fs::current_path(oldCwd_, ec);
    for (auto& [k, v] : savedEnv_) setenv(k.c_str(), v.c_str(), 1);
    for (auto& k : unsetEnv_) unsetenv(k.c_str());
    fs::remove_all(root_, ec);
}

std::string TempGameFolder::Native(std::string_view rel) const {
    // Conversion comes before the separator change, because a CP932 character may have 0x5C as its
    // second byte: 表 is 95 5C and would be torn apart.
    std::string u = platform::Cp932ToUtf8Name(rel);
    // Separators are single bytes; converted names never hold a raw 0x5C.
    std::replace(u.begin(), u.end(), '\\', '/');
    return GameDir() + "/" + u;
}

void TempGameFolder::Put(std::string_view rel, std::string_view bytes) const {
    std::string p = Native(rel);
    fs::create_directories(fs::path(p).parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete when Put()
    // returns.
    std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

void TempGameFolder::PutFolder(std::string_view rel) const { fs::create_directories(Native(rel)); }

std::string TempGameFolder::Get(std::string_view rel) const {
    std::ifstream in(Native(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// symlink_status does not follow links, so a dangling link counts as existing.
bool TempGameFolder::Exists(std::string_view rel) const { return fs::exists(fs::symlink_status(Native(rel))); }

std::vector<std::string> TempGameFolder::NamesIn(std::string_view rel) const {
    std::vector<std::string> out;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list, since ec takes the error. An empty rel
    // means the game folder itself.
    for (auto& e : fs::directory_iterator(rel.empty() ? GameDir() : Native(rel), ec))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

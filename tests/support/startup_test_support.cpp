// Helpers for the start-up tests (built into the test program only).
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/responder.h"
#include "tests/support/startup_test_support.h"

namespace startup::test {

TempDir::TempDir() {
    char buf[PATH_MAX];
    oldCwd_ = getcwd(buf, sizeof buf) ? buf : "/";
    std::string tmpl = (std::filesystem::temp_directory_path() / "moorvale-startup-XXXXXX").string();
    // mkdtemp replaces the X's inside tmpl itself, so tmpl then holds the real name. If it fails,
    // chdir on the empty path fails too, and an empty path_ marks that there is no folder.
    path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
    if (chdir(path_.c_str()) != 0) path_.clear();
}

TempDir::~TempDir() {
    // Leave the folder before deleting it. The error_code overload reports a failed removal
    // without throwing from the destructor.
    if (chdir(oldCwd_.c_str()) != 0) {
    }
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path p = std::filesystem::path(path_) / name;
    // Lets a name carry subfolders: "a/b.txt" creates "a" first. The temporary stream below closes
    // the file at the end of its statement.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string TempDir::Read(const std::string& name) const {
    // A file that can't be opened reads as an empty string.
    std::ifstream f(std::filesystem::path(path_) / name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool TempDir::Exists(const std::string& name) const {
    return std::filesystem::exists(std::filesystem::path(path_) / name);
}

std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& r : platform::responder::Records())
        if (r.kind == platform::responder::Record::Kind::MessageBox) texts.push_back(r.text);
    return texts;
}
void ClearMessages() { platform::responder::Reset(); }

}  // namespace startup::test

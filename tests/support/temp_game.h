#pragma once
// A throw-away game folder: a unique temporary tree holding game/ (the
// current directory while the object lives), documents/, data/, config/ and
// machine.ini, with every folder root of the platform pointed into it
// (MOORVALE_DOCUMENTS_DIR, MOORVALE_DATA_DIR, MOORVALE_CONFIG_DIR,
// MOORVALE_MACHINE_CONFIG). The destructor restores the environment and the
// current directory and removes the tree.
#include <string>
#include <string_view>
#include <vector>

class TempGameFolder {
public:
    TempGameFolder();
    ~TempGameFolder();
    TempGameFolder(const TempGameFolder&) = delete;
    TempGameFolder& operator=(const TempGameFolder&) = delete;

    const std::string& Root() const { return root_; }  // native (UTF-8)
    std::string GameDir() const { return root_ + "/game"; }
    std::string DocumentsDir() const { return root_ + "/documents"; }
    std::string DataDir() const { return root_ + "/data"; }
    std::string ConfigDir() const { return root_ + "/config"; }

    // The native path of a CP932 path relative to the game folder ('\' separators),
    // written as the program would name it, with no case resolution.
    std::string Native(std::string_view cp932Relative) const;
    // Creates a file (and its folders) below the game folder.
    void Put(std::string_view cp932Relative, std::string_view bytes) const;
    void PutFolder(std::string_view cp932Relative) const;
    // The content of a file below the game folder; empty when missing.
    std::string Get(std::string_view cp932Relative) const;
    bool Exists(std::string_view cp932Relative) const;
    // Native names in a folder below the game folder, sorted.
    std::vector<std::string> NamesIn(std::string_view cp932Relative) const;

private:
    std::string root_;
    std::string oldCwd_;
    std::vector<std::pair<std::string, std::string>> savedEnv_;
    std::vector<std::string> unsetEnv_;
};

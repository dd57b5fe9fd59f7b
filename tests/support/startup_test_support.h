#pragma once
// Temporary folders and recorded error boxes for the start-up tests.
#include <string>
#include <vector>

namespace startup::test {

// A fresh folder (removed by the destructor); the process works inside it while it lives.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return path_; }  // OS path, no trailing slash
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;

private:
    std::string path_;
    std::string oldCwd_;
};

std::vector<std::string> Messages();  // box texts shown since the last clear
void ClearMessages();

}  // namespace startup::test

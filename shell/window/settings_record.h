#pragma once
// The small settings files' record: a NUL-terminated 3-character tag, an int32
// version, int32 fields, little-endian, always written whole.
#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

class RecordReader {
public:
    explicit RecordReader(const std::vector<uint8_t>& b) : p_(b.data()), end_(b.data() + b.size()) {}
    bool ReadString(std::string& out);
    bool ReadInt(int32_t& out);
    bool ReadBool(bool& out) {
        int32_t v = 0;
        if (!ReadInt(v)) return false;
        out = v != 0;
        return true;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

class RecordWriter {
public:
    void WriteString(const std::string& s) {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        bytes_.push_back(0);
    }
    void WriteInt(int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// folder ends with '\'; the helpers join and map the path.
bool SettingsExists(const std::string& folder, const std::string& name);
bool ReadSettings(const std::string& folder, const std::string& name, std::vector<uint8_t>& out);
bool DeleteSettings(const std::string& folder, const std::string& name);
bool WriteSettings(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes);

}  // namespace orvane

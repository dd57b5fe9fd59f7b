#pragma once
// The ADV screens' state: the message backlog and the scene history, kept in
// memory and flattened into script int arrays by the script's own saves.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "include/ivmvalue.h"

namespace sulvan {

struct ADVLog {
    std::vector<std::string> lines{std::string()};  // never empty: text goes to the last line
    std::vector<int32_t> voices;
    int CountedLines() const {
        const int n = static_cast<int>(lines.size());
        return n > 0 && lines.back().empty() ? n - 1 : n;
    }
};

struct ADVSceneItem {
    int32_t head[3] = {};
    std::string text;
    int32_t tail[16] = {};
};

struct ADVSceneRecord {
    int32_t first = 0;
    std::vector<int32_t> list1;
    std::vector<std::vector<ADVSceneItem>> groups;
    int32_t middle[5] = {};
    std::vector<int32_t> list8;
};

class ADVEngineState {
public:
    static constexpr int kPageLimit = 1000;
    static constexpr size_t kSceneLimit = 500;

    ADVEngineState() { ClearLog(); }

    // The backlog.
    void ClearLog();
    void AddText(const char* text);
    void AddNewLine();
    void AddNewPage();
    void AddVoice(int32_t voice);
    void SetEnable(bool on) { recording_ = on; }
    bool IsEnable() const { return recording_; }
    int GetNumofLog() const;
    int GetNumofLogText(int page) const;
    std::string GetLogText(int page, int line) const;
    int GetNumofLogVoice(int page) const;
    int32_t GetLogVoice(int page, int index) const;
    std::vector<int32_t> SaveLog() const;
    bool LoadLog(const std::vector<int32_t>& ints);
    const std::deque<ADVLog>& Pages() const { return pages_; }

    // The scene history.
    void AddScene(ADVSceneRecord r);
    size_t SceneCount() const { return scenes_.size(); }
    const ADVSceneRecord* Scene(int index) const;
    void ClearScenes() { scenes_.clear(); }
    std::vector<int32_t> SaveScenes() const;
    bool LoadScenes(const std::vector<int32_t>& ints);

private:
    const ADVLog* Page(int page) const;
    std::deque<ADVLog> pages_;
    bool recording_ = true;
    std::deque<ADVSceneRecord> scenes_;
};

// Script values to records and back; false on a shape mismatch or a missing object.
bool ReadScene(IVMStruct* s, ADVSceneRecord* out);
bool WriteScene(const ADVSceneRecord& r, IVMStruct* s);
// A script int array to a list and back.
bool ReadIntArray(IVMArray* a, std::vector<int32_t>* out);
bool WriteIntArray(const std::vector<int32_t>& ints, IVMArray* a);

ADVEngineState* State();  // null before the component is created

}  // namespace sulvan

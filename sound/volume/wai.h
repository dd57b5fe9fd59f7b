#pragma once
// The WAI table: per data number of the sound archive, a volume group and a
// volume, from an XI2 table beside the archive.
#include <cstdint>
#include <map>
#include <memory>

#include "include/ref.h"
#include "include/xxi.h"

namespace pelko {

class CWAIInfo {
public:
    CWAIInfo(int32_t c0, int32_t c1, int32_t g, int32_t v) : column0(c0), column1(c1), group(g), volume(v) {}
    virtual ~CWAIInfo() = default;
    int32_t column0;
    int32_t column1;
    int32_t group;   // -1: the default group
    int32_t volume;  // percent, 1 or more
};

class CPlaxWAI final : public RefCounted<IInterface> {
public:
    static constexpr int32_t kMaxVersion = 1;
    CPlaxWAI() = default;

    // Loads `path` through the XI2 loader; a missing file, a version above 1
    // or a row width other than 3 or 4 leaves the table empty and answers false.
    bool Load(IXXILoader* loader, const char* path);
    const CWAIInfo* Find(int32_t number) const;
    size_t Size() const { return rows_.size(); }

private:
    std::map<int32_t, std::unique_ptr<CWAIInfo>> rows_;
};

}  // namespace pelko

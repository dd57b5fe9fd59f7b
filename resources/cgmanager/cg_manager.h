#pragma once
// The CG manager object behind the component "CGManager".
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "resources/cgmanager/cg_cache.h"
#include "include/cgimage.h"
#include "include/cgmanager.h"
#include "include/zfa.h"

namespace cgmanager {

// Where Init finds the pixel engine: the engine component unless a test puts
// a source of its own here (a counted stand-in shows the references are given
// back); null restores the component.
using PixelEngineSource = IInterface* (*)();
void SetPixelEngineSource(PixelEngineSource source);

class CCGManager final : public ICGManager {
public:
    CCGManager() = default;
    CCGManager(const CCGManager&) = delete;
    CCGManager& operator=(const CCGManager&) = delete;

    int AddRef() override { return ++refs_; }
    int Release() override;
    bool Init(IMainSystem* system, int64_t budget) override;
    bool LoadArchive(const char* name) override;
    ISurface* LoadSurface(const char* name) override;
    ISurface* LoadSurfaceFromFiles(const char* name) override;
    bool Exists(const char* name) override;
    IMemory* GetData(const char* name) override;
    ISurface* LoadSurfaceFromPath(const char* path) override;
    int32_t ProbeData(const char* name) override;
    int32_t GetCountOfDataFromArchive() override;
    std::string GetTitleByIndexFromArchive(int32_t index) override;
    int32_t SearchTitleFromArchive(const char* text) override;
    int32_t PrefixSearchTitleFromArchive(const char* text) override;
    int32_t SuffixSearchTitleFromArchive(const char* text) override;
    int32_t GetCountOfSearchDataFromArchive() override;
    std::string GetSearchTitleByIndexFromArchive(int32_t index) override;

    // For tests and tools.
    CCGCache* Cache() { return cache_; }
    bool DebugMode() const { return debugMode_; }
    size_t ArchiveCount() const { return archives_.size(); }

private:
    ~CCGManager();
    enum class Match { Anywhere, Prefix, Suffix };

    void Reset();
    // The archive (last opened first) holding the name, or else its number.
    IZFALoader* FindArchive(const char* name, bool* byName, int32_t* number);
    ISurface* DecodeFile(const std::string& path);
    // A loose colour image (cg\NAME.ext) merged with its mask (cg\sp\MASK), or null.
    ISurface* LoadLoose(const std::string& stem, const std::string& maskName, bool* found);
    ISurface* Merge(ISurface* color, ISurface* mask);
    bool LooseHas(const std::string& stem) const;
    int32_t Search(const char* text, Match how);

    int32_t refs_ = 1;
    bool initialised_ = false;
    bool debugMode_ = false;
    std::string gameFolder_;
    std::vector<IZFALoader*> archives_;  // opening order
    IDecodeCG2* decoder_ = nullptr;
    IInterface* pixelEngine_ = nullptr;
    ISurfaceFactory* factory_ = nullptr;
    CCGCache* cache_ = nullptr;
    // Lower-cased names of the files of "CG" and "CG\SP" (debug mode only).
    bool looseEnabled_ = false;
    std::set<std::string> looseColor_;
    std::set<std::string> looseMask_;
    std::vector<std::string> results_;
};

// ASCII capitals lowered; a Shift-JIS pair is copied as it is.
std::string LowerAscii(std::string_view text);

}  // namespace cgmanager

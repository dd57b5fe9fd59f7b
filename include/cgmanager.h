#pragma once
// The CG store: the game's images by name or number, decoded and cached, from
// the CG archives and (in debug mode) loose files; and the archives' titles.
#include <cstdint>
#include <string>

#include "include/component.h"
#include "include/imemory.h"
#include "include/surface.h"
#include "include/component_descriptor.h"
#include "include/native.h"

class ICGManager : public IInterface {
public:
    // Budget in bytes (64-bit, so budgets of 2 GiB and more keep their meaning).
    virtual bool Init(IMainSystem* system, int64_t budget) = 0;
    virtual bool LoadArchive(const char* name) = 0;
    // Surfaces carry one reference for the caller. Cached surfaces are shared:
    // nobody may write one in place.
    virtual ISurface* LoadSurface(const char* name) = 0;
    virtual ISurface* LoadSurfaceFromFiles(const char* name) = 0;
    virtual bool Exists(const char* name) = 0;
    virtual IMemory* GetData(const char* name) = 0;  // raw entry bytes; caller releases
    virtual ISurface* LoadSurfaceFromPath(const char* path) = 0;  // not cached
    virtual int32_t ProbeData(const char* name) = 0;  // a CGFormat code; -1 for none
    virtual int32_t GetCountOfDataFromArchive() = 0;
    virtual std::string GetTitleByIndexFromArchive(int32_t index) = 0;
    virtual int32_t SearchTitleFromArchive(const char* text) = 0;
    virtual int32_t PrefixSearchTitleFromArchive(const char* text) = 0;
    virtual int32_t SuffixSearchTitleFromArchive(const char* text) = 0;
    virtual int32_t GetCountOfSearchDataFromArchive() = 0;
    virtual std::string GetSearchTitleByIndexFromArchive(int32_t index) = 0;
protected:
    ~ICGManager() = default;
};

// Entries of the component "CGManager".
namespace cgmanager {
bool CreateComponent();     // replaces the one manager; true also when memory runs out
void DestroyComponent();    // releases it
ICGManager* GetManager();   // the one manager, not AddRef'd; null before CreateComponent
}  // namespace cgmanager

// The component "CGManager" and its script library.
extern const ComponentDescriptor kCGManagerComponent;
extern const NativeLibrary kCGManagerLibrary;

/*
 * Declares the archive-set manager and the sets it serves. The manager is reference counted and
 * holds its sets by value, so a set pointer is good only while the manager lives, and AddRef on a
 * set does not prolong that. Volume names and the link map must be in place before a set can
 * answer for a link.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "include/zld.h"

namespace zldloader {

class CZLDFile : public IZLDFile2 {
public:
    int AddRef() override { return ++ref_; }
    int Release() override;  // never frees: the loader owns the set
    IMemory* Load(int32_t link) override;
    bool IsExist(int32_t link) override;
    bool IsExistData(int32_t link) override;
    int32_t GetCount() override { return linkCount_; }
    const uint8_t* GetTime(int32_t link) override;
    const char* GetName(int32_t link) override;
    const char* GetVolumeFileName(int32_t volume) override;
    bool GetDataLocation(int32_t link, IString* volumeFile, int32_t* offset, int32_t* size) override;

    void SetVolumeNames(const std::string& prefix, char typeLetter);
    bool ReadLinkMap();

private:
    struct Volume {
        bool loaded = false;
        std::string fileName;
        std::vector<int64_t> pointers;  // byte offsets
    };
    struct Link {
        // Counted from 1, so 1 is the A volume; 0 means no entry.
        uint8_t volume = 0;
        uint16_t index = 0;
        // Position of the data, not of the entry; offset and size are meaningful only while cached
        // is true.
        int32_t offset = 0;
        int32_t size = 0;
        bool cached = false;
    };

    // linkCount_ is one past the last link: a count of 86 allows 1 to 85.
    bool InRange(int32_t link) const { return link >= 1 && link < linkCount_; }
    bool LoadPointers(Volume& v);
    // The volume and the byte offset of the link's entry.
    bool Resolve(int32_t link, Volume** vol, int64_t* entry);
    bool ReadHead(const Volume& v, int64_t entry, int32_t* dataOffset, int32_t* dataSize);

    int ref_ = 1;
    std::vector<Volume> volumes_;
    std::vector<Link> links_;
    int32_t linkCount_ = 0;
};

class CZLDLoader : public IZLDFileManager3 {
public:
    int AddRef() override { return ++ref_; }
    int Release() override;
    IZLDFile2* GetFile(int32_t set) override;
    bool Reserved(int32_t) override { return false; }
    IZLDFile2* GetFile2(int32_t set) override { return GetFile(set); }
    virtual ~CZLDLoader() = default;

private:
    bool Scan();
    CZLDFile sets_[5];
    bool scanned_ = false;
    int ref_ = 1;
};

}  // namespace zldloader

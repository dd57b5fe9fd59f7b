#pragma once
// The packed-archive reader.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "include/zfa.h"

namespace zfaloader {

// Header layout.
inline constexpr char kMagic[] = "VelqArch";
inline constexpr uint32_t kHeaderSize = 28;
inline constexpr uint32_t kVersion = 1;
inline constexpr uint32_t kMagicOffset = 8;
inline constexpr uint32_t kVersionOffset = 16;
inline constexpr uint32_t kFlagOffset = 20;
inline constexpr uint32_t kBaseOffset = 24;
inline constexpr uint32_t kBlockHeaderSize = 16;
inline constexpr uint32_t kTableOffset = kHeaderSize + kBlockHeaderSize;  // 44
// A record: two length words, the name field, then five words.
inline constexpr uint64_t kRecordHead = 8;
inline constexpr uint64_t kRecordTail = 20;

// The block a load returns.
class CMaterialsData final : public IMemory {
public:
    static CMaterialsData* Create() { return new (std::nothrow) CMaterialsData; }
    int AddRef() override { return ++refs_; }
    int Release() override;
    bool Alloc(int32_t size) override;   // false below 1
    bool Resize(int32_t size) override;  // false below 1; keeps the head
    void Free() override;
    int32_t GetSize() override { return int32_t(bytes_.size()); }
    uint8_t* GetBuffer() override { return bytes_.empty() ? nullptr : bytes_.data(); }

private:
    CMaterialsData() = default;
    virtual ~CMaterialsData() = default;
    int32_t refs_ = 1;
    std::vector<uint8_t> bytes_;
};

class CZFALoader final : public IZFALoader {
public:
    CZFALoader() = default;
    int AddRef() override { return ++refs_; }
    int Release() override;
    bool Open(const char* path) override;
    IMemory* LoadByName(const char* name) override;
    IMemory* LoadByNumber(int32_t number) override;
    bool ExistByName(const char* name) override;
    bool ExistByNumber(int32_t number) override;
    int32_t GetCount() override;
    const char* GetNameByIndex(int32_t index) override;
    int32_t GetNumberByIndex(int32_t index) override;
    bool IsRebuilt() override { return opened_ && rebuilt_; }
    IMemory* LoadEntry(const ZFAEntry& entry) override;

    // Parses an archive already in memory (Open reads the file, then this);
    // the entries keep `path` for their loads.
    bool OpenFromMemory(const uint8_t* data, size_t size, const char* path);
    // The record behind GetNameByIndex (tools), or null.
    const ZFAEntry* EntryAt(int32_t index) const;

private:
    virtual ~CZFALoader() = default;
    const ZFAEntry* FindByName(const char* name) const;

    int32_t refs_ = 1;
    uint32_t unpackedSize_ = 0;
    uint32_t entryCount_ = 0;
    uint32_t dataBase_ = 0;
    bool opened_ = false;
    bool rebuilt_ = false;
    // A record can sit under its name and its number; a later record may
    // replace it under one key only, so the two maps share ownership.
    std::map<int32_t, std::shared_ptr<const ZFAEntry>> byNumber_;
    std::map<std::string, std::shared_ptr<const ZFAEntry>> byName_;
    std::vector<const ZFAEntry*> nameOrder_;  // byName_ in order, for the index lookups
};

}  // namespace zfaloader

#pragma once
// The loader object that the library hands out: an archive and its override
// archive, whose entries take precedence.
#include <string>

#include "include/component.h"
#include "archiveloader/zar_archive.h"
#include "include/zarloader.h"

namespace zarloader {

// The supplier given to the library, null until SetComponentSupplier; not owned.
IComponentSupplier* Supplier();
void SetSupplier(IComponentSupplier* supplier);

// "X.Y" -> "X2.red"; a path without '.' gets "2.red" appended.
std::string OverridePath(const std::string& path);

class CIZARLoader final : public IZARLoader {
public:
    // Takes the library's supplier as it is now; null when it cannot be allocated.
    static CIZARLoader* Create() noexcept;

    int AddRef() override;
    int Release() override;
    bool Open(const char* path) override;
    bool IsExist(const char* name) override;
    IMemory* Load(const char* name) override;

private:
    explicit CIZARLoader(IComponentSupplier* supplier) noexcept;
    ~CIZARLoader();

    int refs_ = 1;
    IComponentSupplier* supplier_;
    ZARArchive primary_;
    ZARArchive override_;
};

}  // namespace zarloader

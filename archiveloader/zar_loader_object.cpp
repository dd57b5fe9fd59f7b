/*
 * Answers lookups from two archives and keeps exceptions from crossing the interface. Open reads
 * the primary and then, when its file can be opened, the override; IsExist and Load ask the
 * override first. The supplier is copied from g_supplier when a loader is created, so a later
 * SetSupplier affects new loaders alone. A loader starts with one reference and deletes itself
 * when Release brings the count to zero.
 */
#include "archiveloader/zar_loader_object.h"

#include <new>

#include "archiveloader/zar_memory.h"
#include "archiveloader/zar_file_reader.h"
#include "archiveloader/zar_text.h"

namespace zarloader {
namespace {
IComponentSupplier* g_supplier = nullptr;
}

IComponentSupplier* Supplier() { return g_supplier; }
void SetSupplier(IComponentSupplier* supplier) { g_supplier = supplier; }

std::string OverridePath(const std::string& path) { return RemoveExtension(path) + "2.red"; }

CIZARLoader* CIZARLoader::Create() noexcept { return new (std::nothrow) CIZARLoader(g_supplier); }

CIZARLoader::CIZARLoader(IComponentSupplier* supplier) noexcept : supplier_(supplier) { CountObject(1); }

CIZARLoader::~CIZARLoader() {
    // Both archives are emptied before the loader stops being counted, so the count cannot reach 0
    // while this loader still holds archive data.
    override_.Clear();
    primary_.Clear();
    CountObject(-1);
}

int CIZARLoader::AddRef() { return ++refs_; }

int CIZARLoader::Release() {
    int n = --refs_;
    if (n <= 0) {
        delete this;
        return 0;
    }
    return n;
}

bool CIZARLoader::Open(const char* path) {
    // An override left from an earlier Open would otherwise still take precedence.
    override_.Clear();
    if (!path) {
        primary_.Clear();
        return false;
    }
    try {
        std::string p = path;
        if (!primary_.Read(p, supplier_)) return false;
        std::string over = OverridePath(p);
        if (!CanOpenForReading(over)) return true;  // no override: the primary archive alone
        return override_.Read(over, supplier_);
    } catch (...) {
        return false;
    }
}

bool CIZARLoader::IsExist(const char* name) {
    if (!name) return false;
    try {
        std::string n = name;
        return override_.Exists(n) || primary_.Exists(n);
    } catch (...) {
        return false;
    }
}

IMemory* CIZARLoader::Load(const char* name) {
    if (!name) return nullptr;
    try {
        std::string n = name;
        // A failed load falls through to the primary, even if the override lists the name.
        if (IMemory* m = override_.Load(n)) return m;
        return primary_.Load(n);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace zarloader

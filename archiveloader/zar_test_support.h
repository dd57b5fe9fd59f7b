#pragma once
// What the archive loader's tests share: a supplier that hands out zlib
// decompressors (lenient, as the program's own) and counts them, and a
// temporary folder for the archives the tests write.
#include <stdlib.h>
#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "include/component.h"
#include "include/compress.h"

namespace zartest {

class TestDecompressor final : public IDecompressor {
public:
    explicit TestDecompressor(int* live) : live_(live) { ++*live_; }
    int AddRef() override { return ++refs_; }
    int Release() override {
        if (--refs_ > 0) return refs_;
        --*live_;
        delete this;
        return 0;
    }
    // One inflate with the finishing flush: a stream that ends before the
    // destination is full succeeds.
    bool Decompress(void* dst, int32_t dstLen, const void* src, int32_t srcLen) override {
        z_stream zs{};
        if (inflateInit(&zs) != Z_OK) return false;
        zs.next_in = static_cast<Bytef*>(const_cast<void*>(src));
        zs.avail_in = uInt(srcLen);
        zs.next_out = static_cast<Bytef*>(dst);
        zs.avail_out = uInt(dstLen);
        int rc = inflate(&zs, Z_FINISH);
        if (rc == Z_STREAM_END || rc == Z_OK) return inflateEnd(&zs) == Z_OK;
        inflateEnd(&zs);
        return false;
    }

private:
    ~TestDecompressor() = default;
    int refs_ = 1;
    int* live_;
};

class TestSupplier final : public IComponentSupplier {
public:
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    IMainSystem* GetMainSystem() override { return nullptr; }
    void* GetComponent(const InterfaceID& id) override {
        if (!(id == IID_Decompressor) || refuse) return nullptr;
        ++handedOut;
        return static_cast<IDecompressor*>(new TestDecompressor(&live));
    }

    bool refuse = false;
    int handedOut = 0;
    int live = 0;  // decompressors not yet released
};

// A fresh folder below the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zartest_XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace zartest

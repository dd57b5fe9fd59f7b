#pragma once
// Shared set-up of the decoder tests: both components running, and helpers
// to decode bytes and compare surfaces.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/fixtures/cg_fixtures.h"
#include "include/cgimage.h"
#include "resources/decodecg/decode_cg.h"

// Surfaces without padding or spare bytes, each buffer its own heap block, so
// that ASan reports a reader that touches one byte outside the image.
class TightSurface final : public ISurface {
public:
    TightSurface(int w, int h, bool pixel, bool amap)
        : w_(w), h_(h), pixel_(pixel), amap_(amap), bytes_(new uint8_t[size_t(w) * h * 4]()) {}
    int AddRef() override { return 1; }
    int Release() override {
        delete this;
        return 0;
    }
    uint8_t* GetPixelAddress(int x, int y) override { return bytes_.get() + (ptrdiff_t(y) * w_ + x) * 4; }
    uint8_t* GetAMapAddress(int, int) override { return nullptr; }
    int GetWidth() override { return w_; }
    int GetHeight() override { return h_; }
    int GetBitsPerPixel() override { return 32; }
    int GetPitch() override { return w_ * 4; }
    int GetAMapPitch() override { return 0; }
    bool HasPixel() override { return pixel_; }
    bool HasAMap() override { return amap_; }

private:
    ~TightSurface() = default;
    int w_, h_;
    bool pixel_, amap_;
    std::unique_ptr<uint8_t[]> bytes_;
};

class TightFactory final : public ISurfaceFactory {
public:
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    ISurface* Create(int w, int h, int bpp) override { return Make(w, h, bpp == 32, true, true); }
    ISurface* CreatePixelOnly(int w, int h, int bpp) override { return Make(w, h, bpp == 32, true, false); }
    ISurface* CreateAMapOnly(int w, int h) override { return Make(w, h, true, false, true); }

private:
    static ISurface* Make(int w, int h, bool ok, bool pixel, bool amap) {
        return ok && w > 0 && h > 0 ? new TightSurface(w, h, pixel, amap) : nullptr;
    }
};

class DecodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(surfacefactory::CreateComponent());
        ASSERT_TRUE(decodecg::CreateComponent());
        decoder_ = decodecg::GetDecoder();
        ASSERT_NE(decoder_, nullptr);
    }
    void TearDown() override {
        decodecg::SetDecoderSurfaceFactory(nullptr);
        decodecg::DestroyComponent();
        surfacefactory::DestroyComponent();
    }

    // Decodes from a copy sized exactly to the data, so that ASan sees any read past it.
    ICGSurface* Decode(const std::vector<uint8_t>& bytes) {
        if (bytes.empty()) return decoder_->Decode(nullptr, 0);
        std::vector<uint8_t> copy(bytes);
        ICGSurface* s = decoder_->Decode(copy.data(), int32_t(copy.size()));
        EXPECT_EQ(copy, bytes) << "the decoder changed the caller's bytes";
        return s;
    }

    // The decoded pixels as an image without padding.
    static fixtures::Image Pixels(ISurface* s) {
        fixtures::Image img;
        img.width = s->GetWidth();
        img.height = s->GetHeight();
        img.color = s->HasPixel();
        img.alpha = s->HasAMap();
        img.bgra.resize(size_t(img.width) * img.height * 4);
        for (int y = 0; y < img.height; ++y)
            std::memcpy(img.At(0, y), s->GetPixelAddress(0, y), size_t(img.width) * 4);
        return img;
    }

    // A surface from the shared factory filled from an image (alpha in byte 3).
    static ISurface* MakeSurface(const fixtures::Image& img) {
        ISurfaceFactory* f = surfacefactory::GetInterface(IID_SurfaceFactoryShared);
        ISurface* s = img.color ? (img.alpha ? f->Create(img.width, img.height, 32)
                                             : f->CreatePixelOnly(img.width, img.height, 32))
                                : f->CreateAMapOnly(img.width, img.height);
        for (int y = 0; y < img.height; ++y)
            std::memcpy(s->GetPixelAddress(0, y), img.At(0, y), size_t(img.width) * 4);
        return s;
    }

    // Runs the body once with the decoder's own surfaces and once with tight ones.
    template <class Body>
    void WithBothFactories(Body body) {
        {
            SCOPED_TRACE("padded surfaces");
            body();
        }
        TightFactory tight;
        decodecg::SetDecoderSurfaceFactory(&tight);
        {
            SCOPED_TRACE("tight surfaces");
            body();
        }
        decodecg::SetDecoderSurfaceFactory(nullptr);
    }

    IDecodeCG2* decoder_ = nullptr;
};

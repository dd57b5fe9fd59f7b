#pragma once
// Shared set-up of the decoder tests: both components running, and helpers
// to decode bytes and compare surfaces.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cg_fixtures.h"
#include "cgimage.h"
#include "decode_cg.h"

class DecodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(surfacefactory::CreateComponent());
        ASSERT_TRUE(decodecg::CreateComponent());
        decoder_ = decodecg::GetDecoder();
        ASSERT_NE(decoder_, nullptr);
    }
    void TearDown() override {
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

    IDecodeCG2* decoder_ = nullptr;
};

/*
 * Runs the image script on the first call of Images() and turns its reference files into the
 * surfaces the tests compare against. The folder lives in a function-level static, so File() and
 * Expected() both start the script if nothing has yet, and the folder goes when the program ends
 * normally. Expected() reads a text header and raw samples into a B, G, R, A image, and
 * SameImage() reports where two such images part. A script that failed shows in ok(), not in an
 * exception.
 */
#pragma once
// Standard-format test images (BMP, TGA, PNG, JPEG) written by Pillow, with
// references decoded by Pillow or djpeg (tests/fixtures/std_images.py), made
// once per test program in a temporary folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/fixtures/cg_fixtures.h"
#include "tests/support/test_env.h"

namespace stdimages {

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return bool(out);
}

class Folder {
public:
    Folder() {
        // mkdtemp writes the unique suffix over the X characters, so this has to be a writable
        // array. If it fails, path_ stays empty and ok_ false.
        char t[] = "/tmp/moorvale_std_images_XXXXXX";
        if (!mkdtemp(t)) return;
        path_ = t;
        // An empty variable counts as unset, and both give the system python3.
        const char* py = std::getenv("MOORVALE_PYTHON");
        const std::string cmd = std::string(py && *py ? py : "/usr/bin/python3") + " '" + SourceDir() +
                                "/tests/fixtures/std_images.py' '" + path_ + "'";
        ok_ = std::system(cmd.c_str()) == 0;
    }
    ~Folder() {
        // path_ is empty when no folder was made, and then there is nothing to remove. A failed
        // script still gets its folder removed.
        if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
    }
    bool ok() const { return ok_; }
    std::string Path(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Root() const { return path_; }

private:
    std::string path_;
    bool ok_ = false;
};

inline const Folder& Images() {
    static Folder folder;
    return folder;
}

// A missing file gives an empty vector, not an error.
inline std::vector<uint8_t> File(const std::string& name) { return ReadBytes(Images().Path(name)); }

// How a reference maps onto the decoded surface.
enum class Mapping {
    Mask,         // white, the sample as alpha
    Color,        // the colour (grey replicated), alpha 255
    ColorAlpha,   // colour and alpha as they are
};

// The expected surface from a reference: false when it cannot be read.
inline bool Expected(const std::string& name, Mapping m, fixtures::Image* out, bool flip = false) {
    const std::vector<uint8_t> ref = ReadBytes(Images().Path(name + ".ref"));
    int w = 0, h = 0, c = 0, used = 0;
    // sscanf needs a terminated string, which the raw file bytes are not; 32 bytes are enough for
    // the header.
    const std::string head(ref.begin(), ref.begin() + std::min<size_t>(ref.size(), 32));
    // %n does not count in the result, so 3 means that width, height and channel count were all
    // read.
    if (std::sscanf(head.c_str(), "%d %d %d\n%n", &w, &h, &c, &used) != 3 || used == 0) return false;
    // The length must fit exactly: 2 x 3 pixels of 3 channels after a 6-byte header make 6 + 18 =
    // 24 bytes.
    if (ref.size() != size_t(used) + size_t(w) * h * c) return false;
    out->width = w;
    out->height = h;
    out->color = m != Mapping::Mask;
    out->alpha = m != Mapping::Color;
    out->bgra.assign(size_t(w) * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With flip the rows are taken from the bottom: for h = 3, output row 0 reads
            // reference row 2.
            const uint8_t* s = &ref[used + (size_t(flip ? h - 1 - y : y) * w + x) * c];
            uint8_t* d = out->At(x, y);
            if (m == Mapping::Mask) {
                d[0] = d[1] = d[2] = 255;
                d[3] = s[0];
            } else if (c == 1) {
                d[0] = d[1] = d[2] = s[0];
                d[3] = 255;
            } else {
                // The reference holds R, G, B and the surface B, G, R, so the outer two change
                // places.
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
                d[3] = c == 4 && m == Mapping::ColorAlpha ? s[3] : 255;
            }
        }
    return true;
}

// The first differing pixel, for a readable failure.
inline ::testing::AssertionResult SameImage(const fixtures::Image& got, const fixtures::Image& want) {
    // The sizes are settled first, because the loops below index both images with the bounds of
    // got.
    if (got.width != want.width || got.height != want.height)
        return ::testing::AssertionFailure() << "size " << got.width << "x" << got.height << ", want "
                                             << want.width << "x" << want.height;
    if (got.color != want.color || got.alpha != want.alpha)
        return ::testing::AssertionFailure() << "planes colour " << got.color << " alpha " << got.alpha
                                             << ", want " << want.color << " " << want.alpha;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x)
            for (int i = 0; i < 4; ++i)
                if (got.At(x, y)[i] != want.At(x, y)[i])
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << "," << y << ") byte " << i << ": " << int(got.At(x, y)[i])
                           << ", want " << int(want.At(x, y)[i]);
    return ::testing::AssertionSuccess();
}

}  // namespace stdimages

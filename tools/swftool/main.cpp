// swftool movie OUT.zfa NAME IMAGE.png SOUND.wav: writes a movie archive
// holding one movie under NAME, scrambled as a ZFF file. The movie runs at
// 8 frames a second: the picture is placed on the first frame; the second
// starts the sound and tints the picture blue (a colour multiply), the third
// moves it right and lightens it (an added colour), the fourth moves it
// further in its own colours, the fifth tints it again half-way; the sixth
// jumps back to the third (gotoAndPlay), which runs the third and fourth
// frames at once: from then on the movie turns between the fourth frame's
// picture and the fifth's, and the sound played once.
// The picture sets the stage size; the WAV must be 16-bit PCM at 44100 Hz.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fixtures/archive_writers.h"
#include "tests/fixtures/swf_writer.h"

namespace {

using fixtures::Bytes;

int Fail(const std::string& what) {
    std::fprintf(stderr, "swftool: %s\n", what.c_str());
    return 1;
}

bool ReadFile(const std::string& path, Bytes* out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// The picture as A, R, G, B per pixel with its colour premultiplied, as the
// lossless bitmap tag stores it.
bool ReadPicture(const std::string& path, int* w, int* h, Bytes* argb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_ARGB;
    if (image.width == 0 || image.height == 0 || image.width > 1024 || image.height > 1024) {
        png_image_free(&image);
        return false;
    }
    argb->assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, argb->data(), 0, nullptr)) return false;
    for (size_t i = 0; i + 3 < argb->size(); i += 4)
        for (int c = 1; c < 4; ++c) (*argb)[i + c] = uint8_t(((*argb)[i + c] * (*argb)[i] + 127) / 255);
    *w = int(image.width), *h = int(image.height);
    return true;
}

uint32_t Le(const Bytes& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + size_t(i)];
    return v;
}

// The samples of a RIFF WAVE file in 16-bit PCM at 44100 Hz.
bool ReadSound(const std::string& path, bool* stereo, Bytes* samples, uint32_t* count) {
    Bytes b;
    if (!ReadFile(path, &b) || b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return false;
    int channels = 0;
    bool format = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = Le(b, at + 4, 4);
        if (size > b.size() - at - 8) return false;
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
            channels = int(Le(b, at + 10, 2));
            format = Le(b, at + 8, 2) == 1 && Le(b, at + 12, 4) == 44100 && Le(b, at + 22, 2) == 16 &&
                     (channels == 1 || channels == 2);
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            if (!format) return false;
            samples->assign(b.begin() + long(at + 8), b.begin() + long(at + 8 + size));
            *stereo = channels == 2;
            *count = uint32_t(size / (2u * uint32_t(channels)));
            return true;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

bool WriteAtomically(const std::string& path, const Bytes& data) {
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        out.close();
        if (!out) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) == 0) return true;
    std::remove(tmp.c_str());
    return false;
}

fixtures::SwfPlace Move(int32_t x, const fixtures::SwfCxform& colour) {
    fixtures::SwfPlace p;
    p.depth = 1;
    p.move = true;
    p.hasMatrix = true;
    p.matrix.translateX = x * 20;
    p.hasCxform = true;
    p.cxform = colour;
    return p;
}

int Movie(const std::vector<std::string>& a) {
    const std::string& out = a[0];
    const std::string& name = a[1];
    int w = 0, h = 0;
    Bytes argb, samples;
    bool stereo = false;
    uint32_t count = 0;
    if (!ReadPicture(a[2], &w, &h, &argb)) return Fail(a[2] + ": not a readable PNG of at most 1024 x 1024");
    if (!ReadSound(a[3], &stereo, &samples, &count)) return Fail(a[3] + ": not a 16-bit 44100 Hz PCM WAVE file");

    fixtures::SwfTags t;
    t.DefineBitsLossless(36, 1, 5, uint16_t(w), uint16_t(h), argb);
    fixtures::SwfFill fill;
    fill.type = 0x41;
    fill.bitmapId = 1;
    t.DefineShape(2, {0, w * 20, 0, h * 20}, {fill});
    t.DefineSound(3, 3, 3, true, stereo, count, samples);  // uncompressed, little-endian, 44 kHz
    fixtures::SwfPlace first;
    first.depth = 1;
    first.hasCharacter = true;
    first.characterId = 2;
    first.hasMatrix = true;
    t.PlaceObject2(first);
    t.ShowFrame();
    fixtures::SwfCxform plain, blue, light;
    blue.hasMultiply = true;
    blue.mulR = 96, blue.mulG = 160, blue.mulB = 256;
    light.hasAdd = true;
    light.addR = 40, light.addG = 20, light.addB = 0;
    t.StartSound(3);
    t.PlaceObject2(Move(0, blue));
    t.ShowFrame();
    t.PlaceObject2(Move(w / 3, light));
    t.ShowFrame();
    t.PlaceObject2(Move(2 * w / 3, plain));
    t.ShowFrame();
    t.PlaceObject2(Move(w / 3, blue));
    t.ShowFrame();
    // A jump runs the target frame and the one after it in the same step.
    t.DoAction(fixtures::SwfActions().GotoAndPlay(3).End());
    t.ShowFrame();
    t.End();
    fixtures::SwfHeader head;
    head.frame = {0, (w + w) * 20, 0, h * 20};
    head.rate = 8 << 8;
    head.frameCount = 6;
    const Bytes movie = fixtures::WriteSWF(t, head);

    fixtures::ZfaRecord r;
    r.name = name;
    r.number = 1;
    r.data = fixtures::WriteZFF(movie);
    if (!WriteAtomically(out, fixtures::WriteZFA({r}))) return Fail("cannot write " + out);
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage:\n  swftool movie OUT.zfa NAME IMAGE.png SOUND.wav\n"
                 "      a looping movie of the picture with the sound, packed as a ZFF entry NAME\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "movie") == 0) return Movie(std::vector<std::string>(argv + 2, argv + argc));
    return Usage();
}

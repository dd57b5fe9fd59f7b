// Arbitrary bytes as a movie loaded into a player over recording sprite and
// sound stand-ins, then stepped, jumped, rewound and run to its end.
#include <cstdint>
#include <vector>

#include "include/compress.h"
#include "include/surface.h"
#include "parts/flash/flash_movie.h"
#include "parts/flash/flash_movie_test_support.h"
#include "platform/responder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static IDecompressor* z = static_cast<IDecompressor*>(lomba::CreateInterface(IID_Decompressor));
    static ISurfaceFactory* factory = [] {
        surfacefactory::CreateComponent();
        return surfacefactory::GetInterface(IID_SurfaceFactoryShared);
    }();
    std::vector<uint8_t> buf(data, data + size);
    // An odd first byte other than 'C' becomes the uncompressed mark 'F', with the true length in
    // bytes 4 to 7, low byte first: 300 is stored as 2C 01 00 00. 'C' is left alone as the mark of
    // a compressed movie.
    if (size >= 8 && (data[0] & 1) && data[0] != 'C') {
        buf[0] = 'F';
        const uint32_t n = uint32_t(size);
        for (int i = 0; i < 4; ++i) buf[4 + size_t(i)] = uint8_t(n >> (8 * i));
    }
    int first = 8000;
    fenna::testing::RecordingSprites sprites;
    fenna::testing::RecordingSounds sounds;
    fenna::testing::MemoryMovies movies;
    movies.files["m"] = buf;
    {
        // The inner block destroys the movie before the counts below are read.
        fenna::FlashMovie movie(&first, factory, z, &sprites, &sounds, &movies);
        if (movie.LoadMovie("m")) {
            movie.Step(0);
            for (int i = 0; i < 8; ++i) movie.Step(33);
            movie.SetTransform(10, -20, 5);
            movie.SetZ(3);
            movie.SetBlendRate(200);
            movie.SetAddColor(1, 2, 3);
            movie.SetMultiplyColor(100, 200, 255);
            movie.RequestFrame(1);
            movie.Step(0);
            movie.RequestFrame(movie.LastFrame());
            movie.Step(1000);
            movie.Rewind();
            movie.RunToEnd();
        }
    }
    if (sprites.strays != 0 || !sprites.sprites.empty()) __builtin_trap();  // every sprite made was deleted
    if (sounds.freeHandles != 256) __builtin_trap();                        // every handle given back
    platform::responder::Reset();
    return 0;
}

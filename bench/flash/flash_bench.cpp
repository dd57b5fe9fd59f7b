// Movie loading against zlib alone, timed alternately in one run:
//   load:    parse + definition pass of a movie with four 512 x 512
//            DefineBitsLossless2 bitmaps (inflate, un-premultiply, surfaces);
//   parse:   the reader alone (its inflation into fresh zero-filled buffers);
//   inflate: zlib's uncompress of the same four streams, into fresh buffers
//            each round (what any reader pays) and into buffers made once.
// Then the frame-step rate of a 200-object movie (every frame moves, scales
// and tints all 200 depths).
//     flash_bench [rounds, default 20]
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "bench/support/timing.h"
#include "include/compress.h"
#include "include/surface.h"
#include "parts/flash/flash_movie.h"
#include "parts/flash/flash_movie_test_support.h"
#include "tests/fixtures/swf_writer.h"

namespace {
using bench::Median;

// Seconds on the monotonic clock, which a change of the system time does not move. The zero point
// is arbitrary, so only differences between two calls mean something.
double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Premultiplied A, R, G, B with alpha varying across the picture, as an
// exported movie with soft edges has.
fixtures::Bytes Picture(int seed) {
    fixtures::Bytes out;
    out.reserve(512 * 512 * 4);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            // The seed shifts the alpha ramp by 40 a picture, so the four pictures compress to
            // different streams.
            const int a = (x + y * 3 + seed * 40) & 0xFF;
            // Scaling by a / 255 keeps each colour at or below its alpha, as premultiplied data
            // must be. At x = 511 the full red is 255, and with a = 128 it is stored as 255 * 128
            // / 255 = 128.
            const int r = (x * 255 / 511) * a / 255, g = (y * 255 / 511) * a / 255;
            const int b = ((x ^ y) & 0xFF) * a / 255;
            out.insert(out.end(), {uint8_t(a), uint8_t(r), uint8_t(g), uint8_t(b)});
        }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to 1, so the medians have at least one
    // sample each.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    surfacefactory::CreateComponent();
    ISurfaceFactory* factory = surfacefactory::GetInterface(IID_SurfaceFactoryShared);
    IDecompressor* z = static_cast<IDecompressor*>(lomba::CreateInterface(IID_Decompressor));

    std::vector<fixtures::Bytes> streams;
    fixtures::SwfTags tags;
    for (int i = 0; i < 4; ++i) {
        // The same compressed bytes are kept here and put into the movie's tag, so the bare
        // uncompress calls below inflate exactly what the reader has to inflate.
        streams.push_back(fixtures::Deflate(Picture(i), 6));
        tags.DefineBitsLosslessStream(36, uint16_t(i + 1), 5, 512, 512, streams.back());
    }
    tags.ShowFrame().End();
    fenna::testing::MemoryMovies movies;
    movies.files["bitmaps"] = fixtures::WriteSWF(tags);
    size_t packed = 0;
    for (const auto& s : streams) packed += s.size();

    int first = 8000;
    fenna::testing::RecordingSprites sprites;
    fenna::testing::RecordingSounds sounds;
    // Four buffers of 512 * 512 * 4 = 1,048,576 bytes, zero-filled here. Their pages are therefore
    // already touched when the reuse case is timed.
    std::vector<std::vector<uint8_t>> out(4, std::vector<uint8_t>(512 * 512 * 4));
    std::vector<double> load, parse, inflate, fresh;
    const fixtures::Bytes& bytes = movies.files["bitmaps"];
    for (int r = 0; r < rounds; ++r) {
        {
            // The reader is made before the clock starts. The elapsed time is taken before the
            // block ends, so freeing the parsed data is not counted either.
            fenna::SWFReader reader(z);
            const double t0 = Now();
            if (!reader.Parse(bytes.data(), bytes.size())) return 1;
            parse.push_back(Now() - t0);
        }
        {
            const double t0 = Now();
            std::vector<std::unique_ptr<uint8_t[]>> bufs;
            for (int i = 0; i < 4; ++i) {
                // Allocation is inside the timed span. Without parentheses the array is not
                // zeroed, so the inflation itself is the first to touch the memory.
                bufs.emplace_back(new uint8_t[512 * 512 * 4]);
                // uncompress takes the capacity in n and returns the written length in it, so n
                // has to be set again for each stream.
                uLongf n = 512 * 512 * 4;
                if (uncompress(bufs.back().get(), &n, streams[size_t(i)].data(), uLong(streams[size_t(i)].size())) !=
                    Z_OK)
                    return 1;
            }
            fresh.push_back(Now() - t0);
        }
        {
            // A new movie each round makes every load do the full parse and definition; building
            // and destroying the object stay outside the timed span.
            fenna::FlashMovie movie(&first, factory, z, &sprites, &sounds, &movies);
            const double t0 = Now();
            // The count check catches a movie that loads but drops a bitmap, which would otherwise
            // look like a fast load.
            if (!movie.LoadMovie("bitmaps") || movie.Bitmaps().size() != 4) {
                std::fprintf(stderr, "load failed\n");
                return 1;
            }
            load.push_back(Now() - t0);
        }
        const double t0 = Now();
        for (int i = 0; i < 4; ++i) {
            uLongf n = uLongf(out[size_t(i)].size());
            if (uncompress(out[size_t(i)].data(), &n, streams[size_t(i)].data(), uLong(streams[size_t(i)].size())) !=
                Z_OK)
                return 1;
        }
        inflate.push_back(Now() - t0);
    }
    // Samples are in seconds; the factor 1e3 in the prints turns them into milliseconds.
    const double l = Median(load), p = Median(parse), f = Median(fresh), w = Median(inflate);
    std::printf("four 512x512 bitmaps (%zu packed bytes), median of %d rounds:\n", packed, rounds);
    std::printf("  load (parse + define)          %8.3f ms\n", l * 1e3);
    std::printf("  parse alone                    %8.3f ms\n", p * 1e3);
    std::printf("  zlib inflate, fresh buffers    %8.3f ms\n", f * 1e3);
    std::printf("  zlib inflate, buffers reused   %8.3f ms\n", w * 1e3);
    std::printf("  load / inflate (fresh)         %8.3f (goal <= 1.3)\n", l / f);
    std::printf("  load / inflate (reused)        %8.3f\n", l / w);

    // 200 objects, 60 frames that each move, scale and tint every depth, looping.
    fixtures::SwfTags moving;
    moving.DefineBitsLossless(36, 1, 5, 16, 16, fixtures::SolidARGB(16, 16, 200, 100, 100, 100));
    fixtures::SwfFill fill;
    fill.bitmapId = 1;
    // Shape bounds are in twips, 20 to a pixel, so 320 covers the 16 pixels of the bitmap.
    moving.DefineShape(2, {0, 320, 0, 320}, {fill});
    for (int frame = 0; frame < 60; ++frame) {
        for (int d = 1; d <= 200; ++d) {
            fixtures::SwfPlace p;
            p.depth = uint16_t(d);
            // Only the first frame names the character. The other 59 carry just new placement
            // values for the same 200 depths.
            p.hasCharacter = frame == 0;
            p.characterId = 2;
            p.hasMatrix = true;
            p.matrix.hasScale = d % 2 == 0;
            // 0x10000 is 1.0 in 16.16 fixed point. Frame 59 gives 65536 + 59 * 256 = 80640, a
            // stretch of about 1.23, and hasScale applies it to the even depths.
            p.matrix.scaleX = 0x10000 + frame * 256;
            p.matrix.scaleY = 0x10000;
            p.matrix.translateX = (d * 37 + frame * 20) % 16000;
            p.matrix.translateY = (d * 53) % 12000;
            p.hasCxform = d % 3 == 0;
            p.cxform.hasMultiply = true;
            // The multiplier is 8.8 fixed point with 256 as full, so alpha runs from 128 (0.5) to
            // 187 (about 0.73) for every third depth.
            p.cxform.mulA = 128 + frame;
            moving.PlaceObject2(p);
        }
        moving.ShowFrame();
    }
    // A 61st frame carries the jump back, so the 3,000 steps below keep playing instead of running
    // out of frames.
    moving.DoAction(fixtures::SwfActions().GotoAndPlay(2).End()).ShowFrame();
    movies.files["moving"] = fixtures::WriteSWF(moving);
    fenna::FlashMovie movie(&first, factory, z, &sprites, &sounds, &movies);
    if (!movie.LoadMovie("moving")) return 1;
    // Done before the clock starts, so the cost of the first step is not part of the rate.
    movie.Step(0);
    const int steps = 3000;
    const double t0 = Now();
    for (int i = 0; i < steps; ++i) {
        // A frame at 30 fps lasts 33.3 ms, so 34 is the smallest whole number of milliseconds that
        // covers one.
        movie.Step(34);  // one frame at 30 fps
        movie.SetTransform(100, 100, 5);
        movie.SetZ(10);
        movie.SetBlendRate(255);
    }
    const double t = Now() - t0;
    std::printf("200-object movie: %.0f frame steps/s (%.3f ms a step, with the part's refresh)\n", steps / t,
                t / steps * 1e3);
    z->Release();
    return 0;
}

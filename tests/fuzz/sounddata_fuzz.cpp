// Sound effect data as it comes from an archive: WAVE headers and Ogg Vorbis
// streams, recognised and decoded whole. The first byte picks a prefix so
// that both readers see most inputs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sound/common/notices.h"
#include "sound/data/wave_data.h"
#include "sound/decodeogg/ogg_decoder.h"

namespace {
void Quiet(const pelko::notices::Notice&) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pelko::notices::SetOutput(&Quiet);
    if (size == 0) return 0;
    std::vector<uint8_t> block;
    switch (data[0] % 3) {
        case 0: {
            static const uint8_t riff[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
            block.assign(riff, riff + sizeof riff);
            break;
        }
        case 1: block.assign({'O', 'g', 'g', 'S'}); break;
        default: break;
    }
    block.insert(block.end(), data + 1, data + size);
    Ref<ISoundDecoder> decoder = Ref<ISoundDecoder>::Adopt(new decodeogg::COGGDecoder());
    pelko::RecognizedSound r;
    if (pelko::RecognizeSoundData(block.data(), block.size(), decoder.Get(), &r) && r.size) {
        // Every byte the recognizer points at lies in the block or the decoded PCM.
        volatile uint8_t sum = 0;
        for (uint32_t i = 0; i < r.size; i += 61) sum = sum + r.pcm[i];
        sum = sum + r.pcm[r.size - 1];
    }
    return 0;
}
